#pragma once
/// The cache folder of a package: downloaded files lie directly in it under their plain file names.
/// Verification of a set of entries against it, by level, and removal of files no entry uses.
///
/// A file enters the cache only whole and verified (`ResourceDownloader` writes a temporary file in
/// the folder, named with `TempSuffix`, and renames it after the checks). What a killed process leaves
/// behind (a temporary file) is not an entry and goes at the next `ClearUnusedFiles`.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

/// One file of a package as the manifest describes it.
struct PackageFileEntry
{
    /// A plain file name (see `PackageManifest::IsPlainFileName`): its name in the cache and on the server.
    std::string FileName;
    /// Size in bytes.
    std::int64_t Size = 0;
    /// SHA-256 of the content, 64 hexadecimal digits (either case). It is the content check: a CRC-32
    /// would catch nothing more and costs a fifth of the download throughput.
    std::string Sha256;
};

/// How thoroughly a cached file is checked.
enum class CacheVerifyLevel
{
    /// The file exists.
    Low = 0,
    /// It exists and has the entry's size.
    Middle = 1,
    /// It exists, has the entry's size, and its SHA-256 matches.
    High = 2,
};

enum class CacheFileState
{
    Valid,
    /// No regular file of that name (a symlink or a folder counts as none).
    Missing,
    SizeMismatch,
    /// The SHA-256 differs.
    ContentMismatch,
    /// The file could not be read.
    Unreadable,
};

class PackageCache
{
public:
    /// Ending of the temporary files of downloads in progress; no entry may end with it.
    static constexpr std::string_view TempSuffix = ".~part";

    /// Throws `ArgumentException` unless the entry has a plain file name, a size of 0 or more and a
    /// SHA-256 of 64 hexadecimal digits.
    static void CheckEntry(const PackageFileEntry& entry);

    /// The state of one entry's file in `folder`.
    [[nodiscard]] static CacheFileState VerifyFile(const std::string& folder, const PackageFileEntry& entry,
                                                   CacheVerifyLevel level);
    /// The state of each entry, in order. A missing folder gives `Missing` for all. Throws
    /// `ArgumentException` (before reading anything) when an entry fails `CheckEntry`.
    [[nodiscard]] static std::vector<CacheFileState> Verify(const std::string& folder,
                                                            std::span<const PackageFileEntry> entries,
                                                            CacheVerifyLevel level);
    /// The entries whose file is not `Valid` at `level`, in order: what must be downloaded.
    [[nodiscard]] static std::vector<PackageFileEntry> FilesToDownload(const std::string& folder,
                                                                       std::span<const PackageFileEntry> entries,
                                                                       CacheVerifyLevel level);
    /// Deletes every file and symlink directly in `folder` whose name is not in `keep` (links are
    /// removed themselves, never followed; subfolders are left alone), except the temporary files of
    /// downloads running in this process. Returns how many were deleted; a missing folder gives 0.
    /// Throws `IOException` when the folder cannot be read or a file cannot be deleted.
    static int ClearUnusedFiles(const std::string& folder, std::span<const std::string> keep);
};

} // namespace Corvel
