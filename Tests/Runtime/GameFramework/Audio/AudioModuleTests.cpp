#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClipAsset.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/SceneFile.h"
#include "Engine/Scene/Transform.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameModule.h"
#include "Tests/Runtime/GameFramework/Audio/AudioTestSupport.h"

namespace QELTest {
namespace {

using QEL::AudioAgent;
using QEL::AudioType;
using State = QEL::AudioAgent::RuntimeState;

class AudioModuleTests : public AudioModuleFixture
{
protected:
    [[nodiscard]] static float Level(const QEL::AudioModule& module, const char* parameter)
    {
        float value = 1.0f;
        EXPECT_TRUE(module.AudioMixer()->GetFloat(parameter, value)) << parameter;
        return value;
    }
    /// The clip a voice's source holds ("" for none).
    [[nodiscard]] static std::string ClipOf(const AudioAgent& agent)
    {
        const auto& clip = agent.AudioResource()->GetClip();
        return clip != nullptr ? clip->GetName() : "";
    }
    /// Runs frames of `dt` game seconds.
    static void Frames(int n, float dt) { Corvel::Application::RunFrames(n, dt); }
};

TEST_F(AudioModuleTests, FacadeReferenceIsTheRegisteredModule)
{
    QEL::AudioModule* audio = StartModule();
    Corvel::GameObject::Create("Host")->AddComponent<::GameModule>();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(::GameModule::Audio(), audio);
    EXPECT_EQ(Corvel::Type::Find("QEL.AudioModule"), Corvel::TypeOf<QEL::AudioModule>());
}

TEST_F(AudioModuleTests, BuildsNamedObjectsAndTakesMixerGroupsByExactPath)
{
    QEL::AudioModule* module = StartModule(2);
    Corvel::Transform* root = module->InstanceRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->gameObject()->GetName(), "AudioModule Instances");
    EXPECT_EQ(root->GetParent(), m_Host->transform());
    ASSERT_EQ(root->childCount(), 5);
    const char* names[] = {"Sound", "Sound3D", "UISound", "Music", "Voice"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(root->GetChild(i)->gameObject()->GetName(), std::string("Audio Category - ") + names[i]);

    QEL::AudioCategory* sound = module->GetAudioCategory(AudioType::Sound);
    ASSERT_EQ(sound->AudioAgents.size(), 2u);
    EXPECT_EQ(sound->AudioMixerGroup()->GetPath(), "Master/Sound"); // not Master/Sound3D
    EXPECT_EQ(sound->InstanceRoot()->GetChild(1)->gameObject()->GetName(), "Audio Agent Helper - Sound - 1");
    // Voice 0 has a group of its own in the shipped mixer; voice 1 falls back to the category's.
    EXPECT_EQ(sound->AudioAgents[0]->AudioResource()->GetOutputAudioMixerGroup()->GetPath(), "Master/Sound/0");
    EXPECT_EQ(sound->AudioAgents[1]->AudioResource()->GetOutputAudioMixerGroup()->GetPath(), "Master/Sound");
    EXPECT_EQ(sound->AudioAgents[0]->ID(), sound->AudioAgents[0]->AudioResource()->GetInstanceID());
    EXPECT_FALSE(sound->AudioAgents[0]->AudioResource()->GetPlayOnAwake());
}

TEST_F(AudioModuleTests, ReadsItsSettingsFromTheSceneForm)
{
    nlohmann::json configs = nlohmann::json::array();
    for (int type = 0; type < 5; ++type)
        configs.push_back({{"AudioType", type}, {"_agentHelperCount", type == 3 ? 2 : 1}, {"_volume", 0.3},
                           {"SpatialBlend", 1}, {"audioRolloffMode", 1}, {"minDistance", 2}, {"maxDistance", 40}});
    const nlohmann::json object = {
        {"name", "Audio"},
        {"children", {{{"name", "Voices"}}}},
        {"components",
         {{{"class", "QEL.AudioModule"},
           {"fields",
            {{"_volume", 0.5},
             {"_audioMixer", "AudioMixer"},
             {"_instanceRoot", {{"ref", "Audio/Voices"}, {"component", "Corvel.Transform"}}},
             {"_audioGroupConfigs", configs}}}}}}};
    auto prototype = Corvel::SceneFile::BuildObject(object, "test", "objects[0]");
    Corvel::GameObject* instance = Corvel::Instantiate(prototype.get());
    Corvel::Application::RunFrames(1);
    auto* module = instance->GetComponent<QEL::AudioModule>();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Volume(), 0.5f);
    EXPECT_EQ(module->InstanceRoot()->gameObject()->GetName(), "Voices");
    EXPECT_FLOAT_EQ(module->MusicVolume(), 0.3f); // the configuration's, not sent to the mixer at start
    QEL::AudioCategory* music = module->GetAudioCategory(AudioType::Music);
    ASSERT_EQ(music->AudioAgents.size(), 2u);
    const Corvel::AudioSource* source = music->AudioAgents[1]->AudioResource();
    EXPECT_EQ(source->GetSpatialBlend(), 1.0f);
    EXPECT_EQ(source->GetRolloffMode(), Corvel::AudioRolloffMode::Linear);
    EXPECT_EQ(source->GetMinDistance(), 2.0f);
    EXPECT_EQ(source->GetMaxDistance(), 40.0f);

