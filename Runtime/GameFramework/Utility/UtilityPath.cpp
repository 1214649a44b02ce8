/*
 * Turns paths into forward-slash form or file addresses and deletes folder trees that hold no
 * files. The text helpers return new strings, and the remote form is built on the regular one.
 * Folder removal checks its name first, then recurses through RemoveEmpty and turns filesystem
 * errors into false.
 */
#include "GameFramework/Utility/UtilityPath.h"

#include <filesystem>
#include <system_error>

#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::Utility {
namespace {

namespace fs = std::filesystem;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement is not scanned again. An empty
    // `from` would match at every position.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Returns whether `folder` is gone afterwards. Errors propagate to the caller, which gives false.
bool RemoveEmpty(const fs::path& folder)
{
    bool hasFiles = false;
    bool subfolderLeft = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // The link test comes first because is_directory follows links; a linked folder would
        // otherwise be entered.
        if (entry.is_symlink() || !entry.is_directory()) {
            hasFiles = true;
            continue;
        }
        // Every subfolder gets its turn, even after one failed.
        bool removed = false;
        try {
            removed = RemoveEmpty(entry.path());
        } catch (const std::exception&) {
            removed = false;
        }
        if (!removed) {
            std::error_code ec;
            // fs::remove also gives false for a folder that is already gone, so only one still
            // present blocks the parent.
            if (fs::exists(fs::symlink_status(entry.path(), ec)))
                subfolderLeft = true;
        }
    }
    if (subfolderLeft || hasFiles)
        return false;
    return fs::remove(folder);
}

} // namespace

std::string Path::GetRegularPath(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

std::optional<std::string> Path::GetRegularPath(const std::optional<std::string>& path)
{
    if (!path)
        return std::nullopt;
    return GetRegularPath(*path);
}

std::string Path::GetRemotePath(const std::string& path)
{
    std::string result = GetRegularPath(path);
    if (result.find("://") != std::string::npos)
        return result;
    result.insert(0, "file:///");
    ReplaceAll(result, "file:////", "file:///");
    return result;
}

std::optional<std::string> Path::GetRemotePath(const std::optional<std::string>& path)
{
    if (!path)
        return std::nullopt;
    return GetRemotePath(*path);
}

bool Path::RemoveEmptyDirectory(const std::string& directoryName)
{
    if (directoryName.empty())
        throw GameFrameworkException("Directory name is invalid.");
    try {
        std::error_code ec;
        if (!fs::is_directory(directoryName, ec))
            return false;
        return RemoveEmpty(directoryName);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace QEL::Utility
