/*
 * Turns manifest text into records, checks them, writes them back and looks them up. Parse reads
 * the JSON field by field through small helpers that check type and range, then hands the filled
 * object to Validate, which checks names, uniqueness and the links between assets and bundles.
 * ToJson runs the same Validate before it writes, so both directions share those rules. LoadSigned
 * verifies the raw bytes before parsing, and LoadUnsigned goes straight to Parse. The lookups scan
 * the lists and return pointers into them, so those pointers last only as long as the lists stay
 * unchanged.
 */
#include "Engine/Packages/PackageManifest.h"

#include "Engine/Packages/PackageCache.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Hex.h"

namespace Corvel {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Adds the common prefix and the final full stop, so callers pass a bare clause. Because it never
// returns, KindOf can end with a call to it and callers can use a value right after their check.
[[noreturn]] void Invalid(const std::string& fault)
{
    throw FormatException("Manifest is invalid: " + fault + ".");
}

const Json& Member(const Json& object, const char* key, const std::string& where)
{
    // Uses find because operator[] on a const Json requires the key to exist. The returned
    // reference points into the parsed document and must not outlive it.
    const auto it = object.find(key);
    if (it == object.end())
        Invalid(where + " has no \"" + key + "\"");
    return *it;
}

std::string String(const Json& object, const char* key, const std::string& where)
{
    const Json& value = Member(object, key, where);
    if (!value.is_string())
        Invalid(where + " \"" + key + "\" is not a string");
    return value.get<std::string>();
}

std::vector<std::string> Strings(const Json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    // A missing key means an empty list, which makes "tags" and "dependencies" optional. A key
    // that is present with null is still rejected, since null is not an array.
    if (it == object.end())
        return {};
    if (!it->is_array())
        Invalid(where + " \"" + key + "\" is not an array");
    std::vector<std::string> out;
    out.reserve(it->size());
    for (const Json& item : *it) {
        if (!item.is_string())
            Invalid(where + " \"" + key + "\" holds a value that is not a string");
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::uint64_t Unsigned(const Json& object, const char* key, const std::string& where, std::uint64_t max)
{
    const Json& value = Member(object, key, where);
    // The library stores a parsed negative integer as signed, so only that case is read as int64.
    // Without the check, -1 would wrap to 18446744073709551615 in the conversion below. A value
    // such as 3.0 is a floating-point number and fails the first test.
    if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0))
        Invalid(where + " \"" + key + "\" is not a whole number of 0 or more");
    const std::uint64_t v = value.get<std::uint64_t>();
    // The limit is inclusive and lets the caller narrow the result without loss: for "crc32",
    // 4294967295 passes and 4294967296 is refused instead of becoming 0.
    if (v > max)
        Invalid(where + " \"" + key + "\" is too large");
    return v;
}

BundleKind KindOf(const std::string& text, const std::string& where)
{
    // Compares with KindName so that reading and writing share one spelling. A new kind has to be
    // added to this list as well as to that switch, or its manifests will not read back.
    for (BundleKind kind : {BundleKind::Plain, BundleKind::Offset, BundleKind::Scrambled, BundleKind::Memory})
        if (text == PackageManifest::KindName(kind))
            return kind;
    Invalid(where + " has the unknown kind '" + text + "'");
}

bool IsLowerHex(std::string_view text) noexcept
{
    // Empty text passes, so the caller checks the length separately.
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

bool PackageAssetRecord::HasTag(std::string_view tag) const noexcept
{
    return std::find(AssetTags.begin(), AssetTags.end(), tag) != AssetTags.end();
}

const char* PackageManifest::KindName(BundleKind kind) noexcept
{
    switch (kind) {
    case BundleKind::Plain: return "plain";
    case BundleKind::Offset: return "offset";
    case BundleKind::Scrambled: return "scrambled";
    case BundleKind::Memory: return "memory";
    }
    return "?";
}

bool PackageManifest::IsPlainFileName(std::string_view name) noexcept
{
    // The search refuses ".." anywhere, so "a..b" fails as well as ".." itself, while a single
    // leading dot is accepted.
    if (name.empty() || name.size() > 255 || name == "." || name.find("..") != std::string_view::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes of 0x80 and above are negative and would count as control
        // characters below 0x20; the cast lets UTF-8 names through.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F;
    }) && !name.ends_with(PackageCache::TempSuffix);
}

bool PackageManifest::IsValidName(std::string_view text) noexcept
{
    // Only the exact names "." and ".." are refused. "1..2" passes here, unlike in
    // IsPlainFileName, because the allowed characters include no path separator.
    if (text.empty() || text.size() > 64 || text == "." || text == "..")
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::string PackageManifest::ManifestFileName(const std::string& packageName, const std::string& version)
{
    // The parts are joined unchecked. With both at the 64-character limit of IsValidName the
    // result has 64 + 1 + 64 + 14 = 143 characters, and 147 with the signature suffix, within the
    // 255 of IsPlainFileName.
    return packageName + "_" + version + ".manifest.json";
}

std::string PackageManifest::SignatureFileName(const std::string& packageName, const std::string& version)
{
    return ManifestFileName(packageName, version) + ".sig";
}

PackageManifest PackageManifest::Parse(std::string_view text)
{
    Json root;
    // Rethrows the library's parse error as FormatException, so malformed text is reported like
    // any other manifest fault.
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        Invalid(std::string("it is not JSON (") + e.what() + ")");
    }
    if (!root.is_object())
        Invalid("the document is not a JSON object");
    // Checked before the other fields, so a manifest of another format is reported by its version
    // and not by whichever field happens to differ.
    const std::uint64_t format = Unsigned(root, "formatVersion", "the document", 0xFFFF);
    if (format != FormatVersion)
        Invalid("format version " + std::to_string(format) + " is not " + std::to_string(FormatVersion));

    PackageManifest m;
    m.PackageName = String(root, "packageName", "the document");
    m.PackageVersion = String(root, "packageVersion", "the document");

    // Both keys must be present, but either array may be empty.
    const Json& assets = Member(root, "assets", "the document");
    const Json& bundles = Member(root, "bundles", "the document");
    if (!assets.is_array() || !bundles.is_array())
        Invalid("\"assets\" and \"bundles\" must be arrays");
    m.Bundles.reserve(bundles.size());
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        const Json& b = bundles[i];
        // Faults found here name the record by its zero-based index, since its own name may be
        // missing or of the wrong type; Validate can use the names.
        const std::string where = "bundle " + std::to_string(i);
        if (!b.is_object())
            Invalid(where + " is not an object");
        PackageBundleRecord r;
        r.BundleName = String(b, "name", where);
        r.FileName = String(b, "fileName", where);
        // The INT64_MAX limit keeps the cast from producing a negative size.
        r.FileSize = static_cast<std::int64_t>(Unsigned(b, "size", where, INT64_MAX));
        r.FileCRC = static_cast<std::uint32_t>(Unsigned(b, "crc32", where, 0xFFFFFFFFu));
        r.FileHash = String(b, "sha256", where);
        r.Kind = KindOf(String(b, "kind", where), where);
        // An absent "raw" leaves the default of false.
        if (const auto raw = b.find("raw"); raw != b.end()) {
            if (!raw->is_boolean())
                Invalid(where + " \"raw\" is not true or false");
            r.IsRawFile = raw->get<bool>();
        }
        m.Bundles.push_back(std::move(r));
    }
    m.Assets.reserve(assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const Json& a = assets[i];
        const std::string where = "asset " + std::to_string(i);
        if (!a.is_object())
            Invalid(where + " is not an object");
        PackageAssetRecord r;
        r.Address = String(a, "address", where);
        r.AssetPath = String(a, "path", where);
        r.AssetType = String(a, "type", where);
        r.AssetTags = Strings(a, "tags", where);
        r.BundleName = String(a, "bundle", where);
        r.DependBundles = Strings(a, "dependencies", where);
        m.Assets.push_back(std::move(r));
    }
    // Runs last because an asset may name any bundle in the list, so links can be checked only
    // once both lists are complete.
    m.Validate();
    return m;
}

