/*
 * Wraps a POSIX file descriptor as an unbuffered stream. The constructor with mode and access does
 * the opening, and the other constructors delegate to it. On seekable files m_Position is the
 * stream's own cursor: reads and writes pass it to pread and pwrite, and Seek and SetLength adjust
 * it without moving the kernel's offset. Pipes and similar files take plain read and write
 * instead, and the calls that need a position refuse them. m_AppendStart marks the old end of a
 * file opened for appending, which Seek and SetLength keep out of reach.
 */
#include "Engine/Storage/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Engine/Core/Exception.h"

namespace Corvel {
namespace {

// Upper bound for one system call, 1,073,741,824 bytes. The loops in Read and Write go on with the
// rest, so a 2.5 GiB buffer takes at least three calls.
constexpr std::size_t kMaxIo = 1u << 30;

std::string OpenErrorText(const std::string& path, int error)
{
    switch (error) {
    case ENOENT: return "Could not find file '" + path + "'.";
    case EEXIST: return "The file '" + path + "' already exists.";
    case EACCES:
    case EPERM: return "Access to the path '" + path + "' is denied.";
    case EISDIR: return "The path '" + path + "' is a folder, not a file.";
    default: return std::string("Could not open file '") + path + "': " + std::strerror(error) + ".";
    }
}

} // namespace

// Append gets Write alone because the constructor below rejects Append combined with reading.
FileStream::FileStream(const std::string& path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite)
{
}

// Arguments are checked before open runs, so a bad combination can neither create nor truncate a
// file.
FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access) : m_Path(path)
{
    m_CanRead = access == FileAccess::Read || access == FileAccess::ReadWrite;
    m_CanWrite = access == FileAccess::Write || access == FileAccess::ReadWrite;
    if (!m_CanRead && !m_CanWrite)
        throw ArgumentOutOfRangeException("access");
    if (path.empty())
        throw ArgumentException("Empty path name is not legal.", "path");
    int flags = m_CanRead && m_CanWrite ? O_RDWR : m_CanWrite ? O_WRONLY : O_RDONLY;
    switch (mode) {
    case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
    case FileMode::Open: break;
    case FileMode::OpenOrCreate: flags |= O_CREAT; break;
    case FileMode::Truncate: flags |= O_TRUNC; break;
    // O_APPEND is left out on purpose: with it, Linux pwrite ignores the given offset and writes
    // at the end. The start position is set further down instead.
    case FileMode::Append: flags |= O_CREAT; break;
    default: throw ArgumentOutOfRangeException("mode");
    }
    if (!m_CanWrite && (mode == FileMode::CreateNew || mode == FileMode::Create || mode == FileMode::Truncate ||
                        mode == FileMode::Append))
        throw ArgumentException("Combining FileMode and FileAccess is invalid: the mode needs write access.",
                                "access");
    if (mode == FileMode::Append && m_CanRead)
        throw ArgumentException("Append access can be requested only in write-only mode.", "access");

    int fd;
    // A signal can interrupt open before it finishes, so EINTR means try again. O_CLOEXEC keeps
    // the descriptor from programs started through exec, and the umask narrows 0666.
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw IOException(OpenErrorText(path, errno));
    struct stat st{};
    // Opening a folder read-only succeeds on POSIX, so it is turned away here. st starts zeroed,
    // so after a failed fstat the folder test is false and errno is used. The error is saved
    // before close, which may overwrite errno.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw IOException(OpenErrorText(path, error));
    }
    // Stored only once nothing more can throw. A constructor that throws gets no destructor call,
    // which is why the branch above closes fd itself.
    m_Fd = fd;
    // lseek fails on pipes, which switches Read and Write to the calls without an offset.
    m_CanSeek = ::lseek(fd, 0, SEEK_CUR) >= 0;
    // With an existing file of 100 bytes both fields become 100: a later Seek to 100 works, one to
    // 99 throws. In other modes m_AppendStart stays -1, which turns that check off.
    if (mode == FileMode::Append && m_CanSeek) {
        m_Position = static_cast<std::int64_t>(st.st_size);
        m_AppendStart = m_Position;
    }
}

FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access, FileShare)
    : FileStream(path, mode, access)
{
}

FileStream::~FileStream()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

void FileStream::CheckOpen() const
{
    if (m_Fd < 0)
        throw InvalidOperationException("Cannot access a closed file.");
}

void FileStream::CheckSeek() const
{
    CheckOpen();
    if (!m_CanSeek)
        throw NotSupportedException("Stream does not support seeking.");
}

// The error number is a parameter so that the caller reads errno before the strings here are
// built, as their allocations could change it.
void FileStream::Fail(const char* what, int error) const
{
    throw IOException(std::string(what) + " '" + m_Path + "': " + std::strerror(error) + ".");
}

