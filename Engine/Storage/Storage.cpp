/*
 * Answers each folder getter with an override when one is set, else with a default worked out on
 * that call, and keeps the overrides in one state behind a mutex. Setters normalize their argument
 * before taking the lock, so a rejected path leaves the old root in place. The persistent and
 * cache getters also create the folder they return; the streaming-assets getter leaves the disk
 * alone.
 */
#include "Engine/Storage/Storage.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/File.h"

namespace Corvel {
namespace {

namespace fs = std::filesystem;

struct State
{
    std::mutex Mutex;
    // An empty optional means that the default applies.
    std::optional<std::string> StreamingAssets;
    std::optional<std::string> PersistentData;
    std::optional<std::string> TemporaryCache;
};

State& S()
{
    // Built on first use, which the language makes thread-safe, so the getters also work from
    // other static initializers.
    static State s;
    return s;
}

// An XDG base directory: the variable when it holds an absolute path, else $HOME + fallback.
std::string BaseDirectory(const char* variable, const char* homeRelative)
{
    const char* value = std::getenv(variable);
    // An empty or relative value counts as unset: XDG_DATA_HOME=data still gives
    // $HOME/.local/share.
    if (value && *value && fs::path(value).is_absolute())
        return value;
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute())
        return (fs::path(home) / homeRelative).string();
    // Without a usable HOME the folder goes under the system's temporary directory, so the result
    // stays absolute.
    return (fs::temp_directory_path() / "Corvel-home" / homeRelative).string();
}

// Absolute, so that a later change of the working folder does not move the roots.
std::string Normalized(const std::string& directory)
{
    if (directory.empty())
        throw ArgumentException("The folder path is empty.", "directory");
    // The cleanup works on the text alone and does not resolve symbolic links. With /work as the
    // working folder, "a/../b/" becomes "/work/b/" and the loop cuts it to "/work/b"; the size
    // test keeps a lone "/".
    std::string s = fs::absolute(fs::path(directory)).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string Resolve(std::optional<std::string> State::*member, const std::string& fallback, bool create)
{
    std::string path;
    {
        // The path is copied under the lock, and the folder is created after its release, so slow
        // disk work does not hold up other threads.
        State& s = S();
        std::lock_guard lock(s.Mutex);
        path = (s.*member) ? *(s.*member) : fallback;
    }
    if (create)
        Directory::CreateDirectory(path);
    return path;
}

} // namespace

std::string Storage::GetStreamingAssetsPath()
{
    return Resolve(&State::StreamingAssets, std::string(CORVEL_CONTENT_DIR) + "/StreamingAssets", false);
}

std::string Storage::GetPersistentDataPath()
{
    return Resolve(&State::PersistentData, Normalized(BaseDirectory("XDG_DATA_HOME", ".local/share") + "/Corvel"),
                   true);
}

std::string Storage::GetTemporaryCachePath()
{
    return Resolve(&State::TemporaryCache, Normalized(BaseDirectory("XDG_CACHE_HOME", ".cache") + "/Corvel"), true);
}

void Storage::SetStreamingAssetsPath(const std::string& directory)
{
    std::string path = Normalized(directory);
    std::lock_guard lock(S().Mutex);
    S().StreamingAssets = std::move(path);
}

void Storage::SetPersistentDataPath(const std::string& directory)
{
    std::string path = Normalized(directory);
    std::lock_guard lock(S().Mutex);
    S().PersistentData = std::move(path);
}

void Storage::SetTemporaryCachePath(const std::string& directory)
{
    std::string path = Normalized(directory);
    std::lock_guard lock(S().Mutex);
    S().TemporaryCache = std::move(path);
}

void Storage::SetDataRoot(const std::string& root)
{
    std::string base = Normalized(root);
    // An empty base gives "/Persistent" instead of "//Persistent".
    if (base == "/")
        base.clear();
    std::lock_guard lock(S().Mutex);
    S().PersistentData = base + "/Persistent";
    S().TemporaryCache = base + "/Cache";
}

void Storage::ResetPaths()
{
    // Only the overrides go; folders already created stay on disk, and the next getter reads the
    // environment again.
    std::lock_guard lock(S().Mutex);
    S().StreamingAssets.reset();
    S().PersistentData.reset();
    S().TemporaryCache.reset();
}

} // namespace Corvel
