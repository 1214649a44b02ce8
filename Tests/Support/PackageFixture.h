#pragma once
// A small signed package built by qel-pack once per test program, and a fixture that gives every test
// a fresh package system.

#include <string>
#include <utility>
#include <vector>

#include "Engine/Packages/PackageSignature.h"
#include "Engine/Packages/PackageSystem.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/TempDir.h"

namespace CorvelTest {

/// The package "TestPackage" 1.0.0:
///   texts   (plain, built in)      Title "Hello" (tags "ui", "preload"),
///                                  Levels (sub-assets Level1 "one", Level2 "two"),
///                                  Settings: a data asset of the class "Tests.PackageSettings" (Speed 7)
///   prefabs (plain, built in)      Hero: a template named "Hero" with a child "Weapon"; depends on texts;
///                                  tag "preload"
///   config  (offset, built in)     GameConfig: a data asset {"speed": 3}; tag "preload"
///   levels  (plain, remote only)   Arena: a scene with the roots "ArenaRoot" and "ArenaLight"
///   readme  (raw, remote only)     Readme "read me\n"
///   lobby   (plain, built in)      Lobby: a scene with the root "LobbyRoot"
///   vault   (memory, built in)     Vault "kept in memory"
struct TestPackage
{
    static constexpr const char* Name = "TestPackage";
    /// Every file (the server's folder).
    std::string ServerDir;
    /// The built-in files.
    std::string BuildinDir;
    Corvel::PackageSignature::Key PublicKey{};
    Corvel::PackageSignature::Key OtherKey{};

    /// Built on first use; lives for the test program.
    static const TestPackage& Get();
};

/// Decryption for the offset kind (32 bytes) and the memory kind (qel-pack's scrambling with its default
/// key) that can be told to throw.
class TestDecryption final : public Corvel::IDecryptionServices
{
public:
    static constexpr std::uint8_t kScrambleKey = 167;
    bool Throw = false;
    /// Bundles handed out by `LoadFromMemory`.
    int MemoryLoads = 0;
    std::uint64_t GetFileOffset(const Corvel::DecryptFileInfo& info) override;
    std::vector<std::uint8_t> LoadFromMemory(const Corvel::DecryptFileInfo& info) override;
    std::unique_ptr<Corvel::Stream> LoadFromStream(const Corvel::DecryptFileInfo& info) override;
    std::uint32_t GetManagedReadBufferSize() override { return 1024; }
};

/// A package built by qel-pack from content files (path below the content folder, text) and a package
/// description (JSON, as for qel-pack), in a folder that lives for the test program.
struct BuiltPackage
{
    std::string ServerDir;
    std::string BuildinDir;
    Corvel::PackageSignature::Key PublicKey{};
};
[[nodiscard]] BuiltPackage BuildPackage(const std::vector<std::pair<std::string, std::string>>& files,
                                        const std::string& description);

/// Copies a package's built-in folder to where the player finds built-in packages (the streaming
/// assets' "Packages/<name>"), over what is there.
void InstallBuildinPackage(const std::string& name, const std::string& buildinDir);

class PackageFixture : public EngineFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Offline parameters over the test package's built-in folder, with the test decryption.
    [[nodiscard]] Corvel::OfflinePlayModeParameters OfflineParams() const;
    /// Creates "TestPackage", initialises it with `params` and runs frames until done; returns the
    /// package (its init status tells how it went).
    std::shared_ptr<Corvel::AssetPackage> InitPackage(const Corvel::InitializeParameters& params);
    /// Runs frames until `op` is done (at most a few seconds of real time).
    static bool RunUntilDone(const Corvel::AsyncOperationBase& op);

    std::shared_ptr<TestDecryption> m_Decryption = std::make_shared<TestDecryption>();
    Corvel::Testing::TempStorageRoots m_Storage;
};

} // namespace CorvelTest