    nlohmann::json bad = object;
    bad["components"][0]["fields"]["_audioGroupConfigs"][1]["_agentHelperCount"] = 1e12;
    EXPECT_THROW((void)Corvel::SceneFile::BuildObject(bad, "test", "objects[0]"), Corvel::FormatException);
    bad["components"][0]["fields"]["_audioGroupConfigs"][1] = {{"colour", 1}};
    EXPECT_THROW((void)Corvel::SceneFile::BuildObject(bad, "test", "objects[0]"), Corvel::FormatException);
}

TEST_F(AudioModuleTests, StartNeedsTheRootModuleAndAConfigurationPerCategory)
{
    Corvel::DestroyImmediate(m_Root);
    ASSERT_EQ(QEL::GameModuleSystem::GetModule<QEL::RootModule>(), nullptr);
    auto* lone = Corvel::GameObject::Create("Lone");
    auto* module = lone->AddComponent<QEL::AudioModule>();
    module->SetAudioGroupConfigs(Configs(1, 1));
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(module->GetAudioCategory(AudioType::Sound), nullptr);
    EXPECT_EQ(module->Play(AudioType::Sound, "Low"), nullptr);
    module->StopAll(true); // nothing to stop

    lone->AddComponent<QEL::RootModule>();
    auto* partial = Corvel::GameObject::Create("Partial")->AddComponent<QEL::AudioModule>();
    auto configs = Configs(1, 1);
    configs.erase(configs.begin() + 3); // no Music
    partial->SetAudioGroupConfigs(configs);
    try {
        partial->Restart();
        FAIL() << "no exception";
    } catch (const Corvel::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Sequence contains no matching element");
    }
    EXPECT_NE(partial->GetAudioCategory(AudioType::UISound), nullptr);
    EXPECT_EQ(partial->GetAudioCategory(AudioType::Music), nullptr);
    EXPECT_EQ(partial->GetAudioCategory(AudioType::Voice), nullptr);
}

TEST_F(AudioModuleTests, CategoryVolumesAreClampedAndSentInDecibels)
{
    QEL::AudioModule* module = StartModule();
    struct Case
    {
        float Set;
        float Stored;
        float Decibels;
    };
    const Case cases[] = {{0.0f, 0.0001f, -80.0f}, {2.0f, 1.0f, 0.0f}, {0.5f, 0.5f, -6.0206f}, {NAN, 0.0001f, -80.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Set);
        module->SoundVolume(c.Set);
        module->Sound3DVolume(c.Set);
        module->UISoundVolume(c.Set);
        module->MusicVolume(c.Set);
        module->VoiceVolume(c.Set);
        for (float stored : {module->SoundVolume(), module->Sound3DVolume(), module->UISoundVolume(),
                             module->MusicVolume(), module->VoiceVolume()})
            EXPECT_EQ(stored, c.Stored);
        for (const char* parameter : {"SoundVolume", "Sound3DVolume", "UISoundVolume", "MusicVolume", "VoiceVolume"})
            EXPECT_NEAR(Level(*module, parameter), c.Decibels, 1e-4f) << parameter;
    }
    // The floor is exactly -80 dB, so music reads off at the lowest volume even when switched on.
    module->MusicVolume(0.0001f);
    EXPECT_EQ(Level(*module, "MusicVolume"), -80.0f);
    module->MusicEnable(true);
    EXPECT_FALSE(module->MusicEnable());
    module->MusicVolume(0.5f);
    EXPECT_TRUE(module->MusicEnable());

    module->Sound3DVolume(0.5f);
    module->SoundVolume(1.0f);
    EXPECT_EQ(module->Sound3DVolume(), 0.5f);
    EXPECT_EQ(module->SoundVolume(), 1.0f);
}

TEST_F(AudioModuleTests, VolumesSetWhileSwitchedOffStaySilent)
{
    QEL::AudioModule* module = StartModule();
    module->Enable(false);
    EXPECT_EQ(Corvel::AudioListener::GetVolume(), 0.0f);
    module->Volume(0.7f);
    EXPECT_EQ(Corvel::AudioListener::GetVolume(), 0.0f);
    module->Enable(true);
    EXPECT_EQ(Corvel::AudioListener::GetVolume(), 0.7f);
    module->Volume(1.5f); // not clamped
    EXPECT_EQ(Corvel::AudioListener::GetVolume(), 1.5f);

    module->MusicEnable(false);
    EXPECT_EQ(Level(*module, "MusicVolume"), -80.0f);
    module->MusicVolume(0.5f);
    EXPECT_EQ(Level(*module, "MusicVolume"), -80.0f);
    EXPECT_FALSE(module->MusicEnable());
    EXPECT_EQ(module->MusicVolume(), 0.5f);
    EXPECT_EQ(module->Play(AudioType::Music, "Low"), nullptr);
    module->MusicEnable(true);
    EXPECT_NEAR(Level(*module, "MusicVolume"), -6.0206f, 1e-4f);
    EXPECT_NE(module->Play(AudioType::Music, "Low"), nullptr);
}

TEST_F(AudioModuleTests, SwitchingACategoryOffStopsItsVoicesAndRefusesPlays)
{
    QEL::AudioModule* module = StartModule();
    auto agent = module->Play(AudioType::Sound, "Low", true);
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->IsPlaying());
    module->SoundEnable(false);
    EXPECT_FALSE(module->SoundEnable());
    EXPECT_FALSE(agent->IsPlaying());
    EXPECT_EQ(agent->State(), State::End);
    EXPECT_EQ(module->Play(AudioType::Sound, "Low"), nullptr);
    module->SoundEnable(true);
    EXPECT_EQ(module->Play(AudioType::Sound, "Low"), agent);
    EXPECT_TRUE(agent->IsPlaying());
}