// On a seekable file this loops until the buffer is full or the end is reached, so a short count
// means end of file. If a later chunk fails, m_Position already counts the earlier ones.
std::size_t FileStream::Read(std::span<std::uint8_t> buffer)
{
    CheckOpen();
    if (!m_CanRead)
        throw NotSupportedException("Stream does not support reading.");
    std::size_t total = 0;
    while (total < buffer.size()) {
        const std::size_t want = std::min(buffer.size() - total, kMaxIo);
        ssize_t n = m_CanSeek ? ::pread(m_Fd, buffer.data() + total, want, m_Position)
                              : ::read(m_Fd, buffer.data() + total, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("Could not read file", errno);
        }
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
        if (m_CanSeek)
            m_Position += n;
        else
            break; // a pipe returns what it has
    }
    return total;
}

void FileStream::Write(std::span<const std::uint8_t> buffer)
{
    CheckOpen();
    if (!m_CanWrite)
        throw NotSupportedException("Stream does not support writing.");
    // Subtracting from the maximum avoids overflow in position plus size. At 10 bytes below the
    // limit, a 10-byte write passes and an 11-byte write throws before anything is written.
    if (m_CanSeek && static_cast<std::uint64_t>(m_Position) >
                         static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - buffer.size())
        throw IOException("Stream was too long.");
    std::size_t total = 0;
    // A system call may accept fewer bytes than asked, so the loop runs until all are written, on
    // pipes too. A failure midway leaves m_Position after the bytes that did go out.
    while (total < buffer.size()) {
        const std::size_t want = std::min(buffer.size() - total, kMaxIo);
        ssize_t n = m_CanSeek ? ::pwrite(m_Fd, buffer.data() + total, want, m_Position)
                              : ::write(m_Fd, buffer.data() + total, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("Could not write file", errno);
        }
        total += static_cast<std::size_t>(n);
        if (m_CanSeek)
            m_Position += n;
    }
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    CheckSeek();
    std::int64_t base;
    switch (origin) {
    case SeekOrigin::Begin: base = 0; break;
    case SeekOrigin::Current: base = m_Position; break;
    // The length comes from the file at this moment, so growth through another descriptor counts.
    case SeekOrigin::End: base = Length(); break;
    default: throw ArgumentException("Invalid seek origin.", "origin");
    }
    const std::int64_t target = SeekTarget(base, offset);
    if (m_AppendStart >= 0 && target < m_AppendStart)
        throw IOException("Unable seek backward to overwrite data that previously existed in a file opened in "
                          "Append mode.");
    m_Position = target;
    return m_Position;
}

std::int64_t FileStream::Length() const
{
    CheckSeek();
    struct stat st{};
    if (::fstat(m_Fd, &st) != 0)
        Fail("Could not read file", errno);
    return static_cast<std::int64_t>(st.st_size);
}

void FileStream::SetLength(std::int64_t length)
{
    CheckSeek();
    if (!m_CanWrite)
        throw NotSupportedException("Stream does not support writing.");
    if (length < 0)
        throw ArgumentOutOfRangeException("value", "Non-negative number required. (Parameter 'value')");
    if (m_AppendStart >= 0 && length < m_AppendStart)
        throw IOException("Unable to truncate data that previously existed in a file opened in Append mode.");
    int rc;
    do
        rc = ::ftruncate(m_Fd, static_cast<off_t>(length));
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        Fail("Could not resize file", errno);
    // Shrinking to 40 with the position at 100 moves it to 40. Growing leaves the position alone,
    // and the added bytes read as zeros.
    if (m_Position > length)
        m_Position = length;
}

std::int64_t FileStream::Position() const
{
    CheckSeek();
    return m_Position;
}

void FileStream::SetPosition(std::int64_t position)
{
    if (position < 0)
        throw ArgumentOutOfRangeException("value", "Non-negative number required. (Parameter 'value')");
    // Going through Seek applies the append limit and the checks for open and seekable.
    Seek(position, SeekOrigin::Begin);
}

void FileStream::Flush() { CheckOpen(); }

void FileStream::Flush(bool flushToDisk)
{
    CheckOpen();
    // fsync reports EINVAL for files that cannot be synced, such as pipes, and that does not count
    // as a failure.
    if (flushToDisk && m_CanWrite && ::fsync(m_Fd) != 0 && errno != EINVAL)
        Fail("Could not flush file", errno);
}

void FileStream::Close()
{
    if (m_Fd < 0)
        return;
    const int fd = m_Fd;
    // Cleared before close, so that neither a second Close nor the destructor closes the same
    // number again after the system has given it to another file. For the same reason an
    // interrupted close is not retried.
    m_Fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        Fail("Could not close file", errno);
}

} // namespace Corvel
