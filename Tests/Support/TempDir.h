#pragma once
/// Temporary folders for tests.
///
///     Corvel::Testing::TempDir dir;                 // a fresh empty folder, deleted with its content
///     Corvel::Testing::TempStorageRoots storage;    // engine folders inside a fresh tree (see below)

#include <string>

namespace Corvel::Testing {

/// A fresh empty folder under the system's temporary folder, deleted (recursively) on destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// Absolute path of the folder, without a trailing slash.
    [[nodiscard]] const std::string& Path() const noexcept { return m_Path; }
    /// `Path()` + "/" + `relative`.
    [[nodiscard]] std::string operator/(const std::string& relative) const { return m_Path + "/" + relative; }
    /// Writes a file under the folder (creating its parent folders); returns its full path.
    std::string WriteFile(const std::string& relative, const std::string& content) const;

private:
    std::string m_Path;
};

/// Points the engine's streaming-assets, persistent-data and temporary-cache folders into a fresh
/// TempDir (StreamingAssets/, Persistent/, Cache/; the first one is created) and resets the key-value
/// store, for the lifetime of the object. On destruction the default roots come back and the
/// key-value store is reset again, without saving.
class TempStorageRoots
{
public:
    TempStorageRoots();
    ~TempStorageRoots();
    TempStorageRoots(const TempStorageRoots&) = delete;
    TempStorageRoots& operator=(const TempStorageRoots&) = delete;

    [[nodiscard]] const TempDir& Root() const noexcept { return m_Root; }
    [[nodiscard]] std::string StreamingAssets() const { return m_Root / "StreamingAssets"; }
    [[nodiscard]] std::string Persistent() const { return m_Root / "Persistent"; }
    [[nodiscard]] std::string Cache() const { return m_Root / "Cache"; }

private:
    TempDir m_Root;
};

} // namespace Corvel::Testing
