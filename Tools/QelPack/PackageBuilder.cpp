/*
 * Turns a JSON description and a content folder into a signed package. Build checks the
 * description while it reads, packs each bundle in memory, transforms it by its kind and records
 * the hash, size and CRC of the stored bytes. Dependencies between assets are resolved once all
 * bundles have been read, because an asset may name an address from a later bundle. Then the
 * manifest is serialised and signed, and only after that are files written, so a description that
 * fails a check leaves the output folders as they were.
 */
#include "PackageBuilder.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/BuildinFileList.h"
#include "Engine/Packages/BundleWriter.h"
#include "Engine/Packages/PackageVersionFile.h"
#include "Engine/Packages/Sha256.h"
#include "Engine/Storage/File.h"
#include "GameFramework/Resource/ResourceManagerServices.h"
#include "GameFramework/Utility/UtilityVerifier.h"

namespace QelPack {
namespace {

using Json = nlohmann::json;
using Corvel::BundleKind;

[[noreturn]] void Fail(const std::string& message) { throw Corvel::Exception(message); }

// A key that is present must hold a string even when it is optional: null or a number fails rather
// than giving the fallback. The fallback is used only for a missing key with required set to
// false.
std::string Str(const Json& j, const char* key, const std::string& where, const std::string& fallback = {},
                bool required = true)
{
    const auto it = j.find(key);
    if (it == j.end()) {
        if (required)
            Fail(where + " has no \"" + key + "\".");
        return fallback;
    }
    if (!it->is_string())
        Fail(where + " \"" + key + "\" is not a string.");
    return it->get<std::string>();
}

std::vector<std::string> StrList(const Json& j, const char* key, const std::string& where)
{
    std::vector<std::string> out;
    const auto it = j.find(key);
    if (it == j.end())
        return out;
    if (!it->is_array())
        Fail(where + " \"" + key + "\" is not an array.");
    for (const Json& v : *it) {
        if (!v.is_string())
            Fail(where + " \"" + key + "\" holds a value that is not a string.");
        out.push_back(v.get<std::string>());
    }
    return out;
}

bool Flag(const Json& j, const char* key, const std::string& where)
{
    const auto it = j.find(key);
    if (it == j.end())
        return false;
    if (!it->is_boolean())
        Fail(where + " \"" + key + "\" is not true or false.");
    return it->get<bool>();
}

/// A content file's bytes; the path must stay inside the content folder.
std::vector<std::uint8_t> ReadContent(const std::string& contentDir, const std::string& relative, const std::string& where)
{
    // A backslash is refused because Windows treats it as a separator, which the split on '/'
    // below would not see.
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string::npos ||
        relative.find('\0') != std::string::npos)
        Fail(where + " has the file '" + relative + "', which is not a relative path inside the content folder.");
    // The bound is <= so that a trailing slash is caught: for "a/" the second pass starts at 2,
    // which is the size, and finds an empty segment. "a//b" fails in the same way, and "a/../b"
    // fails at its second segment.
    for (std::size_t start = 0; start <= relative.size();) {
        const std::size_t slash = std::min(relative.find('/', start), relative.size());
        const std::string segment = relative.substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            Fail(where + " has the file '" + relative + "', which is not a relative path inside the content folder.");
        start = slash + 1;
    }
    return Corvel::File::ReadAllBytes(contentDir + "/" + relative);
}

// Gives the type for an asset whose description names none. The test is on the ending and is
// case-sensitive: "hero.template.json" is a GameObject, while "hero.json" and "HIT.WAV" fall
// through to TextAsset.
std::string TypeOfFile(const std::string& file, bool raw)
{
    if (raw)
        return "RawFile";
    if (file.ends_with(".scene.json"))
        return "Scene";
    if (file.ends_with(".template.json"))
        return "GameObject";
    if (file.ends_with(".asset.json"))
        return "DataAsset";
    if (file.ends_with(".wav") || file.ends_with(".ogg"))
        return "AudioClip";
    return "TextAsset";
}

BundleKind KindOf(const std::string& text, const std::string& where)
{
    if (text == "plain")
        return BundleKind::Plain;
    if (text == "offset")
        return BundleKind::Offset;
    if (text == "scrambled")
        return BundleKind::Scrambled;
    Fail(where + " has the kind '" + text + "'; a bundle is \"plain\", \"offset\" or \"scrambled\".");
}

/// The file as stored for its kind.
std::vector<std::uint8_t> Store(std::vector<std::uint8_t> bundle, BundleKind kind, std::uint8_t scrambleKey)
{
    // The bundle is placed after FileOffset zero bytes, so the stored file is longer than the
    // bundle by that amount.
    if (kind == BundleKind::Offset) {
        std::vector<std::uint8_t> file(QEL::GameDecryptionServices::FileOffset, 0);
        file.insert(file.end(), bundle.begin(), bundle.end());
        return file;
    }
    // XOR keeps the length and undoes itself: with key 0x5A the byte 0x41 is stored as 0x1B, and a
    // second XOR gives 0x41 back.
    if (kind == BundleKind::Scrambled)
        for (std::uint8_t& b : bundle)
            b ^= scrambleKey;
    return bundle;
}

void Write(const std::string& dir, const std::string& name, std::span<const std::uint8_t> bytes)
{
    Corvel::Directory::CreateDirectory(dir);
    Corvel::File::WriteAllBytes(dir + "/" + name, bytes);
}

void WriteText(const std::string& dir, const std::string& name, const std::string& text)
{
    Corvel::Directory::CreateDirectory(dir);
    Corvel::File::WriteAllText(dir + "/" + name, text);
}

// An asset whose DependBundles is still empty: the addresses are kept as text until
// bundleOfAddress is complete.
struct PendingAsset
{
    Corvel::PackageAssetRecord Record;
    std::vector<std::string> DependAddresses;
};

} // namespace