TEST_F(AudioModuleTests, OneBusyVoiceFadesItsClipThenPlaysTheNext)
{
    QEL::AudioModule* module = StartModule();
    auto first = module->Play(AudioType::Sound, "Low", false, 0.8f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->State(), State::Playing);
    EXPECT_EQ(ClipOf(*first), "Low");
    EXPECT_FLOAT_EQ(first->Length(), 1.0f);

    auto second = module->Play(AudioType::Sound, "High", true, 0.6f);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->State(), State::FadingOut);
    EXPECT_TRUE(first->IsLoop()); // set at once, while the old clip fades
    EXPECT_FLOAT_EQ(first->Volume(), 0.6f);
    Frames(1, 0.1f); // 0.1 s of the 0.2 s fade
    EXPECT_EQ(ClipOf(*first), "Low");
    EXPECT_NEAR(first->AudioResource()->GetVolume(), 0.3f, 1e-5f);
    Frames(1, 0.1f); // the timer reaches 0
    EXPECT_EQ(first->State(), State::FadingOut);
    Frames(1, 0.1f); // the next update ends the fade and plays the pending clip
    EXPECT_EQ(first->State(), State::Playing);
    EXPECT_EQ(ClipOf(*first), "High");
    EXPECT_FLOAT_EQ(first->AudioResource()->GetVolume(), 0.6f);
}

