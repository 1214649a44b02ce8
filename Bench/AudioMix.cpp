// The software mix of 32 looping voices, each in a mixer group, in blocks of 1024 frames.
// "core_%" is the share of one core that mixing takes for real-time output (48 kHz stereo).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"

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

} // namespace

// (clip rate, channels): the 48 kHz copy path and the resampling path.
BENCHMARK(MixVoices)->Args({48000, 1})->Args({48000, 2})->Args({44100, 2});
