/*
 * Tests the texts a package is described by: the manifest, its signature, the version file and the
 * list of built-in files. The manifest tests start from one valid sample, write it as JSON, change
 * a single thing, and compare the parser's message with the expected one. The signature test works
 * on raw bytes and shows that a good signature does not replace the checks on the content. The
 * expected messages are written out in full in the tables, so changing the wording in the parsers
 * means changing it here as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/BuildinFileList.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageSignature.h"
#include "Engine/Packages/PackageVersionFile.h"

using namespace Corvel;
using Json = nlohmann::json;

namespace {

// Has the form of a hash, 64 lower-case hex digits, but belongs to no file. Parsing checks only
// the form.
const std::string kHash(64, 'a');

// The valid manifest the other tests damage by index, so the order of bundles and assets matters.
// "readme" is the raw bundle and holds a single asset; "Sample" is the asset with a dependency.
// Some damage cases rely on exactly these relations.
PackageManifest Sample()
{
    PackageManifest m;
    m.PackageName = "DefaultPackage";
    m.PackageVersion = "1.0.0";
    m.Bundles = {{"texts", "texts_1.bundle", 120, 0xDEADBEEF, kHash, BundleKind::Plain, false},
                 {"scenes", "scenes_2.bundle", 300, 7, kHash, BundleKind::Scrambled, false},
                 {"readme", "readme_3.bundle", 40, 0, kHash, BundleKind::Offset, true}};
    m.Assets = {{"Title", "Texts/Title.txt", "TextAsset", {"ui", "texts"}, "texts", {}},
                {"Sample", "Scenes/Sample.scene.json", "Scene", {"scenes"}, "scenes", {"texts"}},
                {"Readme", "Raw/readme.txt", "RawFile", {}, "readme", {}}};
    return m;
}

// Returns the parser's message, or "(accepted)" when nothing was thrown, which can match no
// expected fault. Only FormatException is caught; an exception of another type escapes and fails
// the test.
std::string Refusal(const std::string& text)
{
    try {
        (void)PackageManifest::Parse(text);
    } catch (const FormatException& e) {
        return e.what();
    }
    return "(accepted)";
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

} // namespace

TEST(PackageManifestTests, RoundTripsAndAnswersQueries)
{
    const std::string text = Sample().ToJson();
    const PackageManifest m = PackageManifest::Parse(text);
    // Writing the parsed manifest again must give the same text character for character, so a
    // field lost or changed on the way would show.
    EXPECT_EQ(m.ToJson(), text);
    EXPECT_EQ(m.PackageName, "DefaultPackage");
    ASSERT_EQ(m.Bundles.size(), 3u);
    EXPECT_EQ(m.Bundles[0].FileCRC, 0xDEADBEEFu);
    EXPECT_EQ(m.Bundles[1].Kind, BundleKind::Scrambled);
    EXPECT_TRUE(m.Bundles[2].IsRawFile);
    EXPECT_EQ(m.FindAsset("Sample")->DependBundles, std::vector<std::string>{"texts"});
    // Compares pointers: both lookups must give the same element of the manifest. The next check
    // shows that addresses are matched with their case.
    EXPECT_EQ(m.FindAsset("Texts/Title.txt"), m.FindAsset("Title")); // by path as well
    EXPECT_EQ(m.FindAsset("title"), nullptr);
    EXPECT_EQ(m.FindBundle("readme")->FileName, "readme_3.bundle");
    const std::vector<std::string> tags = {"texts", "scenes"};
    const auto tagged = m.FindAssetsByTags(tags);
    // One matching tag is enough. Title has "ui" and "texts" and is found through the second;
    // Readme has no tags and is left out.
    ASSERT_EQ(tagged.size(), 2u);
    EXPECT_EQ(tagged[0]->Address, "Title");
    EXPECT_EQ(tagged[1]->Address, "Sample");
}

TEST(PackageManifestTests, OnlyPlainBundleFileNamesAreAccepted)
{
    struct Case
    {
        std::string Name;
        bool Plain;
    };
    // The name with a zero byte is built with an explicit length of 3, as a plain literal would
    // end at "a". The 256 letters are fine one by one, so that name is refused for its length.
    const Case cases[] = {
        {"texts.bundle", true}, {"a_b-1.2.bundle", true}, {"资源.bundle", true}, {"..bundle", false},
        {"../x", false},        {"..", false},            {".", false},          {"", false},
        {"a/b", false},         {"/etc/passwd", false},   {"a\\b", false},       {"..\\x", false},
        {"C:x", false},         {"C:\\x", false},         {"a\nb", false},       {std::string("a\0b", 3), false},
        {std::string(256, 'a'), false}, {"x.bundle.~part", false}, // the ending of temporary downloads
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackageManifest::IsPlainFileName(c.Name), c.Plain) << c.Name;
        PackageManifest m = Sample();
        m.Bundles[0].FileName = c.Name;
        if (c.Plain) {
            EXPECT_NO_THROW((void)PackageManifest::Parse(m.ToJson())) << c.Name;
            continue;
        }
        EXPECT_THROW((void)m.ToJson(), FormatException) << c.Name; // the tool cannot write one either
        // Since ToJson refuses a bad name, the bad document is made by editing the JSON of a good
        // one. This way the parser's own check is tested apart from the writer's.
        Json j = Json::parse(Sample().ToJson());
        j["bundles"][0]["fileName"] = c.Name;
        // rfind with position 0 asks whether the message starts with this text. The end is left
        // out because it contains the name, which may hold control characters.
        EXPECT_EQ(Refusal(j.dump()).rfind("Manifest is invalid: bundle 'texts' has the file name '", 0), 0u)
            << c.Name;
    }
}

TEST(PackageManifestTests, RefusesMalformedDocuments)
{
    struct Case
    {
        const char* Name;
        // Changes a fresh copy of the sample's JSON in place. The case then expects exactly the
        // message in Fault.
        std::function<void(Json&)> Damage;
        const char* Fault;
    };
    // The values sit close to the limits. 4294967296 is 2^32, one more than a 32-bit checksum can
    // hold, and the hash of 64 capital letters is wrong only in its case. Title is moved into
    // "readme" because that raw bundle already has its one asset.
    const Case cases[] = {
        {"format version", [](Json& j) { j["formatVersion"] = 2; }, "format version 2 is not 1"},
        {"no assets", [](Json& j) { j.erase("assets"); }, "the document has no \"assets\""},
        {"package name", [](Json& j) { j["packageName"] = "../pkg"; },
         "the package name '../pkg' is not 1 to 64 of A-Z a-z 0-9 . _ -"},
        {"version", [](Json& j) { j["packageVersion"] = "1 0"; },
         "the package version '1 0' is not 1 to 64 of A-Z a-z 0-9 . _ -"},
        {"unknown bundle", [](Json& j) { j["assets"][0]["bundle"] = "nope"; },
         "asset 'Title' names the unknown bundle 'nope'"},
        {"unknown dependency", [](Json& j) { j["assets"][1]["dependencies"] = {"nope"}; },
         "asset 'Sample' depends on the unknown bundle 'nope'"},
        {"raw dependency", [](Json& j) { j["assets"][1]["dependencies"] = {"readme"}; },
         "asset 'Sample' depends on the raw bundle 'readme'"},
        {"duplicate address", [](Json& j) { j["assets"][1]["address"] = "Title"; },
         "an asset address is empty or repeated ('Title')"},
        {"duplicate file", [](Json& j) { j["bundles"][1]["fileName"] = "texts_1.bundle"; },
         "bundle 'scenes' repeats the file name 'texts_1.bundle'"},
        {"second asset in raw bundle", [](Json& j) { j["assets"][0]["bundle"] = "readme"; },
         "the raw bundle 'readme' holds more than one asset"},
        {"negative size", [](Json& j) { j["bundles"][0]["size"] = -1; },
         "bundle 0 \"size\" is not a whole number of 0 or more"},
        {"fractional size", [](Json& j) { j["bundles"][0]["size"] = 1.5; },
         "bundle 0 \"size\" is not a whole number of 0 or more"},
        {"crc too large", [](Json& j) { j["bundles"][0]["crc32"] = 4294967296ull; }, "bundle 0 \"crc32\" is too large"},
        {"hash", [](Json& j) { j["bundles"][0]["sha256"] = std::string(64, 'A'); },
         "bundle 'texts' \"sha256\" is not 64 lower-case hex digits"},
        {"kind", [](Json& j) { j["bundles"][0]["kind"] = "zip"; }, "bundle 0 has the unknown kind 'zip'"},
        {"raw flag", [](Json& j) { j["bundles"][0]["raw"] = 1; }, "bundle 0 \"raw\" is not true or false"},
        {"tag", [](Json& j) { j["assets"][0]["tags"] = {"ui", 3}; },
         "asset 0 \"tags\" holds a value that is not a string"},
    };
    for (const Case& c : cases) {
        Json j = Json::parse(Sample().ToJson());
        c.Damage(j);
        EXPECT_EQ(Refusal(j.dump()), std::string("Manifest is invalid: ") + c.Fault + ".") << c.Name;
    }
    EXPECT_EQ(Refusal("[1]"), "Manifest is invalid: the document is not a JSON object.");
    // The text in the brackets comes from the JSON library, so only the start of the message is
    // compared.
    EXPECT_EQ(Refusal("{\"formatVersion\": 1,").rfind("Manifest is invalid: it is not JSON (", 0), 0u);
}

TEST(PackageManifestTests, IsTakenOnlyWithASignatureOfItsExactBytes)
{
    const PackageSignature::KeyPair key = PackageSignature::GenerateKeyPair();
    const PackageSignature::KeyPair other = PackageSignature::GenerateKeyPair();
    const std::vector<std::uint8_t> bytes = Bytes(Sample().ToJson());
    const std::string signature = PackageSignature::ToText(PackageSignature::Sign(bytes, key.PrivateKey));
    EXPECT_EQ(PackageManifest::LoadSigned(bytes, signature, key.PublicKey).PackageVersion, "1.0.0");
    EXPECT_EQ(PackageSignature::PublicKeyOf(key.PrivateKey), key.PublicKey);

    const std::string refused = "The manifest signature does not verify with the package's public key.";
    // Turns each outcome into text. FormatException is caught first and gets the prefix "format:
    // ", which separates input of the wrong form from a signature that does not match; other
    // engine exceptions keep their bare message.
    auto refusal = [&](const std::vector<std::uint8_t>& manifest, const std::string& sig, const PackageSignature::Key& pub) {
        try {
            (void)PackageManifest::LoadSigned(manifest, sig, pub);
        } catch (const FormatException& e) {
            return std::string("format: ") + e.what();
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string("(accepted)");
    };
    EXPECT_EQ(refusal(bytes, signature, other.PublicKey), refused);
    std::vector<std::uint8_t> tampered = bytes;
    // Flips one bit in the middle of the manifest. The signature is checked before the content, so
    // the message is about the signature whatever the changed byte has done to the JSON.
    tampered[tampered.size() / 2] ^= 0x01;
    EXPECT_EQ(refusal(tampered, signature, key.PublicKey), refused);
    std::vector<std::uint8_t> appended = bytes;
    appended.push_back(' '); // still the same JSON, but not the signed bytes
    EXPECT_EQ(refusal(appended, signature, key.PublicKey), refused);
    // A manifest naming "../x" that is correctly signed is still refused.
    Json evil = Json::parse(Sample().ToJson());
    evil["bundles"][0]["fileName"] = "../x";
    // Signed with the right key, so the signature check passes and the refusal can only come from
    // parsing the manifest.
    const std::vector<std::uint8_t> evilBytes = Bytes(evil.dump());
    EXPECT_EQ(refusal(evilBytes, PackageSignature::ToText(PackageSignature::Sign(evilBytes, key.PrivateKey)), key.PublicKey),
              "format: Manifest is invalid: bundle 'texts' has the file name '../x', which is not a plain file name.");
    EXPECT_EQ(refusal(bytes, "not hex", key.PublicKey), "format: The manifest signature is not 128 hex digits.");
    // 126 digits still make whole bytes, 63 of them, so the length itself has to be checked and
    // not just the digits.
    EXPECT_EQ(refusal(bytes, signature.substr(0, 126), key.PublicKey),
              "format: The manifest signature is not 128 hex digits.");
}

TEST(PackageManifestTests, VersionFileAndBuiltInList)
{
    EXPECT_EQ(PackageVersionFile::FileName("DefaultPackage"), "DefaultPackage.version");
    EXPECT_EQ(PackageVersionFile::Parse(PackageVersionFile::ToText("2024-01-02.3")), "2024-01-02.3");
    // One line end after the version is tolerated, here in its two-character form. The cases below
    // show that a second one, or more text after it, is refused.
    EXPECT_EQ(PackageVersionFile::Parse("1.0\r\n"), "1.0");
    for (const char* bad : {"", "\n", "1.0\n\n", "1 0", "../1", "1.0\nmore", ".."})
        EXPECT_THROW((void)PackageVersionFile::Parse(bad), FormatException) << bad;
    // Writing a bad version is the caller's mistake and throws ArgumentException, while reading
    // one from a file is bad data and throws FormatException.
    EXPECT_THROW((void)PackageVersionFile::ToText("a/b"), ArgumentException);

    // The names are out of order and two differ only in case, so the round trip shows that the
    // list is neither sorted nor merged.
    const std::vector<std::string> names = {"b.bundle", "a.bundle", "A.bundle"};
    EXPECT_EQ(BuildinFileList::Parse(BuildinFileList::ToJson(names)), names);
    // A missing "BuildinFiles" means an empty list. A missing "fields" is an error, as the second
    // case below shows.
    EXPECT_TRUE(BuildinFileList::Parse(R"({"class":"QEL.BuildinFileManifest","fields":{}})").empty());
    struct Case
    {
        const char* Text;
        const char* Fault;
    };
    const Case cases[] = {
        {R"({"class":"X","fields":{"BuildinFiles":[]}})", "\"class\" is not \"QEL.BuildinFileManifest\""},
        {R"({"class":"QEL.BuildinFileManifest"})", "\"fields\" is not an object"},
        {R"({"class":"QEL.BuildinFileManifest","fields":{"BuildinFiles":"a"}})", "\"BuildinFiles\" is not an array"},
        {R"({"class":"QEL.BuildinFileManifest","fields":{"BuildinFiles":[1]}})",
         "\"BuildinFiles\" holds a value that is not a string"},
        {R"({"class":"QEL.BuildinFileManifest","fields":{"BuildinFiles":["../a"]}})", "'../a' is not a plain file name"},
        {R"({"class":"QEL.BuildinFileManifest","fields":{"BuildinFiles":["a","a"]}})", "'a' is listed twice"},
    };
    for (const Case& c : cases) {
        try {
            (void)BuildinFileList::Parse(std::string_view(c.Text));
            // Reached only when Parse has thrown nothing. Without this line, a document accepted
            // by mistake would pass the test unnoticed.
            ADD_FAILURE() << "accepted " << c.Text;
        } catch (const FormatException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Built-in file list is invalid: ") + c.Fault + ".");
        }
    }
}