TEST_F(AudioModuleTests, StealsTheVoiceWhoseLoadBeganEarliestOrFillsAnAddedSlot)
{
    QEL::AudioModule* module = StartModule(2);
    QEL::AudioCategory* sound = module->GetAudioCategory(AudioType::Sound);
    auto a = module->Play(AudioType::Sound, "Low", true);
    Frames(1, 0.1f);
    auto b = module->Play(AudioType::Sound, "High", true);
    ASSERT_NE(a, b);
    Frames(1, 0.1f);
    EXPECT_GT(a->Duration(), b->Duration());
    EXPECT_EQ(module->Play(AudioType::Sound, "Blip"), a);

    // Equal durations: the earlier slot.
    QEL::AudioModule* tie = nullptr;
    {
        auto* other = Corvel::GameObject::Create("Other")->AddComponent<QEL::AudioModule>();
        other->SetAudioGroupConfigs(Configs(1, 2));
        Corvel::Application::RunFrames(1);
        tie = other;
    }
    auto x = tie->Play(AudioType::Sound, "Low", true);
    auto y = tie->Play(AudioType::Sound, "High", true);
    ASSERT_EQ(x->Duration(), y->Duration());
    EXPECT_EQ(tie->Play(AudioType::Sound, "Blip"), x);

    // All busy, then one more slot: a new voice fills it instead of stealing.
    Frames(1, 0.1f);
    sound->AddAudio(1);
    ASSERT_EQ(sound->AudioAgents.size(), 3u);
    EXPECT_EQ(sound->AudioAgents[2], nullptr);
    auto c = module->Play(AudioType::Sound, "Blip");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(sound->AudioAgents[2], c);
    EXPECT_EQ(c->State(), State::Playing);
    EXPECT_EQ(c->AudioResource()->gameObject()->GetName(), "Audio Agent Helper - Sound - 0");
    EXPECT_EQ(c->AudioResource()->GetOutputAudioMixerGroup()->GetPath(), "Master/Sound/0");
}

TEST_F(AudioModuleTests, RequestPendingDuringLoadingReplacesTheFirstAndPlaysAtTheOrigin)
{
    QEL::AudioModule* module = StartModule();
    auto agent = module->Play(AudioType::Sound, "Low", false, 1.0f, {3, 0, 0}, true);
    ASSERT_EQ(agent->State(), State::Loading);
    EXPECT_EQ(agent->Position().x, 3.0f);
    EXPECT_EQ(module->Play(AudioType::Sound, "High", false, 1.0f, {5, 0, 0}, true), agent);
    EXPECT_EQ(module->Play(AudioType::Sound, "Blip", false, 1.0f, {7, 0, 0}, false), agent); // replaces High
    EXPECT_EQ(agent->State(), State::Loading);
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return agent->State() != State::Loading; }, 10.0));
    EXPECT_EQ(agent->State(), State::Playing);
    EXPECT_EQ(ClipOf(*agent), "Blip");
    EXPECT_EQ(agent->Position().x, 0.0f);
    // Every finished load is pooled; High was never loaded.
    EXPECT_TRUE(module->AudioClipPool().contains("Low"));
    EXPECT_TRUE(module->AudioClipPool().contains("Blip"));
    EXPECT_FALSE(module->AudioClipPool().contains("High"));
}

