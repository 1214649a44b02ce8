#pragma once
// The audio module over a real package: WAV tones written by qel-pack, packed with qel-pack, loaded
// through the framework's resource manager in the offline play mode.
//
//   sounds (plain, built in)   Low: 440 Hz, 1 s; High: 880 Hz, 0.5 s; Blip: 1000 Hz, 0.05 s
//                              (each a 48 kHz mono sine at half amplitude)
//                              Broken: an "AudioClip" whose bytes are no sound
//   texts  (plain, built in)   Note: a text asset

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/PackageSignature.h"
#include "Engine/Packages/PackageSystem.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Resource/IResourceManager.h"
#include "GameFramework/RootModule.h"
#include "GameSettings/SettingsUtils.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/PackageFixture.h"
#include "Tests/Support/RealTimeFrames.h"
#include "Tests/Support/TempDir.h"

namespace QELTest {

struct AudioPackage
{
    static constexpr const char* Name = "AudioPackage";
    std::string BuildinDir;
    Corvel::PackageSignature::Key PublicKey{};

    static const AudioPackage& Get()
    {
        static Corvel::Testing::TempDir dir;
        static AudioPackage package = [] {
            const auto run = [](const std::string& args) {
                const std::string command = std::string(CORVEL_BINARY_DIR) + "/bin/qel-pack " + args + " > /dev/null 2>&1";
                if (std::system(command.c_str()) != 0)
                    throw Corvel::Exception("qel-pack failed: " + args);
            };
            run("tone --out " + dir / "content/Audio/Low.wav" + " --frequency 440 --seconds 1");
            run("tone --out " + dir / "content/Audio/High.wav" + " --frequency 880 --seconds 0.5");
            run("tone --out " + dir / "content/Audio/Blip.wav" + " --frequency 1000 --seconds 0.05");
            dir.WriteFile("content/Audio/Broken.wav", "no sound");
            dir.WriteFile("content/Texts/Note.txt", "note");
            dir.WriteFile("package.json", R"({
  "packageName": "AudioPackage",
  "packageVersion": "1.0.0",
  "bundles": [
    { "name": "sounds", "buildin": true, "assets": [
        { "file": "Audio/Low.wav", "address": "Low" }, { "file": "Audio/High.wav", "address": "High" },
        { "file": "Audio/Blip.wav", "address": "Blip" }, { "file": "Audio/Broken.wav", "address": "Broken" } ] },
    { "name": "texts", "buildin": true, "assets": [ { "file": "Texts/Note.txt", "address": "Note" } ] }
  ]
})");
            run("keygen --out " + dir / "key");
            run("build --content " + dir / "content" + " --description " + dir / "package.json" + " --key " +
                dir / "key.key" + " --out " + dir / "server" + " --buildin-out " + dir / "buildin");
            AudioPackage p;
            p.BuildinDir = dir / "buildin";
            p.PublicKey = Corvel::PackageSignature::ParseKey(Corvel::File::ReadAllText(dir / "key.pub"), "public key");
            return p;
        }();
        return package;
    }
};

/// A fresh framework with the resource manager on the audio package, a root module, and helpers to
/// start an audio module with chosen voice counts.
class AudioModuleFixture : public CorvelTest::PackageFixture
{
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        ResetFramework();
        QEL::SettingsUtils::Internal::Reset();
        Corvel::PackageSystem::Destroy();
        const AudioPackage& package = AudioPackage::Get();
        CorvelTest::InstallBuildinPackage(AudioPackage::Name, package.BuildinDir);
        QEL::SettingsUtils::GlobalSettings().SetPackagePublicKey(Corvel::PackageSignature::ToText(package.PublicKey));
        m_Resources = QEL::GameFrameworkModuleSystem::GetModule<QEL::IResourceManager>();
        ASSERT_NE(m_Resources, nullptr);
        m_Resources->PackageName(AudioPackage::Name);
        m_Resources->PlayMode(QEL::PackagePlayMode::OfflinePlayMode);
        m_Resources->Initialize();
        auto op = m_Resources->InitPackage();
        ASSERT_TRUE(RunUntilDone(*op));
        ASSERT_EQ(op->Status(), Corvel::OperationStatus::Succeed);
        m_Host = Corvel::GameObject::Create("GameFramework");
        m_Root = m_Host->AddComponent<QEL::RootModule>();
    }
    void TearDown() override
    {
        m_Resources.reset();
        ResetFramework();
        QEL::SettingsUtils::Internal::Reset();
        Corvel::PackageSystem::Destroy();
        PackageFixture::TearDown();
    }

    /// One configuration per category with `voices` voices each (`sound` for `Sound`), volume 1.
    static std::vector<QEL::AudioGroupConfig> Configs(int voices, int sound)
    {
        std::vector<QEL::AudioGroupConfig> configs;
        for (int i = 0; i < static_cast<int>(QEL::AudioType::Max); ++i) {
            QEL::AudioGroupConfig config;
            config.AudioType = static_cast<QEL::AudioType>(i);
            config._agentHelperCount = config.AudioType == QEL::AudioType::Sound ? sound : voices;
            configs.push_back(config);
        }
        return configs;
    }
    /// An audio module with those configurations, through its first frame.
    QEL::AudioModule* StartModule(int sound = 1, int voices = 1)
    {
        auto* module = m_Host->AddComponent<QEL::AudioModule>();
        module->SetAudioGroupConfigs(Configs(voices, sound));
        Corvel::Application::RunFrames(1);
        return module;
    }
    [[nodiscard]] static int Outstanding()
    {
        auto package = Corvel::PackageSystem::GetPackage(AudioPackage::Name);
        return package ? package->GetOutstandingReferenceCount() : -1;
    }
    /// Runs frames (real time) until every running load of the package is done.
    static bool FinishLoads(const std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        return Corvel::Testing::RunFramesUntil([&] { return handle->IsDone(); }, 10.0);
    }

    std::shared_ptr<QEL::IResourceManager> m_Resources;
    Corvel::GameObject* m_Host = nullptr;
    QEL::RootModule* m_Root = nullptr;
};

} // namespace QELTest
