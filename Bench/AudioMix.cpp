// The software mix of 32 looping voices, each in a mixer group, in blocks of 1024 frames; and the same
// through the audio module: 32 voices of its Sound category in the shipped mixer, one engine frame of
// 1/60 s per iteration (the module's voice updates, then the frame's audio mixed to an output).
// "core_%" is the share of one core that this takes for real-time output (48 kHz stereo).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameFramework/RootModule.h"

namespace {

constexpr int Voices = 32;
constexpr int BlockFrames = 1024;

void MixVoices(benchmark::State& state)
{
    using namespace Corvel;
    const int rate = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    auto mixer = AudioMixer::FromJson(nlohmann::json::parse(R"({ "name": "Master", "children": [
        { "name": "Sound", "exposedVolume": "SoundVolume" }, { "name": "Music", "exposedVolume": "MusicVolume" } ] })"));
    mixer->SetFloat("SoundVolume", -6.0f);
    std::vector<AudioSource*> sources;
    for (int v = 0; v < Voices; ++v) {
        std::vector<float> samples(static_cast<std::size_t>(rate) * channels); // one second
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * std::sin(0.01f * static_cast<float>(i) * static_cast<float>(v + 1));
        auto* source = GameObject::Create("Voice")->AddComponent<AudioSource>();
        source->SetClip(AudioClip::Create("tone", channels, rate, std::move(samples)));
        source->SetOutputAudioMixerGroup(mixer->GetGroups()[1 + v % 2]);
        source->SetLoop(true);
        source->SetVolume(0.5f);
        source->Play();
    }
    std::vector<float> out(static_cast<std::size_t>(BlockFrames) * AudioSystem::Channels);
    for (auto _ : state) {
        AudioSystem::Mix(out);
        benchmark::DoNotOptimize(out.data());
    }
    const double seconds = static_cast<double>(state.iterations()) * BlockFrames / AudioSystem::SampleRate;
    state.counters["core_%"] = benchmark::Counter(seconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * BlockFrames);
    Application::Internal::Reset();
}

void MixVoicesThroughModule(benchmark::State& state)
{
    using namespace Corvel;
    auto* host = GameObject::Create("GameFramework");
    host->AddComponent<QEL::RootModule>();
    auto* module = host->AddComponent<QEL::AudioModule>();
    std::vector<QEL::AudioGroupConfig> configs(static_cast<std::size_t>(QEL::AudioType::Max));
    for (std::size_t i = 0; i < configs.size(); ++i) {
        configs[i].AudioType = static_cast<QEL::AudioType>(i);
        configs[i]._agentHelperCount = configs[i].AudioType == QEL::AudioType::Sound ? Voices : 1;
    }
    module->SetAudioGroupConfigs(std::move(configs));
    Application::RunFrames(1);
    module->SoundVolume(0.5f);
    // The clips go straight onto the voices' sources: loading is not part of the mix.
    int v = 0;
    for (const auto& agent : module->GetAudioCategory(QEL::AudioType::Sound)->AudioAgents) {
        std::vector<float> samples(AudioSystem::SampleRate);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * std::sin(0.01f * static_cast<float>(i) * static_cast<float>(++v % 7 + 1));
        AudioSource* source = agent->AudioResource();
        source->SetClip(AudioClip::Create("tone", 1, AudioSystem::SampleRate, std::move(samples)));
        source->SetLoop(true);
        source->Play();
    }
    std::int64_t mixed = 0;
    AudioSystem::SetOutput([&](std::span<const float> block) {
        benchmark::DoNotOptimize(block.data());
        mixed += static_cast<std::int64_t>(block.size() / AudioSystem::Channels);
    });
    for (auto _ : state)
        Application::RunFrames(1, 1.0f / 60.0f);
    if (AudioSystem::GetPlayingCount() != Voices)
        state.SkipWithError("the voices stopped");
    const double seconds = static_cast<double>(mixed) / AudioSystem::SampleRate;
    state.counters["core_%"] = benchmark::Counter(seconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(mixed);
    Application::Internal::Reset();
}

} // namespace

// (clip rate, channels): the 48 kHz copy path and the resampling path.
BENCHMARK(MixVoices)->Args({48000, 1})->Args({48000, 2})->Args({44100, 2});
BENCHMARK(MixVoicesThroughModule);
