#pragma once
/// Folder helpers: clearing and copying. Symbolic links to folders are never followed: clearing removes
/// the link itself, copying passes over it.

#include <string>

namespace QEL::Utility {

/// How deep a copy looks for files.
enum class SearchOption
{
    /// The folder's own files only.
    TopDirectoryOnly = 0,
    /// The files of the folder and of all its subfolders.
    AllDirectories = 1,
};

class Folder
{
public:
    /// Deletes everything inside the folder and keeps the folder; false when it does not exist. Any
    /// failure throws `GameFrameworkException` "ClearFolder invalid:" followed by the cause's message.
    static bool ClearFolder(const std::string& path);
    /// Copies (overwriting) each file found under `sourceRootPath` to the same relative place under
    /// `destRootPath`, creating missing folders. True; failures propagate.
    static bool CopyFilesToRootPath(const std::string& sourceRootPath, const std::string& destRootPath,
                                    SearchOption searchOption);
    /// Copies (overwriting) each file found under `sourceRootPath` directly into `destRootPath` under its
    /// own name; of equal names the one found later remains. True; failures propagate.
    static bool CopyFiles(const std::string& sourceRootPath, const std::string& destRootPath, SearchOption searchOption);
    /// Copies the folder's files and, recursively, its subfolders into `tarPath` (created when missing,
    /// files overwritten); false when `srcPath` does not exist.
    static bool CopyFolder(const std::string& srcPath, const std::string& tarPath);
};

} // namespace QEL::Utility