TEST_F(AudioModuleTests, StopOrSwitchOffDuringALoadLeavesTheClipUnplayed)
{
    struct Case
    {
        const char* Name;
        void (*Stop)(QEL::AudioModule&);
    };
    const Case cases[] = {
        {"stop", [](QEL::AudioModule& m) { m.Stop(AudioType::Sound, false); }},
        {"stop with fade", [](QEL::AudioModule& m) { m.StopAll(true); }},
        {"switch off", [](QEL::AudioModule& m) { m.SoundEnable(false); }},
    };
    QEL::AudioModule* module = StartModule();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        module->CleanSoundPool();
        m_Resources->UnloadUnusedAssets(); // the next load reads its bundle again
        module->SoundEnable(true);
        auto agent = module->Play(AudioType::Sound, "Low", false, 1.0f, {}, true);
        ASSERT_EQ(agent->State(), State::Loading);
        c.Stop(*module);
        ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return module->AudioClipPool().contains("Low"); }, 10.0));
        Frames(6, 0.05f);
        EXPECT_EQ(agent->State(), State::End);
        EXPECT_FALSE(agent->IsPlaying());
        EXPECT_EQ(ClipOf(*agent), "");
        EXPECT_EQ(Corvel::AudioSystem::GetPlayingCount(), 0);
    }
    // A clip waiting behind a fade is dropped by a stop too.
    module->SoundEnable(true);
    auto agent = module->Play(AudioType::Sound, "Low");
    module->Play(AudioType::Sound, "High");
    module->Stop(AudioType::Sound, true);
    Frames(6, 0.05f);
    EXPECT_EQ(agent->State(), State::End);
    EXPECT_EQ(ClipOf(*agent), "Low"); // High never loaded
    EXPECT_FALSE(agent->IsPlaying());
    EXPECT_EQ(Outstanding(), 1); // the pooled Low only
}

TEST_F(AudioModuleTests, FadeOutFollowsGameTimeNeverGoesNegativeAndRestoresTheVolume)
{
    QEL::AudioModule* module = StartModule();
    auto agent = module->Play(AudioType::Sound, "Low", true, 0.5f);
    module->Stop(AudioType::Sound, true);
    m_Root->PauseGame();
    Frames(3, 0.05f);
    EXPECT_EQ(agent->State(), State::FadingOut); // game speed 0: the fade stands still
    EXPECT_FLOAT_EQ(agent->AudioResource()->GetVolume(), 0.5f);
    m_Root->ResumeGame();
    Frames(1, 0.15f);
    EXPECT_NEAR(agent->AudioResource()->GetVolume(), 0.125f, 1e-5f);
    Frames(1, 0.15f); // the timer passes 0: silent, not negative
    EXPECT_EQ(agent->State(), State::FadingOut);
    EXPECT_EQ(agent->AudioResource()->GetVolume(), 0.0f);
    EXPECT_TRUE(agent->IsPlaying());
    Frames(1, 0.05f);
    EXPECT_EQ(agent->State(), State::End);
    EXPECT_FALSE(agent->IsPlaying());
    EXPECT_FLOAT_EQ(agent->AudioResource()->GetVolume(), 0.5f);
}

