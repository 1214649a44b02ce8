/*
 * Loads code modules from the sample package, registers others in-process, and checks the registry
 * they share. The helpers follow a client's path: the signed manifest leads from an address to a
 * bundle file and its SHA-256, and those bytes and digest go to the loader. The registry belongs
 * to the process and outlives a single test, so the samples are loaded once through LoadSamples,
 * which tests that need them call first. The failure tests compare snapshots taken before and
 * after a refused load or registration to show that nothing was left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"
#include "Engine/Modules/CodeModule.h"
#include "Engine/Packages/BundleFile.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageSignature.h"
#include "Engine/Packages/PackageVersionFile.h"
#include "Engine/Packages/Sha256.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Storage/File.h"
#include "Tests/Support/ConsoleCapture.h"

using namespace Corvel;

namespace {

// The package folder in the build tree, which stands in for the download server.
const std::string kServer = std::string(CORVEL_BINARY_DIR) + "/Content/CDN/Android";

/// The sample package the build made, read as a client reads it: the signed manifest first.
const PackageManifest& SampleManifest()
{
    // A function-local static: the manifest is read and its signature checked on first use, and
    // later calls return the same object.
    static const PackageManifest manifest = [] {
        // The steps depend on each other: the version file names the current version, the version
        // names the manifest and its signature, and the public key is needed to accept them.
        const PackageSignature::Key key =
            PackageSignature::ParseKey(File::ReadAllText(std::string(CORVEL_BINARY_DIR) + "/keys/package.pub"), "public key");
        const std::string version =
            PackageVersionFile::Parse(File::ReadAllText(kServer + "/" + PackageVersionFile::FileName("DefaultPackage")));
        return PackageManifest::LoadSigned(
            File::ReadAllBytes(kServer + "/" + PackageManifest::ManifestFileName("DefaultPackage", version)),
            File::ReadAllText(kServer + "/" + PackageManifest::SignatureFileName("DefaultPackage", version)), key);
    }();
    return manifest;
}

// Keeps the bytes together with the digest they must match, since the loader takes both.
struct ModuleImage
{
    std::vector<std::uint8_t> Bytes;
    std::string Sha256; // from the signed manifest
};

/// A code module's bytes from the sample package: a raw plain bundle, so the manifest's SHA-256 of the
/// file is the digest of the module's exact bytes.
ModuleImage SampleImage(const std::string& address)
{
    const PackageAssetRecord* asset = SampleManifest().FindAsset(address);
    EXPECT_NE(asset, nullptr) << address;
    const PackageBundleRecord* bundle = SampleManifest().FindBundle(asset->BundleName);
    EXPECT_TRUE(bundle->IsRawFile && bundle->Kind == BundleKind::Plain) << address;
    EXPECT_EQ(asset->AssetType, "TextAsset");
    return {File::ReadAllBytes(kServer + "/" + bundle->FileName), bundle->FileHash};
}

/// Loads the four samples once per process, completing in this order.
const std::vector<std::string>& LoadSamples()
{
    // Loading a name that is already registered throws, so the static initialiser makes sure
    // repeated calls from different tests load the modules only once.
    static const std::vector<std::string> order = [] {
        std::vector<std::string> names{"GameLogic", "Net", "GameBase", "GameProto"};
        for (const std::string& name : names) {
            // The package address carries a .dll suffix, while the module is registered under the
            // bare name.
            const ModuleImage image = SampleImage(name + ".dll");
            const CodeModule& module = CodeModule::LoadFromBytes(name, image.Bytes, image.Sha256);
            EXPECT_EQ(module.Name(), name);
            EXPECT_FALSE(module.IsInProcess());
        }
        return names;
    }();
    return order;
}

// Copies the names in registry order, giving a snapshot that can be compared after a later load
// has succeeded or failed.
std::vector<std::string> Names(const std::vector<const CodeModule*>& modules)
{
    std::vector<std::string> names;
    for (const CodeModule* m : modules)
        names.push_back(m->Name());
    return names;
}

/// Mappings of module memory files in this process: what dlopen has mapped.
int MappedModuleImages()
{
    // The kernel lists one mapping per line, and one loaded library usually has several. The
    // result therefore counts mappings, not modules, and is only meaningful compared with an
    // earlier count or with zero.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line))
        count += line.find("/memfd:corvel-module-") != std::string::npos;
    return count;
}

using Expectation = std::function<void(const std::function<void()>&)>;

/// Expects the call to throw E with a message containing `text`.
template <class E>
Expectation Throws(const char* text)
{
    // Captures the pointer, not the characters, so the text must outlive the returned function;
    // the callers pass string literals. An exception that is not an E is not caught here and
    // leaves the check, which ends the running test as failed.
    return [text](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const E& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    };
}

} // namespace

TEST(CodeModuleTests, LoadsFromPackageBytesInCompletionOrderAndHandsOverToEntrance)
{
    const std::vector<std::string>& order = LoadSamples();
    std::vector<std::string> all = Names(CodeModule::All());
    std::vector<std::string> samples;
    // Other tests in this process may have added modules of their own, so only the four samples
    // are compared, in the order the registry holds them.
    std::copy_if(all.begin(), all.end(), std::back_inserter(samples),
                 [&](const std::string& n) { return std::find(order.begin(), order.end(), n) != order.end(); });
    EXPECT_EQ(samples, order);

    const CodeModule* logic = CodeModule::Find("GameLogic");
    ASSERT_NE(logic, nullptr);
    const Type* app = logic->GetType("GameApp");
    ASSERT_NE(app, nullptr);
    // The lookup through the module and the global lookup by name must lead to the same Type
    // object, not to an equal copy.
    EXPECT_EQ(app, Type::Find("GameApp"));
    EXPECT_EQ(logic->GetType("Net.NetClient"), nullptr); // another module's class
    const StaticMethodInfo* entrance = app->FindStaticMethod("Entrance");
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(app->FindStaticMethod("Main"), nullptr);

    Testing::ConsoleCapture console;
    // The single argument is the module list itself, wrapped in the type All() returns. Arguments
    // are matched by type, so a different container would be refused.
    const std::vector<std::any> args{std::any(CodeModule::All())};
    const std::any result = entrance->Invoke(args);
    // An empty any is how a method without a return value reports back.
    EXPECT_FALSE(result.has_value());
    // Built from the whole registry, since Entrance prints the list it was given. With only the
    // samples loaded this is "GameApp.Entrance: GameLogic, Net, GameBase, GameProto".
    std::string expected = "GameApp.Entrance:";
    for (std::size_t i = 0; i < all.size(); ++i)
        expected += (i ? ", " : " ") + all[i];
    EXPECT_EQ(console.Infos(), std::vector<std::string>{expected});
    // The sample game ends there.
    EXPECT_TRUE(Application::IsQuitRequested());
    // The quit request is process-wide, so it is cleared here before another test runs frames.
    Application::Internal::Reset();
}

TEST(CodeModuleTests, ModuleClassesAndStaticMethodsAreFoundByFullName)
{
    LoadSamples();
    const Type* client = Type::Find("Net.NetClient");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(CodeModule::Find("Net")->GetType("Net.NetClient"), client);
    EXPECT_TRUE(client->IsSubclassOf(TypeOf<Object>()));
    const std::unique_ptr<Object> object = client->CreateInstance();
    // The type is found from the object itself, here through a reference to the base class, and
    // must be the module's registered class.
    EXPECT_EQ(Type::Of(*object), client);
    EXPECT_EQ(object->ToString(), "NetClient(7000)");
    // any_cast needs the exact type, so this also checks that the method returns an int and not
    // some other integer.
    EXPECT_EQ(std::any_cast<int>(client->FindStaticMethod("DefaultPort")->Invoke({})), 7000);

    const StaticMethodInfo* version = Type::Find("GameBase.GameBaseInfo")->FindStaticMethod("Version");
    EXPECT_EQ(std::any_cast<std::string>(version->Invoke({})), "1.0.0");
    // Serves two refusals: one argument too many for Version, and an int where MessageId takes a
    // string.
    const std::vector<std::any> oneArg{std::any(1)};
    EXPECT_THROW(version->Invoke(oneArg), ArgumentException); // takes no arguments

    // An error thrown inside a module reaches the caller as the engine's exception type.
    const StaticMethodInfo* messageId = Type::Find("GameProto.ProtoRegistry")->FindStaticMethod("MessageId");
    const std::vector<std::any> name{std::any(std::string("Login"))};
    // Asks twice and compares, which pins down that the id is an int and stable without fixing its
    // number.
    EXPECT_EQ(std::any_cast<int>(messageId->Invoke(name)), std::any_cast<int>(messageId->Invoke(name)));
    EXPECT_THROW(messageId->Invoke(oneArg), ArgumentException);
}

TEST(CodeModuleTests, RefusedLoadsLoadNothing)
{
    LoadSamples();
    const ModuleImage base = SampleImage("GameBase.dll");
    const ModuleImage net = SampleImage("Net.dll");
    std::vector<std::uint8_t> tampered = base.Bytes;
    // Flips a single bit in the middle, leaving the length and the ELF header as they were, so
    // only the digest can tell the difference.
    tampered[tampered.size() / 2] ^= 0x01;
    const std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'E', 'L', 'F'};
    // The text gets its own correct digest, so that it passes the digest check and is refused for
    // not being an ELF image.
    Sha256 sha;
    sha.Update(text);
    const std::string textSha = Sha256::ToHex(sha.Final());
    // The same digest in capitals. The row using it must fail on the duplicate name, which shows
    // that the digest comparison ignores case, because a mismatch would have been reported first.
    std::string upperSha = base.Sha256;
    std::transform(upperSha.begin(), upperSha.end(), upperSha.begin(), ::toupper);

    struct Case
    {
        const char* What;
        std::string Name;
        // A reference, to avoid copying whole images into the table; the vectors it refers to are
        // locals declared before the table and outlive it.
        const std::vector<std::uint8_t>& Bytes;
        std::string Sha256;
        Expectation ExpectThrow;
    };
    const Case cases[] = {
        // The digest is checked before anything else, also for a name that is already loaded.
        {"one byte changed", "GameBase", tampered, base.Sha256, Throws<CodeModuleException>("does not match its SHA-256")},
        {"another digest", "Fresh", base.Bytes, net.Sha256, Throws<CodeModuleException>("does not match its SHA-256")},
        {"no digest", "Fresh", base.Bytes, "", Throws<ArgumentException>("is not 64 hex digits")},
        {"same name twice", "GameBase", base.Bytes, upperSha, Throws<InvalidOperationException>("is already loaded")},
        {"soname of another module", "Impostor", net.Bytes, net.Sha256, Throws<CodeModuleException>("soname 'Net.so'")},
        {"not a shared object", "Text", text, textSha, Throws<FormatException>("no ELF header")},
        {"name that is a path", "../GameBase", base.Bytes, base.Sha256, Throws<ArgumentException>("is not")},
    };
    // Makes sure the counter sees the loaded samples. If its search text matched nothing, the
    // before-and-after comparison below would hold without proving anything.
    ASSERT_GT(MappedModuleImages(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Names, registered types and mapped images are recorded separately, because a load can
        // fail after one of these has changed and before another has.
        const std::vector<std::string> before = Names(CodeModule::All());
        const std::size_t types = Type::All().size();
        const int mapped = MappedModuleImages();
        c.ExpectThrow([&] { (void)CodeModule::LoadFromBytes(c.Name, c.Bytes, c.Sha256); });
        EXPECT_EQ(Names(CodeModule::All()), before);
        EXPECT_EQ(Type::All().size(), types);
        EXPECT_EQ(MappedModuleImages(), mapped);
    }
    EXPECT_EQ(CodeModule::Find("Fresh"), nullptr);
    EXPECT_EQ(CodeModule::Find("Impostor"), nullptr);
}

namespace InProcessSample {
class Clock
{
public:
    static int Ticks() { return 42; }
};
class Broken
{
public:
    static void Run() {}
};
// Set from inside a registration that then fails, which gives the test a way to look at the Type
// once it can no longer be found by name. Undoing a registration must therefore leave this object
// readable.
const Type* s_BrokenType = nullptr;
} // namespace InProcessSample

TEST(CodeModuleTests, InProcessModulesJoinTheSameRegistryAndFailedRegistrationsAreUndone)
{
    LoadSamples();
    // The registration function runs inside this call, so the class can be looked up as soon as it
    // returns.
    const CodeModule& module = CodeModule::AddInProcess("InProcessSample", [](ModuleRegistrar& registrar) {
        registrar.Class<InProcessSample::Clock>("InProcessSample.Clock").StaticMethod("Ticks", &InProcessSample::Clock::Ticks);
    });
    EXPECT_TRUE(module.IsInProcess());
    EXPECT_EQ(Names(CodeModule::All()).back(), "InProcessSample");
    // The returned reference is the registry's own entry, not a copy.
    EXPECT_EQ(CodeModule::Find("InProcessSample"), &module);
    const Type* clock = module.GetType("InProcessSample.Clock");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(std::any_cast<int>(Type::Find("InProcessSample.Clock")->FindStaticMethod("Ticks")->Invoke({})), 42);
    // The name alone decides: a function that registers nothing is refused as well.
    EXPECT_THROW((void)CodeModule::AddInProcess("InProcessSample", [](ModuleRegistrar&) {}), InvalidOperationException);

    struct Case
    {
        const char* What;
        CodeModule::RegisterFunction Register;
        const char* Message;
    };
    // Each row registers Broken successfully before it fails, so there is always something to
    // undo. The second row relies on LoadSamples having registered GameApp.
    const Case cases[] = {
        {"registration throws", [](ModuleRegistrar& r) {
             InProcessSample::s_BrokenType = r.Class<InProcessSample::Broken>("InProcessSample.Broken")
                                                 .StaticMethod("Run", &InProcessSample::Broken::Run)
                                                 .GetType();
             throw InvalidOperationException("boom");
         },
         "failed to register: boom"},
        {"class name taken by another module", [](ModuleRegistrar& r) {
             InProcessSample::s_BrokenType = r.Class<InProcessSample::Broken>("InProcessSample.Broken").GetType();
             r.Class<InProcessSample::Clock>("GameApp");
         },
         "registers the class 'GameApp', which is already registered"},
        {"static method twice", [](ModuleRegistrar& r) {
             InProcessSample::s_BrokenType = r.Class<InProcessSample::Broken>("InProcessSample.Broken")
                                                 .StaticMethod("Run", &InProcessSample::Broken::Run)
                                                 .StaticMethod("Run", &InProcessSample::Broken::Run)
                                                 .GetType();
         },
         "already has a static method 'Run'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<std::string> before = Names(CodeModule::All());
        // The reason arrives wrapped: "boom" is thrown as an InvalidOperationException and reaches
        // the caller as a CodeModuleException containing that text. All rows use the same module
        // name, which works only if a failure leaves the name free.
        Throws<CodeModuleException>(c.Message)([&] { (void)CodeModule::AddInProcess("BrokenSample", c.Register); });
        EXPECT_EQ(Names(CodeModule::All()), before);
        EXPECT_EQ(Type::Find("InProcessSample.Broken"), nullptr);
        ASSERT_NE(InProcessSample::s_BrokenType, nullptr);
        // The methods are undone along with the class name, so a Type pointer kept from the failed
        // attempt finds nothing to invoke.
        EXPECT_EQ(InProcessSample::s_BrokenType->FindStaticMethod("Run"), nullptr);
        // The attempt to take over GameApp must leave the name with the module that registered it
        // first.
        EXPECT_EQ(Type::Find("GameApp"), CodeModule::Find("GameLogic")->GetType("GameApp"));
    }
}

TEST(CodeModuleTests, MetadataRegistrationValidatesTheBytes)
{
    const PackageAssetRecord* asset = SampleManifest().FindAsset("mscorlib.dll");
    ASSERT_NE(asset, nullptr);
    // One lookup is enough, because the three assemblies are read from the same bundle.
    const PackageBundleRecord* bundle = SampleManifest().FindBundle(asset->BundleName);
    for (const char* address : {"mscorlib.dll", "System.dll", "System.Core.dll"}) {
        BundleReader reader = BundleFile::Open(*bundle, kServer + "/" + bundle->FileName, nullptr);
        const BundleAssetEntry* entry = reader.FindByAddress(address);
        ASSERT_NE(entry, nullptr) << address;
        const std::vector<std::uint8_t> bytes = reader.ReadAsset(*entry);
        EXPECT_NO_THROW(CodeModule::RegisterMetadata(bytes)) << address;
    }
    // Empty input is refused as a format error instead of being accepted as having nothing to
    // register.
    EXPECT_THROW(CodeModule::RegisterMetadata({}), FormatException);
}
