#pragma once
/// Path helpers: forward-slash paths, local-file addresses, removal of empty folder trees.

#include <cstddef>
#include <optional>
#include <string>

namespace QEL::Utility {

class Path
{
public:
    /// Every backslash replaced by a forward slash; null stays null.
    [[nodiscard]] static std::optional<std::string> GetRegularPath(const std::optional<std::string>& path);
    [[nodiscard]] static std::string GetRegularPath(const std::string& path);
    template <std::size_t N>
    [[nodiscard]] static std::string GetRegularPath(const char (&path)[N])
    {
        return GetRegularPath(std::string(path));
    }

    /// The regular path as an address: unchanged when it holds "://", otherwise prefixed with "file:///"
    /// with every "file:////" then shortened to "file:///" (an absolute path keeps three slashes). Null
    /// stays null.
    [[nodiscard]] static std::optional<std::string> GetRemotePath(const std::optional<std::string>& path);
    [[nodiscard]] static std::string GetRemotePath(const std::string& path);
    template <std::size_t N>
    [[nodiscard]] static std::string GetRemotePath(const char (&path)[N])
    {
        return GetRemotePath(std::string(path));
    }

    /// Removes the folder and its subfolders bottom-up as far as they hold no files; true when the folder
    /// itself was removed. A missing folder gives false; an empty name throws `GameFrameworkException`
    /// "Directory name is invalid."; any other failure gives false. Symbolic links inside the folder count as
    /// files and are never followed.
    static bool RemoveEmptyDirectory(const std::string& directoryName);
};

} // namespace QEL::Utility
