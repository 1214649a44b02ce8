#pragma once
/// A resource site for host play mode, built once per call into a temporary folder by qel-pack from the
/// build's staged sample package (its sources and the sample code modules): the code-module bundles are
/// remote only, so a first run downloads them; an optional bulk bundle adds incompressible bytes.
///
///     Corvel::Testing::HostSite site({.BulkBytes = 0});
///     Corvel::Testing::HttpTestServer server;
///     server.ServeFolder(site.SiteDir(), "/");
///     site.WriteUpdateData(server.Url(), ...);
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
        /// The package version written into the manifest.
        std::string PackageVersion = "1.0.0";
    };

    /// Builds the site (throws `Corvel::Exception` when qel-pack fails or the build has no staged
    /// sample package).
    explicit HostSite(Options options);

    [[nodiscard]] const TempDir& Root() const noexcept { return m_Root; }
    [[nodiscard]] std::string SiteDir() const { return m_Root / "site"; }
    [[nodiscard]] std::string PackageDir() const { return m_Root / "site/CDN/Android"; }
    [[nodiscard]] std::string StreamingAssetsDir() const { return m_Root / "streaming"; }
    [[nodiscard]] std::string ResourcesDir() const { return m_Root / "resources"; }
    /// The signed manifest of the site's package.
    [[nodiscard]] const PackageManifest& Manifest() const noexcept { return m_Manifest; }
    /// The file name of the bundle that carries `address` ("GameLogic.dll", "bulk", ...).
    [[nodiscard]] std::string BundleFileOf(const std::string& address) const;
    /// The files a first run downloads, and their bytes in all.
    [[nodiscard]] std::vector<std::string> RemoteFiles() const;
    [[nodiscard]] std::int64_t RemoteBytes() const;

    /// Points the settings asset at `baseUrl`: update data at baseUrl + "/UpdateData.json", resource
    /// servers at baseUrl + "/CDN/Android"; `enableUpdateData` switches the downloader stage's second
    /// update-data request.
    void ConfigureSettings(const std::string& baseUrl, bool enableUpdateData) const;
    /// Writes site/UpdateData.json. Empty addresses are left out of the document.
    void WriteUpdateData(const std::string& currentVersion, int updateType, int updateStyle, int updateNotice,
                         const std::string& hostServerUrl = "") const;

private:
    TempDir m_Root;
    PackageManifest m_Manifest;
    std::vector<std::string> m_BuildinFiles;
};

} // namespace Corvel::Testing
