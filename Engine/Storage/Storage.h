#pragma once
/// The application's folders: streaming assets (shipped, read-only content), persistent data (kept
/// across runs: settings, the key-value store, downloaded packages) and the temporary cache. Each root
/// can be set, so that the player's --data-root and every test get their own tree. Safe from any thread.

#include <string>

namespace Corvel {

class Storage
{
public:
    /// Shipped read-only content; default CORVEL_CONTENT_DIR + "/StreamingAssets". Not created on use.
    [[nodiscard]] static std::string GetStreamingAssetsPath();
    /// Data kept across runs; default $XDG_DATA_HOME/Corvel (or ~/.local/share/Corvel). Created on use.
    [[nodiscard]] static std::string GetPersistentDataPath();
    /// Scratch data the system may delete; default $XDG_CACHE_HOME/Corvel (or ~/.cache/Corvel). Created
    /// on use.
    [[nodiscard]] static std::string GetTemporaryCachePath();

    /// Sets one root; a relative path is made absolute against the current working folder now.
    static void SetStreamingAssetsPath(const std::string& directory);
    /// Sets the persistent-data folder (absolute, as above). Takes effect for the key-value store at its
    /// next load.
    static void SetPersistentDataPath(const std::string& directory);
    /// Sets the temporary-cache folder (absolute, as above).
    static void SetTemporaryCachePath(const std::string& directory);
    /// Puts persistent data under `root`/Persistent and the cache under `root`/Cache.
    static void SetDataRoot(const std::string& root);
    /// Back to the default roots.
    static void ResetPaths();
};

} // namespace Corvel