void PackageManifest::Validate() const
{
    if (!IsValidName(PackageName))
        Invalid("the package name '" + PackageName + "' is not 1 to 64 of A-Z a-z 0-9 . _ -");
    if (!IsValidName(PackageVersion))
        Invalid("the package version '" + PackageVersion + "' is not 1 to 64 of A-Z a-z 0-9 . _ -");

    // The keys are views of the records' own strings and the values point at the records. This
    // holds because Validate changes neither list while the containers live.
    std::map<std::string_view, const PackageBundleRecord*> bundleNames;
    std::set<std::string_view> fileNames;
    for (const PackageBundleRecord& b : Bundles) {
        const std::string where = "bundle '" + b.BundleName + "'";
        // The insertion doubles as the duplicate test: emplace reports false when the name is
        // already there.
        if (b.BundleName.empty() || !bundleNames.emplace(b.BundleName, &b).second)
            Invalid("a bundle name is empty or repeated ('" + b.BundleName + "')");
        if (!IsPlainFileName(b.FileName))
            Invalid(where + " has the file name '" + b.FileName + "', which is not a plain file name");
        // Two bundles with one file name would claim the same file in a folder.
        if (!fileNames.insert(b.FileName).second)
            Invalid(where + " repeats the file name '" + b.FileName + "'");
        // Parse already refuses negative sizes; this catches records filled in by code before
        // ToJson.
        if (b.FileSize < 0)
            Invalid(where + " has a negative size");
        // SHA-256 has 32 bytes, two digits each. Allowing lower case only leaves a single spelling
        // for each hash.
        if (b.FileHash.size() != 64 || !IsLowerHex(b.FileHash))
            Invalid(where + " \"sha256\" is not 64 lower-case hex digits");
    }

    // Addresses and paths are kept in separate sets, so one asset's address may equal another's
    // path; FindAsset settles that case in favour of the address.
    std::set<std::string_view> addresses;
    std::set<std::string_view> paths;
    // One counter for each bundle, at the same index as in Bundles.
    std::vector<int> rawUsers(Bundles.size(), 0);
    for (const PackageAssetRecord& a : Assets) {
        const std::string where = "asset '" + a.Address + "'";
        if (a.Address.empty() || !addresses.insert(a.Address).second)
            Invalid("an asset address is empty or repeated ('" + a.Address + "')");
        if (a.AssetPath.empty() || !paths.insert(a.AssetPath).second)
            Invalid(where + " has an empty or repeated path ('" + a.AssetPath + "')");
        if (a.AssetType.empty())
            Invalid(where + " has no type");
        for (const std::string& tag : a.AssetTags)
            if (tag.empty())
                Invalid(where + " has an empty tag");
        const auto ownIt = bundleNames.find(a.BundleName);
        const PackageBundleRecord* own = ownIt == bundleNames.end() ? nullptr : ownIt->second;
        if (!own)
            Invalid(where + " names the unknown bundle '" + a.BundleName + "'");
        // The pointer difference is the bundle's index, so the third bundle uses counter 2. The
        // first asset raises it to 1 and passes, a second raises it to 2 and fails. Bundles that
        // are not raw are never counted.
        if (own->IsRawFile && ++rawUsers[static_cast<std::size_t>(own - Bundles.data())] > 1)
            Invalid("the raw bundle '" + own->BundleName + "' holds more than one asset");
        for (const std::string& dependency : a.DependBundles) {
            const auto dIt = bundleNames.find(dependency);
            const PackageBundleRecord* d = dIt == bundleNames.end() ? nullptr : dIt->second;
            if (!d)
                Invalid(where + " depends on the unknown bundle '" + dependency + "'");
            // Comparing pointers is enough, since each name maps to exactly one record.
            if (d == own)
                Invalid(where + " lists its own bundle as a dependency");
            if (d->IsRawFile)
                Invalid(where + " depends on the raw bundle '" + dependency + "'");
        }
    }
}

