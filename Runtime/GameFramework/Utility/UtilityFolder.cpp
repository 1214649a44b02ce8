/*
 * Empties folders and copies their files, either keeping the tree or flattening it into one
 * folder. Each operation lists a folder through `Entries`, whose sorting fixes the order of work,
 * and the copying ones write through `CopyOver`. Nothing is rolled back: when a step throws,
 * earlier deletions and copies stay.
 */
#include "GameFramework/Utility/UtilityFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::Utility {
namespace {

namespace fs = std::filesystem;

// `is_directory` follows links, so the link test is needed to keep a linked folder from being
// walked, which could loop forever.
bool IsRealFolder(const fs::directory_entry& entry)
{
    return !entry.is_symlink() && entry.is_directory();
}

// The folder's entries in name order (a stable enumeration order).
std::vector<fs::directory_entry> Entries(const fs::path& folder)
{
    // The listing is read completely before it is returned, so callers can delete entries while
    // going through it.
    std::vector<fs::directory_entry> entries{fs::directory_iterator(folder), fs::directory_iterator()};
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

// Files of the folder first, then those of each subfolder in turn (when searching all levels), as
// paths that begin with the text of `folder`.
void FindFiles(const std::string& folder, SearchOption option, std::vector<std::string>& out)
{
    std::vector<std::string> subfolders;
    for (const fs::directory_entry& entry : Entries(folder)) {
        // Joined as text so that the path starts with exactly the characters of `folder`;
        // `CopyFilesToRootPath` cuts that prefix off by its length.
        const std::string path = folder + "/" + entry.path().filename().string();
        // A link to a regular file passes the second test and is copied as a file. Links to
        // folders and broken links pass neither.
        if (IsRealFolder(entry))
            subfolders.push_back(path);
        else if (entry.is_regular_file())
            out.push_back(path);
    }
    if (option == SearchOption::AllDirectories)
        for (const std::string& subfolder : subfolders)
            FindFiles(subfolder, option, out);
}

std::vector<std::string> FindFiles(const std::string& folder, SearchOption option)
{
    std::vector<std::string> files;
    FindFiles(folder, option, files);
    return files;
}

void CopyOver(const fs::path& from, const fs::path& to)
{
    if (!to.parent_path().empty())
        fs::create_directories(to.parent_path());
    // Without this option an existing target would be an error.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

} // namespace

bool Folder::ClearFolder(const std::string& path)
{
    try {
        // Tested inside the `try` so that a failing query is wrapped like a failing deletion.
        if (!fs::is_directory(path))
            return false;
        // remove_all never follows symbolic links: a link is removed, not what it points to.
        for (const fs::directory_entry& entry : Entries(path)) {
            if (IsRealFolder(entry))
                fs::remove_all(entry.path());
            else
                fs::remove(entry.path());
        }
        return true;
    } catch (const std::exception& e) {
        throw GameFrameworkException(std::string("ClearFolder invalid:") + e.what(), std::current_exception());
    }
}

bool Folder::CopyFilesToRootPath(const std::string& sourceRootPath, const std::string& destRootPath,
                                 SearchOption searchOption)
{
    fs::create_directories(destRootPath);
    // The whole list is gathered before the first copy, so files written by this loop are not
    // picked up again.
    for (const std::string& file : FindFiles(sourceRootPath, searchOption)) {
        std::string relative = file.substr(sourceRootPath.size());
        // "data/ui/a.txt" under "data" leaves "/ui/a.txt", then "ui/a.txt". With the slash kept,
        // the path would count as absolute and replace `destRootPath` when joined.
        relative.erase(0, relative.find_first_not_of("/\\"));
        CopyOver(file, fs::path(destRootPath) / relative);
    }
    return true;
}

bool Folder::CopyFiles(const std::string& sourceRootPath, const std::string& destRootPath, SearchOption searchOption)
{
    fs::create_directories(destRootPath);
    for (const std::string& file : FindFiles(sourceRootPath, searchOption))
        CopyOver(file, fs::path(destRootPath) / fs::path(file).filename());
    return true;
}

bool Folder::CopyFolder(const std::string& srcPath, const std::string& tarPath)
{
    std::error_code ec;
    if (!fs::is_directory(srcPath, ec))
        return false;
    // Done at each level of the recursion, so empty subfolders are recreated too, unlike in
    // `CopyFilesToRootPath`.
    fs::create_directories(tarPath);
    std::vector<fs::directory_entry> subfolders;
    for (const fs::directory_entry& entry : Entries(srcPath)) {
        if (IsRealFolder(entry))
            subfolders.push_back(entry);
        else if (entry.is_regular_file())
            CopyOver(entry.path(), fs::path(tarPath) / entry.path().filename());
    }
    for (const fs::directory_entry& entry : subfolders)
        CopyFolder(entry.path().string(), (fs::path(tarPath) / entry.path().filename()).string());
    return true;
}

} // namespace QEL::Utility