TEST_F(AudioModuleTests, ClipThatEndsFreesItsVoiceAndBadLocationsPlayNothing)
{
    QEL::AudioModule* module = StartModule();
    auto agent = module->Play(AudioType::Sound, "Blip");
    Frames(4, 0.05f); // the audio clock runs past the 0.05 s clip
    EXPECT_EQ(agent->State(), State::End);
    EXPECT_TRUE(agent->IsFree());

    for (const char* path : {"Note", "Broken", "Missing", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(module->Play(AudioType::Sound, path), agent);
        EXPECT_FALSE(agent->IsPlaying());
        EXPECT_EQ(agent->State(), State::End);
        EXPECT_EQ(agent->Length(), 0.0f);
    }
}

TEST_F(AudioModuleTests, MixesTwoVoicesInTwoGroupsAtTheirDecibelLevels)
{
    QEL::AudioModule* module = StartModule();
    module->SoundVolume(0.5f);  // -6.02 dB
    module->MusicVolume(0.25f); // -12.04 dB
    module->Play(AudioType::Sound, "Low", true, 0.8f);
    module->Play(AudioType::Music, "High", true);
    const auto clipOf = [&](const char* location) {
        auto handle = m_Resources->LoadAssetGetOperation(location);
        auto clip = handle->GetAssetObject<Corvel::AudioClipAsset>()->GetClip();
        handle->Release();
        return clip;
    };
    const auto low = clipOf("Low")->GetData();
    const auto high = clipOf("High")->GetData();
    std::vector<float> out(2 * 512);
    Corvel::AudioSystem::Mix(out);
    for (std::size_t i = 0; i < 512; ++i) {
        const float expected = 0.8f * 0.5f * low[i] + 0.25f * high[i];
        ASSERT_NEAR(out[2 * i], expected, 1e-5f) << i;
        ASSERT_NEAR(out[2 * i + 1], expected, 1e-5f) << i;
    }
    // The samples are the tones: a sine at half amplitude.
    EXPECT_NEAR(low[12], 0.5f * std::sin(2.0 * M_PI * 440.0 * 12 / 48000.0), 1.0f / 32767);
    // The master volume scales the sum; switched off it silences it.
    module->Volume(0.5f);
    std::vector<float> half(2 * 512);
    Corvel::AudioSystem::Mix(half);
    const float expected = 0.5f * (0.8f * 0.5f * low[512] + 0.25f * high[512]);
    EXPECT_NEAR(half[0], expected, 1e-5f);
    module->Enable(false);
    Corvel::AudioSystem::Mix(half);
    EXPECT_EQ(half[100], 0.0f);
}

TEST_F(AudioModuleTests, PoolOwnsItsHandlesAndReleasingItStopsTheirVoices)
{
    QEL::AudioModule* module = StartModule(2);
    module->PutInAudioPool({"Low", "High", "Low"});
    EXPECT_EQ(module->AudioClipPool().size(), 2u);
    EXPECT_EQ(Outstanding(), 2);
    auto shared = module->Play(AudioType::Sound, "Low", true);
    EXPECT_EQ(shared->assetHandle(), module->AudioClipPool().at("Low"));
    EXPECT_EQ(Outstanding(), 2);

    module->RemoveClipFromPool({"Low", "Missing"});
    EXPECT_EQ(Outstanding(), 1);
    EXPECT_FALSE(shared->IsPlaying());
    EXPECT_EQ(shared->assetHandle(), nullptr);

    // A voice whose load the pool did not take owns it and releases it when it takes another clip.
    auto owner = module->Play(AudioType::Sound, "Blip");
    EXPECT_EQ(Outstanding(), 2); // Blip went to the pool
    module->CleanSoundPool();
    EXPECT_EQ(Outstanding(), 0);
    EXPECT_TRUE(module->AudioClipPool().empty());
    module->PutInAudioPool({"Blip"});
    Frames(1, 0.05f);
    m_Resources->UnloadUnusedAssets();
    EXPECT_EQ(Outstanding(), 1);
}

TEST_F(AudioModuleTests, RestartLeavesNoDuplicatesAndLateLoadsReachNoOldVoice)
{
    QEL::AudioModule* module = StartModule(2);
    module->Play(AudioType::Sound, "High");
    auto old = module->Play(AudioType::Sound, "Low", false, 1.0f, {}, true);
    ASSERT_EQ(old->State(), State::Loading);
    EXPECT_EQ(Outstanding(), 2);
    module->Restart();
    EXPECT_EQ(Outstanding(), 0); // the pooled High and the running load, each released once
    EXPECT_EQ(old->AudioResource(), nullptr);
    EXPECT_TRUE(old->IsFree());
    old->Stop(true); // a destroyed voice ignores calls
    old->Volume(0.3f);
    Frames(1, 0.05f);
    Corvel::Transform* root = module->InstanceRoot();
    ASSERT_EQ(root->childCount(), 5);
    EXPECT_EQ(root->GetChild(0)->childCount(), 2);
    // The old load finishes into nothing; the new voices stay untouched.
    auto fresh = module->GetAudioCategory(AudioType::Sound)->AudioAgents[0];
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil(
        [&] {
            auto probe = m_Resources->LoadAssetAsyncHandle("Low");
            const bool done = probe->IsDone();
            probe->Release();
            return done;
        },
        10.0));
    Frames(3, 0.05f);
    EXPECT_EQ(fresh->State(), State::None);
    EXPECT_TRUE(module->AudioClipPool().empty());
    EXPECT_EQ(Outstanding(), 0);
}

} // namespace
} // namespace QELTest