PackageManifest PackageManifest::LoadSigned(std::span<const std::uint8_t> manifestBytes, std::string_view signatureText,
                                            const PackageSignature::Key& publicKey)
{
    // The signature covers the bytes exactly as received, so they are verified before parsing;
    // even a change of white space would make it fail. The same bytes are then parsed.
    const PackageSignature::Signature signature = PackageSignature::ParseSignature(signatureText, "manifest signature");
    if (!PackageSignature::Verify(manifestBytes, signature, publicKey))
        throw Exception("The manifest signature does not verify with the package's public key.");
    return LoadUnsigned(manifestBytes);
}

PackageManifest PackageManifest::LoadUnsigned(std::span<const std::uint8_t> manifestBytes)
{
    // The view copies nothing. The bytes need to live only for this call, as the records hold
    // their own strings.
    return Parse(std::string_view(reinterpret_cast<const char*>(manifestBytes.data()), manifestBytes.size()));
}

std::string PackageManifest::ToJson() const
{
    // Checked before any text is built, so an invalid manifest throws instead of giving partial
    // output.
    Validate();
    // The ordered type keeps keys in insertion order, where plain Json would sort them by name.
    // The order of the assignments below is therefore the order in the text.
    OrderedJson root = OrderedJson::object();
    root["formatVersion"] = FormatVersion;
    root["packageName"] = PackageName;
    root["packageVersion"] = PackageVersion;
    OrderedJson assets = OrderedJson::array();
    for (const PackageAssetRecord& a : Assets) {
        OrderedJson j = OrderedJson::object();
        j["address"] = a.Address;
        j["path"] = a.AssetPath;
        j["type"] = a.AssetType;
        j["tags"] = a.AssetTags;
        j["bundle"] = a.BundleName;
        j["dependencies"] = a.DependBundles;
        assets.push_back(std::move(j));
    }
    OrderedJson bundles = OrderedJson::array();
    for (const PackageBundleRecord& b : Bundles) {
        OrderedJson j = OrderedJson::object();
        j["name"] = b.BundleName;
        j["fileName"] = b.FileName;
        j["size"] = b.FileSize;
        j["crc32"] = b.FileCRC;
        j["sha256"] = b.FileHash;
        j["kind"] = KindName(b.Kind);
        j["raw"] = b.IsRawFile;
        bundles.push_back(std::move(j));
    }
    root["assets"] = std::move(assets);
    root["bundles"] = std::move(bundles);
    return root.dump(2) + "\n";
}

const PackageBundleRecord* PackageManifest::FindBundle(std::string_view bundleName) const noexcept
{
    for (const PackageBundleRecord& b : Bundles)
        if (b.BundleName == bundleName)
            return &b;
    return nullptr;
}

const PackageAssetRecord* PackageManifest::FindAsset(std::string_view location) const noexcept
{
    // Two full passes let an address win over a path wherever each stands. If asset 0 has the path
    // "ui/a" and asset 1 the address "ui/a", looking up "ui/a" returns asset 1.
    for (const PackageAssetRecord& a : Assets)
        if (a.Address == location)
            return &a;
    for (const PackageAssetRecord& a : Assets)
        if (a.AssetPath == location)
            return &a;
    return nullptr;
}

std::vector<const PackageAssetRecord*> PackageManifest::FindAssetsByTags(std::span<const std::string> tags) const
{
    std::vector<const PackageAssetRecord*> out;
    // Looping over assets on the outside adds an asset once even when several tags match. An empty
    // tag list matches nothing.
    for (const PackageAssetRecord& a : Assets)
        if (std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return a.HasTag(t); }))
            out.push_back(&a);
    return out;
}

} // namespace Corvel
