/*
 * Makes the scratch folders that tests write into. A TempStorageRoots points the engine's storage
 * at its own TempDir member, which exists before the constructor body runs and is deleted only
 * after the destructor body has put the default paths back.
 */
#include "Tests/Support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "Engine/Storage/File.h"
#include "Engine/Storage/KeyValueStore.h"
#include "Engine/Storage/Storage.h"

namespace Corvel::Testing {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern then holds the real folder name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("could not create a temporary folder from " + pattern);
    m_Path = pattern;
}

TempDir::~TempDir()
{
    // An exception must not leave a destructor, so a failed delete is swallowed.
    try {
        Directory::Delete(m_Path, true);
    } catch (...) {
    }
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& content) const
{
    const std::string full = *this / relative;
    Directory::CreateDirectory(std::filesystem::path(full).parent_path().string());
    File::WriteAllText(full, content);
    return full;
}

TempStorageRoots::TempStorageRoots()
{
    KeyValueStore::Internal::Reset();
    Directory::CreateDirectory(StreamingAssets());
    Storage::SetStreamingAssetsPath(StreamingAssets());
    Storage::SetDataRoot(m_Root.Path());
}

TempStorageRoots::~TempStorageRoots()
{
    KeyValueStore::Internal::Reset();
    Storage::ResetPaths();
}

} // namespace Corvel::Testing
