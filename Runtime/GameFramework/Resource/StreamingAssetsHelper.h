#pragma once
/// `StreamingAssetsHelper`: which bundle files ship with the application, from the built-in data asset
/// "BuildinFileManifest" (loaded once, on the first query; without the asset no file counts as built
/// in, and it is not looked for again). Names compare exactly; the package name plays no part.
/// Main thread only.

#include <set>
#include <string>

namespace QEL {

class StreamingAssetsHelper
{
public:
    /// Loads the list unless it has been loaded (or tried) before.
    static void Init();
    /// Whether `fileName` is in the list; loads it first if needed.
    [[nodiscard]] static bool FileExists(const std::string& packageName, const std::string& fileName);

    struct Internal
    {
        /// Forgets the list, so that the next query loads it again.
        static void Reset();
    };

private:
    static inline bool _isInit = false;
    static inline std::set<std::string> _cacheData;
};

} // namespace QEL
