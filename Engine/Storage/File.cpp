/*
 * Reads, writes, lists and deletes files and folders through POSIX calls and std::filesystem, and
 * turns failures into IOException with the path and the system's message. Reads loop until end of
 * file, whatever size the file reports. Writes go to a temporary file in the target's folder, are
 * flushed to disk and then renamed over the target, so a reader sees either the old content or the
 * new. Recursive deletion works relative to open folder descriptors and removes links without
 * entering them.
 */
#include "Engine/Storage/File.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Engine/Core/Exception.h"

namespace Corvel {
namespace {

namespace fs = std::filesystem;

// Takes the error number as an argument because cleanup calls such as close or unlink can
// overwrite errno; callers that clean up first save it beforehand.
[[noreturn]] void ThrowIO(const std::string& what, const std::string& path, int error)
{
    throw IOException(what + " '" + path + "': " + std::strerror(error) + ".");
}

// Owns one file descriptor and closes it on scope exit, also when an exception passes through. A
// negative value means there is nothing to close, which is the state Release leaves behind.
struct Fd
{
    int Value = -1;
    explicit Fd(int v) : Value(v) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (Value >= 0)
            ::close(Value);
    }
    int Release() noexcept { return std::exchange(Value, -1); }
};

// Repeats an open interrupted by a signal. O_CLOEXEC keeps the descriptor from leaking into
// programs started later. On failure it returns a negative value and errno tells why.
int OpenRetry(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

std::mutex& HookMutex()
{
    static std::mutex m;
    return m;
}
std::function<void(const std::string&, const std::string&)>& Hook()
{
    static std::function<void(const std::string&, const std::string&)> hook;
    return hook;
}

// The reported size only reserves memory; the loop runs until read returns 0. A file that grows
// meanwhile, or one that reports size 0 but has content, is therefore still read to its end.
template <class Container>
Container ReadAll(const std::string& path)
{
    Fd fd(OpenRetry(path.c_str(), O_RDONLY));
    if (fd.Value < 0)
        ThrowIO("Could not open file", path, errno);
    struct stat st{};
    if (::fstat(fd.Value, &st) != 0)
        ThrowIO("Could not read file", path, errno);
    // Opening a folder read-only succeeds, so it has to be turned away here.
    if (S_ISDIR(st.st_mode))
        ThrowIO("Could not read file", path, EISDIR);
    Container data;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd.Value, chunk, sizeof(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowIO("Could not read file", path, errno);
        }
        if (n == 0)
            break;
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

// A single write may take only part of the data: if 60 of 100 bytes go out, the next round starts
// at byte 60 with 40 left.
void WriteFd(int fd, const std::uint8_t* data, std::size_t size, const std::string& path)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowIO("Could not write file", path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The name lies in the target's own folder because rename cannot cross file systems. For
// "save/a.json" it looks like "save/.a.json.412-0-93817.tmp": process id, counter and random part
// keep processes and threads apart.
std::string TempNameFor(const fs::path& target)
{
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() & 0xffffff) + ".tmp";
    return (target.parent_path() / name).string();
}

// Flushes the folder entry, so that a finished rename also survives a power loss. This is best
// effort: the new file is already in place, so failures are ignored. An empty path means the
// current folder.
void SyncDirectory(const fs::path& directory)
{
    Fd fd(OpenRetry(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY));
    if (fd.Value >= 0)
        (void)::fsync(fd.Value);
}

// Removes everything inside the open folder `dirFd`, never following symlinks. Takes ownership of dirFd.
void RemoveContents(int dirFd, const std::string& path)
{
    // On success the stream owns dirFd and closedir closes it; on failure the descriptor is still
    // ours to close.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        int error = errno;
        ::close(dirFd);
        ThrowIO("Could not delete folder", path, error);
    }
    // Names are collected before anything is removed, so the folder does not change while it is
    // being read.
    std::vector<std::pair<std::string, bool>> entries;
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            int error = errno;
            ::closedir(dir);
            ThrowIO("Could not delete folder", path + "/" + e->d_name, error);
        }
        entries.emplace_back(e->d_name, S_ISDIR(st.st_mode));
    }
    const int fd = ::dirfd(dir);
    try {
        for (const auto& [name, isDir] : entries) {
            const std::string child = path + "/" + name;
            if (isDir) {
                // Opening relative to the parent's descriptor with O_NOFOLLOW makes the open fail
                // if the entry has become a link since it was examined.
                int childFd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (childFd < 0) {
                    if (errno == ENOENT)
                        continue;
                    ThrowIO("Could not delete folder", child, errno);
                }
                // A folder can only be removed once empty, so its contents go first. The call also
                // closes childFd.
                RemoveContents(childFd, child);
            }
            // An entry that has vanished in the meantime counts as deleted.
            if (::unlinkat(fd, name.c_str(), isDir ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
                ThrowIO(isDir ? "Could not delete folder" : "Could not delete file", child, errno);
        }
    } catch (...) {
        ::closedir(dir);
        throw;
    }
    ::closedir(dir);
}

// Appends matching paths in the order the system gives them; each starts with the root as passed
// in. A link to a folder is listed as a folder but not entered, so links that point back up cannot
// cause endless recursion.
void List(const fs::path& root, bool recursive, bool wantFiles, std::vector<std::string>& out)
{
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (ec)
        throw IOException("Could not list folder '" + root.string() + "': " + ec.message() + ".");
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            throw IOException("Could not list folder '" + root.string() + "': " + ec.message() + ".");
        const fs::directory_entry& entry = *it;
        std::error_code statError;
        const bool isLink = entry.is_symlink(statError);
        const bool isDir = entry.is_directory(statError);
        if (isDir) {
            if (!wantFiles)
                out.push_back(entry.path().string());
            if (recursive && !isLink)
                List(entry.path(), true, wantFiles, out);
        } else if (wantFiles && entry.is_regular_file(statError)) {
            out.push_back(entry.path().string());
        }
    }
}

} // namespace

