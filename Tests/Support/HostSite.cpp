/*
 * Builds a complete update scenario on disk by running qel-pack twice over one package
 * description: once for what the application ships and once for what the server offers. Both
 * builds use the same key, whose public half is embedded in the copied settings. The constructor
 * then parses the server's manifest and lists the built-in files, and the query methods answer
 * from those two, so they describe the server's version and not the shipped one.
 */
#include "Tests/Support/HostSite.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/File.h"
#include "Tests/Support/PackageFiles.h"

namespace Corvel::Testing {

namespace {

void RunPack(const std::string& args)
{
    // The tool's output is discarded, so a failure is reported only through the exit status and
    // the arguments in the exception.
    const std::string command = std::string(CORVEL_BINARY_DIR) + "/bin/qel-pack " + args + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw Exception("qel-pack failed: " + args);
}

} // namespace

HostSite::HostSite(Options options)
{
    namespace fs = std::filesystem;
    const std::string staged = std::string(CORVEL_BINARY_DIR) + "/Content/PackageSource/DefaultPackage";
    const std::string builtResources = std::string(CORVEL_BINARY_DIR) + "/Content/Resources";
    if (!Directory::Exists(staged) || !Directory::Exists(builtResources))
        throw Exception("The build has no staged sample package (build the target sample_package).");

    // Work happens on copies, because later steps add the bulk file and rewrite the settings
    // asset, and the build's own folders must stay as they are for other sites.
    fs::copy(staged, m_Root / "content", fs::copy_options::recursive);
    fs::copy(builtResources, ResourcesDir(), fs::copy_options::recursive);

    // The sample description with its code modules remote only.
    nlohmann::json description = nlohmann::json::parse(File::ReadAllText(staged + "/package.json"));
    for (nlohmann::json& bundle : description["bundles"]) {
        // hotfix_metadata keeps the setting from the sample description; the other hotfix_ bundles
        // are taken out of the shipped files so that they have to be downloaded.
        if (bundle["name"].get<std::string>().starts_with("hotfix_") && bundle["name"] != "hotfix_metadata")
            bundle["buildin"] = false;
    }
    // The bundle joins the description before either version is written, so both packages list it
    // and the two differ in their version alone.
    if (options.BulkBytes > 0) {
        m_Root.WriteFile("content/Bulk/bulk.bin", MakeContent(static_cast<std::size_t>(options.BulkBytes), 7));
        description["bundles"].push_back({{"name", "bulk"},
                                          {"kind", "plain"},
                                          {"raw", true},
                                          {"assets", {{{"file", "Bulk/bulk.bin"}, {"address", "bulk"}}}}});
    }
    // The slash binds tighter than the plus, so the path is formed first and then appended. The
    // steps below read key.key and key.pub, so the key pair has to exist before them.
    RunPack("keygen --out " + m_Root / "key");
    // What the application ships: version 1.0.0, its built-in files and list.
    description["packageVersion"] = "1.0.0";
    m_Root.WriteFile("shipped.json", description.dump(2));
    // Only this build writes the built-in files and their list; the package output in "shipped" is
    // not used again.
    RunPack("build --content " + m_Root / "content" + " --description " + m_Root / "shipped.json" + " --key " +
            m_Root / "key.key" + " --out " + m_Root / "shipped" + " --buildin-out " + StreamingAssetsDir() +
            "/Packages/DefaultPackage --buildin-list " + ResourcesDir() + "/BuildinFileManifest.asset.json");
    // What the server has: the newer version.
    description["packageVersion"] = options.PackageVersion;
    m_Root.WriteFile("package.json", description.dump(2));
    RunPack("build --content " + m_Root / "content" + " --description " + m_Root / "package.json" + " --key " +
            m_Root / "key.key" + " --out " + PackageDir());
    // Input and output are the same file, so the key replaces the one in this site's copy of the
    // settings.
    RunPack("embed-key --settings " + ResourcesDir() + "/QELGlobalSettings.asset.json --public-key " + m_Root / "key.pub" +
            " --out " + ResourcesDir() + "/QELGlobalSettings.asset.json");
    m_Root.WriteFile("site/UpdateData.json", UpdateDataJson("1.0", 1, 1, 2));

    m_Manifest = PackageManifest::Parse(
        File::ReadAllText(PackageDir() + "/" + PackageManifest::ManifestFileName("DefaultPackage", options.PackageVersion)));
    m_ManifestFileName = PackageManifest::ManifestFileName("DefaultPackage", options.PackageVersion);
    // Only bare file names are kept, since RemoteFiles compares them with the FileName of the
    // manifest's bundles.
    for (const std::string& file : Directory::GetFiles(StreamingAssetsDir() + "/Packages/DefaultPackage"))
        m_BuildinFiles.push_back(fs::path(file).filename().string());
}

std::string HostSite::BundleFileOf(const std::string& address) const
{
    const PackageAssetRecord* asset = m_Manifest.FindAsset(address);
    if (asset == nullptr)
        throw Exception("The site's package has no asset '" + address + "'.");
    // Relies on the manifest being consistent: the bundle an asset names must be in the same
    // manifest.
    return m_Manifest.FindBundle(asset->BundleName)->FileName;
}

std::vector<std::string> HostSite::RemoteFiles() const
{
    std::vector<std::string> files;
    for (const PackageBundleRecord& bundle : m_Manifest.Bundles) {
        // The match is by file name alone, so a server bundle whose name also occurs among the
        // shipped files counts as already present and adds nothing to RemoteBytes.
        if (std::find(m_BuildinFiles.begin(), m_BuildinFiles.end(), bundle.FileName) == m_BuildinFiles.end())
            files.push_back(bundle.FileName);
    }
    return files;
}

std::int64_t HostSite::RemoteBytes() const
{
    std::int64_t bytes = 0;
    // Sizes come from the files in the server's folder, not from the manifest, so the sum is what
    // is really there to transfer.
    for (const std::string& file : RemoteFiles())
        bytes += File::GetLength(PackageDir() + "/" + file);
    return bytes;
}

std::string HostSite::ManifestFileName() const
{
    return m_ManifestFileName;
}

std::string HostSite::UpdateDataJson(const std::string& currentVersion, int updateType, int updateStyle, int updateNotice,
                                     const std::string& hostServerUrl)
{
    nlohmann::json document = {{"CurrentVersion", currentVersion},
                               {"UpdateType", updateType},
                               {"UpdateStyle", updateStyle},
                               {"UpdateNotice", updateNotice}};
    // One address fills both the main and the fallback entry; with an empty one neither key is
    // written.
    if (!hostServerUrl.empty()) {
        document["HostServerURL"] = hostServerUrl;
        document["FallbackHostServerURL"] = hostServerUrl;
    }
    return document.dump(2);
}

} // namespace Corvel::Testing
