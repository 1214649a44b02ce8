#pragma once
/// A resource site for host play mode, built into a temporary folder by qel-pack from the build's
/// staged sample package (its sources and the sample code modules), signed with a key of its own. The
/// application ships version 1.0.0 of the package with the code-module bundles remote only; the server
/// has a newer version (same contents), so a first run fetches and verifies its manifest and downloads
/// the modules. An optional bulk bundle adds incompressible bytes to the download.
///
///     Corvel::Testing::HostSite site({});
///     Corvel::Testing::HttpTestServer server;
///     server.ServeFolder(site.SiteDir(), "/");   // site/UpdateData.json: resource version "1.0", forced
///
/// Layout under the temporary folder:
///   site/UpdateData.json, site/CDN/Android/<package files>   what the server serves
///   streaming/Packages/DefaultPackage/                        the built-in files
///   resources/                                                the built-in resources: the build's
///                                                             copy with this site's public key in
///                                                             the settings asset and its built-in list

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Packages/PackageManifest.h"
#include "Tests/Support/TempDir.h"

namespace Corvel::Testing {

class HostSite
{
public:
    struct Options
    {
        /// Size of a remote-only raw bundle "bulk" (0: none).
        std::int64_t BulkBytes = 0;
        /// The server's package version (the application ships 1.0.0).
        std::string PackageVersion = "1.0.1";
    };

    /// Builds the site (throws `Corvel::Exception` when qel-pack fails or the build has no staged
    /// sample package).
    explicit HostSite(Options options);

    [[nodiscard]] const TempDir& Root() const noexcept { return m_Root; }
    [[nodiscard]] std::string SiteDir() const { return m_Root / "site"; }
    [[nodiscard]] std::string PackageDir() const { return m_Root / "site/CDN/Android"; }
    [[nodiscard]] std::string StreamingAssetsDir() const { return m_Root / "streaming"; }
    [[nodiscard]] std::string ResourcesDir() const { return m_Root / "resources"; }
    /// The signed manifest of the server's package, and its file name.
    [[nodiscard]] const PackageManifest& Manifest() const noexcept { return m_Manifest; }
    [[nodiscard]] std::string ManifestFileName() const;
    /// The file name of the bundle that carries `address` ("GameLogic.dll", "bulk", ...).
    [[nodiscard]] std::string BundleFileOf(const std::string& address) const;
    /// The files a first run downloads, and their bytes in all.
    [[nodiscard]] std::vector<std::string> RemoteFiles() const;
    [[nodiscard]] std::int64_t RemoteBytes() const;

    /// An update-data document; empty addresses are left out.
    [[nodiscard]] static std::string UpdateDataJson(const std::string& currentVersion, int updateType, int updateStyle,
                                                    int updateNotice, const std::string& hostServerUrl = "");

private:
    TempDir m_Root;
    PackageManifest m_Manifest;
    std::string m_ManifestFileName;
    std::vector<std::string> m_BuildinFiles;
};

} // namespace Corvel::Testing
