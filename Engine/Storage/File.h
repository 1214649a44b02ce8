#pragma once
/// File and folder helpers over the native file system. Paths are UTF-8 text. Every failure throws
/// `IOException` with a message that names the path; reads of a missing file included.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

class File
{
public:
    /// True when `path` names an existing regular file (symlinks followed).
    [[nodiscard]] static bool Exists(const std::string& path) noexcept;
    /// The whole content of a file.
    [[nodiscard]] static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
    /// The whole content of a file as text (bytes unchanged).
    [[nodiscard]] static std::string ReadAllText(const std::string& path);
    /// Replaces a file's content atomically: the bytes go to a temporary file in the same folder, which is
    /// flushed to disk and then renamed over `path`. Readers see the old or the new content, never a
    /// mix, even after a crash. The folder must exist.
    static void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
    static void WriteAllText(const std::string& path, std::string_view text);
    /// Deletes a file; a missing file is not an error. Returns whether a file was deleted.
    static bool Delete(const std::string& path);
    /// Size in bytes of an existing file.
    [[nodiscard]] static std::int64_t GetLength(const std::string& path);

    /// Test access.
    struct Internal
    {
        /// Called by `WriteAllBytes` after the temporary file is complete and before the rename, with the
        /// temporary and the final path. A hook that throws stops the write there, as a crash would: the
        /// temporary file stays and the target is untouched. Null removes the hook.
        static void SetBeforeRenameHook(std::function<void(const std::string& tempPath, const std::string& path)> hook);
    };
};

class Directory
{
public:
    /// True when `path` names an existing folder (symlinks followed).
    [[nodiscard]] static bool Exists(const std::string& path) noexcept;
    /// Creates a folder and every missing parent; an existing folder is fine.
    static void CreateDirectory(const std::string& path);
    /// The files in a folder (with `recursive`, in its subfolders too), as full paths in sorted order.
    /// Symlinked folders are listed by name in `GetDirectories` but never descended into.
    [[nodiscard]] static std::vector<std::string> GetFiles(const std::string& path, bool recursive = false);
    /// The subfolders of a folder (with `recursive`, all levels), as full paths in sorted order.
    [[nodiscard]] static std::vector<std::string> GetDirectories(const std::string& path, bool recursive = false);
    /// Deletes an empty folder, or with `recursive` the folder and everything in it. Symlinks inside are
    /// removed themselves, never followed. A missing folder is not an error; returns whether one was
    /// deleted.
    static bool Delete(const std::string& path, bool recursive = false);
};

} // namespace Corvel
