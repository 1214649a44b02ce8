/*
 * Checks cached files against their entries and deletes the files that no entry keeps.
 * Verification validates the entries, opens the folder once and looks up each file relative to
 * that descriptor, going from a stat to a full hash as the level asks. One `Verifier` serves a
 * whole batch, so its buffer and hash state are reused. Clean-up lists the folder before it
 * deletes, and passes over files whose device and inode are registered as temporary files in use.
 * That register is shared by the whole process and has no lock.
 */
#include "Engine/Packages/PackageCache.h"

#include "Engine/Packages/PackageManifest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/PackageCachePrivate.h"
#include "Engine/Packages/Sha256.h"

namespace Corvel {
namespace internal {
namespace {

// Pairs of device and inode, which stay the same when a file is renamed. A multiset, so a file
// registered twice stays in use until it is unregistered twice.
std::multiset<std::pair<std::uint64_t, std::uint64_t>>& TempFiles()
{
    static std::multiset<std::pair<std::uint64_t, std::uint64_t>> files;
    return files;
}

} // namespace

void RegisterTempFile(std::uint64_t device, std::uint64_t inode)
{
    TempFiles().emplace(device, inode);
}

void UnregisterTempFile(std::uint64_t device, std::uint64_t inode)
{
    auto& files = TempFiles();
    // Erasing by iterator removes one registration; erasing by value would drop all equal ones.
    if (auto it = files.find({device, inode}); it != files.end())
        files.erase(it);
}

bool IsTempFileInUse(std::uint64_t device, std::uint64_t inode)
{
    return TempFiles().contains({device, inode});
}

} // namespace internal

namespace {

constexpr std::size_t ReadBufferSize = 256 * 1024;

// Owns a descriptor and closes it once, hence no copies. A negative value is accepted, so a failed
// open can be wrapped and tested afterwards; the constructor leaves `errno` as the open set it.
class Fd
{
public:
    explicit Fd(int fd) noexcept : m_Fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    [[nodiscard]] int Get() const noexcept { return m_Fd; }

private:
    int m_Fd;
};

int OpenFolder(const std::string& folder)
{
    int fd;
    do
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// May return fewer bytes than asked and gives 0 at the end of the file, so the caller has to loop.
ssize_t ReadSome(int fd, std::uint8_t* buffer, std::size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

class Verifier
{
public:
    CacheFileState Check(int dirFd, const PackageFileEntry& entry, CacheVerifyLevel level)
    {
        struct stat st{};
        // Without following links, the stat describes the link itself, which then fails the
        // regular-file test and counts as missing.
        if (::fstatat(dirFd, entry.FileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT || errno == ENOTDIR ? CacheFileState::Missing : CacheFileState::Unreadable;
        if (!S_ISREG(st.st_mode))
            return CacheFileState::Missing;
        if (level == CacheVerifyLevel::Low)
            return CacheFileState::Valid;
        if (st.st_size != entry.Size)
            return CacheFileState::SizeMismatch;
        if (level == CacheVerifyLevel::Middle)
            return CacheFileState::Valid;
        return CheckContent(dirFd, entry);
    }

private:
    CacheFileState CheckContent(int dirFd, const PackageFileEntry& entry)
    {
        // The file may have been replaced since the stat. `O_NOFOLLOW` makes the open fail with
        // `ELOOP` if a link now stands there, and the bytes are counted again below.
        const Fd file(::openat(dirFd, entry.FileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (file.Get() < 0)
            return errno == ENOENT || errno == ELOOP ? CacheFileState::Missing : CacheFileState::Unreadable;
        ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        // Allocated at the first hash, so the lower levels do without the 256 KiB.
        if (m_Buffer.empty())
            m_Buffer.resize(ReadBufferSize);
        // An earlier file may have returned halfway, leaving its bytes in the hash.
        m_Sha.Reset();
        std::int64_t total = 0;
        for (;;) {
            const ssize_t n = ReadSome(file.Get(), m_Buffer.data(), m_Buffer.size());
            if (n < 0)
                return CacheFileState::Unreadable;
            if (n == 0)
                break;
            total += n;
            // Ends the reading of a file that has grown: with an entry of 100 bytes, a first read
            // of 4096 stops here before anything is hashed.
            if (total > entry.Size)
                return CacheFileState::SizeMismatch;
            m_Sha.Update(std::span<const std::uint8_t>(m_Buffer.data(), static_cast<std::size_t>(n)));
        }
        if (total != entry.Size)
            return CacheFileState::SizeMismatch;
        // `Verify` has run `CheckEntry` on the entry, so its text is known to parse. Comparing
        // parsed values makes the case of the digits irrelevant.
        if (m_Sha.Final() != Sha256::ParseHex(entry.Sha256))
            return CacheFileState::ContentMismatch;
        return CacheFileState::Valid;
    }

    Sha256 m_Sha;
    std::vector<std::uint8_t> m_Buffer;
};

[[noreturn]] void ThrowIO(const std::string& what, const std::string& path, int error)
{
    throw IOException(what + " '" + path + "': " + std::strerror(error) + ".");
}

} // namespace

void PackageCache::CheckEntry(const PackageFileEntry& entry)
{
    // The name is later looked up relative to the cache folder, so one containing a path could
    // reach outside it.
    if (!PackageManifest::IsPlainFileName(entry.FileName))
        throw ArgumentException("'" + entry.FileName + "' is not a plain file name.", "FileName");
    if (entry.Size < 0)
        throw ArgumentException("The size of '" + entry.FileName + "' is negative.", "Size");
    if (!Sha256::ParseHex(entry.Sha256))
        throw ArgumentException("The SHA-256 of '" + entry.FileName + "' is not 64 hexadecimal digits.", "Sha256");
}

CacheFileState PackageCache::VerifyFile(const std::string& folder, const PackageFileEntry& entry, CacheVerifyLevel level)
{
    return Verify(folder, std::span<const PackageFileEntry>(&entry, 1), level).front();
}

std::vector<CacheFileState> PackageCache::Verify(const std::string& folder, std::span<const PackageFileEntry> entries,
                                                 CacheVerifyLevel level)
{
    for (const PackageFileEntry& entry : entries)
        CheckEntry(entry);
    const Fd dir(OpenFolder(folder));
    if (dir.Get() < 0) {
        // Read `errno` before the vector is allocated, which could change it. A folder that cannot
        // be opened becomes a state for each entry here, where `ClearUnusedFiles` throws.
        const bool none = errno == ENOENT || errno == ENOTDIR;
        return std::vector<CacheFileState>(entries.size(), none ? CacheFileState::Missing : CacheFileState::Unreadable);
    }
    std::vector<CacheFileState> states;
    states.reserve(entries.size());
    Verifier verifier;
    for (const PackageFileEntry& entry : entries)
        states.push_back(verifier.Check(dir.Get(), entry, level));
    return states;
}

std::vector<PackageFileEntry> PackageCache::FilesToDownload(const std::string& folder,
                                                            std::span<const PackageFileEntry> entries,
                                                            CacheVerifyLevel level)
{
    const std::vector<CacheFileState> states = Verify(folder, entries, level);
    std::vector<PackageFileEntry> missing;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (states[i] != CacheFileState::Valid)
            missing.push_back(entries[i]);
    return missing;
}

int PackageCache::ClearUnusedFiles(const std::string& folder, std::span<const std::string> keep)
{
    const int fd = OpenFolder(folder);
    if (fd < 0) {
        if (errno == ENOENT)
            return 0;
        ThrowIO("Cannot open the cache folder", folder, errno);
    }
    // On success the `DIR` owns the descriptor and `closedir` closes it; on failure it is still
    // ours to close, with `errno` saved first because `close` may overwrite it.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        ThrowIO("Cannot read the cache folder", folder, error);
    }
    // Names are collected before any deletion, so the listing is not disturbed by entries
    // vanishing under it.
    std::vector<std::string> names;
    // `readdir` returns null both at the end and on an error; only an `errno` cleared beforehand
    // tells them apart.
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name(item->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    const int readError = errno;
    if (readError != 0) {
        ::closedir(dir);
        ThrowIO("Cannot read the cache folder", folder, readError);
    }

    // Holds views into the strings of `keep`, which must stay unchanged until the loop ends.
    const std::unordered_set<std::string_view> kept(keep.begin(), keep.end());
    int removed = 0;
    int failure = 0;
    std::string failedName;
    for (const std::string& name : names) {
        if (kept.contains(name))
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        if (S_ISDIR(st.st_mode))
            continue;
        if (S_ISREG(st.st_mode) && internal::IsTempFileInUse(st.st_dev, st.st_ino))
            continue;
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0)
            ++removed;
        else if (errno != ENOENT && failure == 0) {
            // Only the first failure is kept and the loop goes on. If the second of five unused
            // files cannot be deleted, the other four still go, and then the exception names the
            // second.
            failure = errno;
            failedName = name;
        }
    }
    ::closedir(dir);
    if (failure != 0)
        ThrowIO("Cannot delete the cached file", folder + "/" + failedName, failure);
    return removed;
}

} // namespace Corvel