BuildResult Build(const BuildOptions& options)
{
    // XOR with 0 would leave scrambled bundles as they are. The key is checked even when no bundle
    // is scrambled.
    if (options.ScrambleKey == 0)
        Fail("The scramble key must not be 0.");
    Json description;
    // The JSON library's exceptions do not derive from Corvel::Exception, the type Build promises,
    // so they are converted here; anything the file read throws passes through unchanged.
    try {
        description = Json::parse(Corvel::File::ReadAllText(options.DescriptionPath));
    } catch (const Json::exception& e) {
        Fail("The description '" + options.DescriptionPath + "' is not JSON: " + e.what());
    }
    if (!description.is_object())
        Fail("The description is not a JSON object.");

    BuildResult result;
    Corvel::PackageManifest& manifest = result.Manifest;
    manifest.PackageName = Str(description, "packageName", "The description");
    manifest.PackageVersion = Str(description, "packageVersion", "The description");
    if (!Corvel::PackageManifest::IsValidName(manifest.PackageName) ||
        !Corvel::PackageManifest::IsValidName(manifest.PackageVersion))
        Fail("The package name and version are 1 to 64 of A-Z a-z 0-9 . _ -.");
    const auto bundles = description.find("bundles");
    if (bundles == description.end() || !bundles->is_array() || bundles->empty())
        Fail("The description has no \"bundles\" array.");

    std::vector<PendingAsset> pending;
    // Covers the whole package, so an address can be used only once across all bundles. Sub-assets
    // are not entered, so listing one does not make it a target for dependencies.
    std::map<std::string, std::string> bundleOfAddress;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files; // file name, stored bytes
    std::set<std::string> buildin;
    for (const Json& b : *bundles) {
        if (!b.is_object())
            Fail("A bundle of the description is not an object.");
        Corvel::PackageBundleRecord record;
        record.BundleName = Str(b, "name", "A bundle");
        const std::string where = "Bundle '" + record.BundleName + "'";
        if (!Corvel::PackageManifest::IsValidName(record.BundleName))
            Fail(where + ": a bundle name is 1 to 64 of A-Z a-z 0-9 . _ -.");
        if (manifest.FindBundle(record.BundleName))
            Fail(where + " is described twice.");
        record.Kind = KindOf(Str(b, "kind", where, "plain", false), where);
        record.IsRawFile = Flag(b, "raw", where);
        const auto assets = b.find("assets");
        if (assets == b.end() || !assets->is_array() || assets->empty())
            Fail(where + " has no \"assets\" array.");
        // A raw bundle is the content file's own bytes with no BundleWriter container, so nothing
        // in it could separate two assets.
        if (record.IsRawFile && assets->size() != 1)
            Fail(where + " is raw and so holds exactly one asset.");

        Corvel::BundleWriter writer;
        std::vector<std::uint8_t> rawBytes;
        for (const Json& a : *assets) {
            if (!a.is_object())
                Fail(where + " has an asset that is not an object.");
            const std::string file = Str(a, "file", where + " asset");
            const std::string awhere = "Asset '" + file + "'";
            PendingAsset p;
            p.Record.Address = Str(a, "address", awhere, file, false);
            p.Record.AssetPath = Str(a, "path", awhere, file, false);
            p.Record.AssetType = Str(a, "type", awhere, TypeOfFile(file, record.IsRawFile), false);
            p.Record.AssetTags = StrList(a, "tags", awhere);
            p.Record.BundleName = record.BundleName;
            p.DependAddresses = StrList(a, "dependencies", awhere);
            if (!bundleOfAddress.emplace(p.Record.Address, record.BundleName).second)
                Fail("The address '" + p.Record.Address + "' is used twice.");
            std::vector<std::uint8_t> bytes = ReadContent(options.ContentDir, file, awhere);
            if (record.IsRawFile) {
                if (a.contains("subAssets"))
                    Fail(awhere + " is a raw file and has no sub-assets.");
                rawBytes = std::move(bytes);
            } else {
                Corvel::BundleWriter::Asset asset{p.Record.Address, p.Record.AssetPath, p.Record.AssetType,
                                                  p.Record.AssetTags, std::move(bytes), {}};
                if (const auto subs = a.find("subAssets"); subs != a.end()) {
                    if (!subs->is_array())
                        Fail(awhere + " \"subAssets\" is not an array.");
                    for (const Json& s : *subs) {
                        if (!s.is_object())
                            Fail(awhere + " has a sub-asset that is not an object.");
                        const std::string subFile = Str(s, "file", awhere + " sub-asset");
                        asset.SubAssets.push_back({Str(s, "name", awhere + " sub-asset"),
                                                   Str(s, "type", awhere + " sub-asset", TypeOfFile(subFile, false), false),
                                                   ReadContent(options.ContentDir, subFile, awhere)});
                    }
                }
                writer.Add(std::move(asset));
            }
            pending.push_back(std::move(p));
        }

        std::vector<std::uint8_t> bundleBytes;
        try {
            bundleBytes = record.IsRawFile ? std::move(rawBytes) : writer.Write();
        } catch (const Corvel::ArgumentException& e) {
            Fail(where + ": " + e.Message());
        }
        // Hash, size and CRC are taken after Store, so they describe the file as it lies on disk,
        // with its offset or scrambling, and not the bundle inside.
        std::vector<std::uint8_t> stored = Store(std::move(bundleBytes), record.Kind, options.ScrambleKey);
        Corvel::Sha256 sha;
        sha.Update(stored);
        record.FileHash = Corvel::Sha256::ToHex(sha.Final());
        // The 16 hex digits are the first 8 bytes of the hash. Bundle "ui" with a hash starting
        // 0123456789abcdef becomes "ui_0123456789abcdef.bundle", so changed content gets a new
        // file name instead of replacing the earlier file.
        record.FileName = record.BundleName + "_" + record.FileHash.substr(0, 16) + ".bundle";
        record.FileSize = static_cast<std::int64_t>(stored.size());
        record.FileCRC = static_cast<std::uint32_t>(QEL::Utility::Verifier::GetCrc32(stored));
        if (Flag(b, "buildin", where))
            buildin.insert(record.FileName);
        files.emplace_back(record.FileName, std::move(stored));
        manifest.Bundles.push_back(std::move(record));
    }

    // Turns addresses into bundle names, leaving out the asset's own bundle and repeats, in order
    // of first mention. An asset in "ui" whose addresses lie in "ui", "fonts" and "fonts" gets
    // just "fonts". Only direct dependencies are recorded; those of the assets it depends on are
    // not followed.
    for (PendingAsset& p : pending) {
        for (const std::string& address : p.DependAddresses) {
            const auto it = bundleOfAddress.find(address);
            if (it == bundleOfAddress.end())
                Fail("Asset '" + p.Record.Address + "' depends on the unknown address '" + address + "'.");
            const std::string& bundle = it->second;
            if (bundle != p.Record.BundleName &&
                std::find(p.Record.DependBundles.begin(), p.Record.DependBundles.end(), bundle) ==
                    p.Record.DependBundles.end())
                p.Record.DependBundles.push_back(bundle);
        }
        manifest.Assets.push_back(std::move(p.Record));
    }

    const std::string manifestText = manifest.ToJson(); // checks the whole manifest as a reader would
    // A view into manifestText, not a copy: the text must stay unchanged until it is signed and
    // written, since the signature holds for exactly these bytes.
    const std::span<const std::uint8_t> manifestBytes(reinterpret_cast<const std::uint8_t*>(manifestText.data()),
                                                      manifestText.size());
    const std::string signatureText =
        Corvel::PackageSignature::ToText(Corvel::PackageSignature::Sign(manifestBytes, options.PrivateKey));
    const std::string manifestName =
        Corvel::PackageManifest::ManifestFileName(manifest.PackageName, manifest.PackageVersion);
    const std::string signatureName =
        Corvel::PackageManifest::SignatureFileName(manifest.PackageName, manifest.PackageVersion);
    const std::string versionName = Corvel::PackageVersionFile::FileName(manifest.PackageName);
    const std::string versionText = Corvel::PackageVersionFile::ToText(manifest.PackageVersion);

    std::vector<std::string> dirs = {options.OutputDir};
    if (!options.BuildinOutputDir.empty())
        dirs.push_back(options.BuildinOutputDir);
    for (const std::string& dir : dirs) {
        // The built-in folder gets only the bundles flagged "buildin", yet its manifest is the
        // full one, so it also lists bundles whose files are not in that folder.
        const bool all = dir == options.OutputDir;
        for (const auto& [name, bytes] : files)
            if (all || buildin.contains(name))
                Write(dir, name, bytes);
        WriteText(dir, manifestName, manifestText);
        WriteText(dir, signatureName, signatureText);
        WriteText(dir, versionName, versionText); // last: a reader that sees it finds the rest
    }
    // Walks files rather than the set so that the list follows the description's bundle order, not
    // the sorted order of names.
    for (const auto& [name, bytes] : files)
        if (buildin.contains(name))
            result.BuildinFiles.push_back(name);
    // Does not depend on BuildinOutputDir: the list is written even when that is empty or no
    // bundle is built in. For "out/data/list.json" the folder "out/data" is created first; a bare
    // file name needs no folder.
    if (!options.BuildinListPath.empty()) {
        const std::string& path = options.BuildinListPath;
        const std::size_t slash = path.find_last_of('/');
        if (slash != std::string::npos)
            Corvel::Directory::CreateDirectory(path.substr(0, slash));
        Corvel::File::WriteAllText(path, Corvel::BuildinFileList::ToJson(result.BuildinFiles));
    }
    return result;
}

} // namespace QelPack