bool File::Exists(const std::string& path) noexcept
{
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::uint8_t> File::ReadAllBytes(const std::string& path) { return ReadAll<std::vector<std::uint8_t>>(path); }

std::string File::ReadAllText(const std::string& path) { return ReadAll<std::string>(path); }

// Replaces the file in one step: write a temporary file, flush it, close it, rename it. Failures
// while writing or renaming remove the temporary file and leave the old target as it was.
void File::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const fs::path target(path);
    std::string temp;
    int raw = -1;
    for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
        temp = TempNameFor(target);
        // O_EXCL refuses an existing file, so another writer's temporary file is never reused; a
        // name clash leads to a new name, up to 16 tries.
        raw = OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (raw < 0 && errno != EEXIST)
            ThrowIO("Could not write file", path, errno);
    }
    if (raw < 0)
        ThrowIO("Could not write file", path, EEXIST);
    Fd fd(raw);
    try {
        WriteFd(fd.Value, bytes.data(), bytes.size(), path);
        if (::fsync(fd.Value) != 0)
            ThrowIO("Could not write file", path, errno);
        // Close can report a late write error, so it is checked before the rename. Release comes
        // first so that the destructor does not close the same number again.
        if (::close(fd.Release()) != 0)
            ThrowIO("Could not write file", path, errno);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    {
        std::function<void(const std::string&, const std::string&)> hook;
        {
            std::lock_guard lock(HookMutex());
            // The hook is copied and called without the lock, so it may itself call
            // SetBeforeRenameHook without a deadlock.
            hook = Hook();
        }
        if (hook)
            hook(temp, path);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        ThrowIO("Could not replace file", path, error);
    }
    SyncDirectory(target.parent_path());
}

void File::WriteAllText(const std::string& path, std::string_view text)
{
    WriteAllBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Uses lstat, so a link is deleted itself and its target stays. A missing file gives false, also
// when it disappears between the check and unlink; a folder is an error.
bool File::Delete(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        ThrowIO("Could not delete file", path, errno);
    }
    if (S_ISDIR(st.st_mode))
        ThrowIO("Could not delete file", path, EISDIR);
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT)
            return false;
        ThrowIO("Could not delete file", path, errno);
    }
    return true;
}

// Follows links, so the length is that of the target.
std::int64_t File::GetLength(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        ThrowIO("Could not find file", path, errno);
    if (S_ISDIR(st.st_mode))
        ThrowIO("Could not find file", path, EISDIR);
    return static_cast<std::int64_t>(st.st_size);
}

void File::Internal::SetBeforeRenameHook(std::function<void(const std::string&, const std::string&)> hook)
{
    std::lock_guard lock(HookMutex());
    Hook() = std::move(hook);
}

bool Directory::Exists(const std::string& path) noexcept
{
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Directory::CreateDirectory(const std::string& path)
{
    if (path.empty())
        throw IOException("Could not create folder '': the path is empty.");
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
    // The extra check covers a path that is already taken by something other than a folder.
    if (ec || !Exists(path))
        throw IOException("Could not create folder '" + path + "': " +
                          (ec ? ec.message() : std::string("a file of that name exists")) + ".");
}

std::vector<std::string> Directory::GetFiles(const std::string& path, bool recursive)
{
    std::vector<std::string> out;
    List(fs::path(path), recursive, true, out);
    // The system lists entries in no fixed order; sorting by character value makes results
    // repeatable, with "B" before "a".
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Directory::GetDirectories(const std::string& path, bool recursive)
{
    std::vector<std::string> out;
    List(fs::path(path), recursive, false, out);
    std::sort(out.begin(), out.end());
    return out;
}

// Returns false when nothing is there. Without `recursive` only an empty folder can go, since
// rmdir fails on any other.
bool Directory::Delete(const std::string& path, bool recursive)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        ThrowIO("Could not delete folder", path, errno);
    }
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder goes, its target stays.
        if (::unlink(path.c_str()) != 0)
            ThrowIO("Could not delete folder", path, errno);
        return true;
    }
    if (!S_ISDIR(st.st_mode))
        ThrowIO("Could not delete folder", path, ENOTDIR);
    if (recursive) {
        int fd = OpenRetry(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (fd < 0)
            ThrowIO("Could not delete folder", path, errno);
        RemoveContents(fd, path);
    }
    if (::rmdir(path.c_str()) != 0)
        ThrowIO("Could not delete folder", path, errno);
    return true;
}

} // namespace Corvel
