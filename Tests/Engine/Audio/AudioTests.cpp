/*
 * Checks clip decoding, mixer groups with their decibel parameters, and the mixing of playing
 * sources against values worked out by hand. Wav, Ogg and Tone produce the input in memory, so the
 * decoding test needs no sound files. The fixture installs an output callback that appends mixed
 * blocks to m_Out; running application frames therefore yields stereo samples to compare, while
 * the resampling test calls AudioSystem::Mix on its own buffer. The output and the listener's
 * volume and position are set through static calls rather than per source, so a value set early in
 * a test applies to what follows in it.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Exception.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Transform.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

/// A 16-bit PCM WAV file of the given interleaved samples.
std::vector<std::uint8_t> Wav(int channels, int rate, const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> out;
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
    // chunk's tag and size. The truncation test relies on this figure.
    out.reserve(44 + samples.size() * 2);
    // Writes the lowest bytes of the value, least significant first, whatever the host's byte
    // order: 48000 (0xBB80) in four bytes becomes 80 BB 00 00.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes, hence 44 - 8 = 36 plus the
    // samples.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame, then bits per sample; 44100 Hz stereo gives 176400,
    // 4 and 16.
    put(static_cast<std::uint32_t>(rate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (std::int16_t s : samples)
        put(static_cast<std::uint16_t>(s), 2);
    return out;
}

/// An OGG/Vorbis file of the given mono samples, encoded in memory.
std::vector<std::uint8_t> Ogg(int rate, const std::vector<float>& samples)
{
    // A growing buffer with a cursor stands in for a file. It reaches the callbacks through the
    // user pointer, because lambdas that become C function pointers cannot capture anything.
    struct File
    {
        std::vector<std::uint8_t> Bytes;
        sf_count_t Position = 0;
    } file;
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) { return static_cast<sf_count_t>(static_cast<File*>(u)->Bytes.size()); };
    io.seek = [](sf_count_t offset, int whence, void* u) {
        auto* f = static_cast<File*>(u);
        const sf_count_t base = whence == SEEK_CUR ? f->Position : whence == SEEK_END ? static_cast<sf_count_t>(f->Bytes.size()) : 0;
        f->Position = base + offset;
        return f->Position;
    };
    io.read = [](void* out, sf_count_t count, void* u) {
        auto* f = static_cast<File*>(u);
        // A read is cut to the bytes left, and gives 0 rather than a negative count when the
        // cursor is at or past the end.
        const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, static_cast<sf_count_t>(f->Bytes.size()) - f->Position));
        std::memcpy(out, f->Bytes.data() + f->Position, static_cast<std::size_t>(n));
        f->Position += n;
        return n;
    };
    io.write = [](const void* in, sf_count_t count, void* u) {
        auto* f = static_cast<File*>(u);
        // The buffer grows only when the write passes its end, so an encoder that seeks back
        // overwrites bytes in place without losing those after them.
        if (f->Bytes.size() < static_cast<std::size_t>(f->Position + count))
            f->Bytes.resize(static_cast<std::size_t>(f->Position + count));
        std::memcpy(f->Bytes.data() + f->Position, in, static_cast<std::size_t>(count));
        f->Position += count;
        return count;
    };
    io.tell = [](void* u) { return static_cast<File*>(u)->Position; };
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    // EXPECT is used because ASSERT returns void and cannot stand in a function with a result. On
    // failure the test is marked failed and the caller gets an empty vector.
    EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
    if (sound == nullptr)
        return {};
    sf_writef_float(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing flushes what the encoder still holds, so the bytes are complete only after this call
    // and must not be copied earlier.
    sf_close(sound);
    return file.Bytes;
}

/// A sine tone at 440 Hz as 16-bit samples.
std::vector<std::int16_t> Tone(int frames, int channels, int rate, double amplitude)
{
    std::vector<std::int16_t> s;
    // Samples are interleaved, frame by frame. Adding c shifts each further channel by one radian,
    // so left and right differ and a swap would be noticed. The product is already a double when
    // divided by the rate, so no integer division occurs.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(static_cast<std::int16_t>(
                std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * 440.0 * i / rate + c))));
    return s;
}

class AudioTests : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Blocks are appended, not replaced, so m_Out covers everything mixed since the test began
        // or last cleared it.
        AudioSystem::SetOutput([this](std::span<const float> block) { m_Out.insert(m_Out.end(), block.begin(), block.end()); });
    }

    // Puts each source on a new object of its own. A null group is allowed and leaves the signal
    // without any mixer gain.
    AudioSource* Source(std::shared_ptr<AudioClip> clip, std::shared_ptr<AudioMixerGroup> group)
    {
        auto* source = GameObject::Create("Voice")->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        source->SetOutputAudioMixerGroup(std::move(group));
        return source;
    }

    // Interleaved stereo output: frame f has its left sample at 2 * f and its right one at 2 * f +
    // 1.
    std::vector<float> m_Out;
};

std::shared_ptr<AudioMixer> TwoGroupMixer()
{
    // Gives four groups: Master, Music, Sound and the "0" below Sound. That last one has no volume
    // of its own, so a voice routed there shows whether its parent's gain is passed down.
    return AudioMixer::FromJson(nlohmann::json::parse(R"({
        "name": "Master", "volume": 0, "children": [
            { "name": "Music", "exposedVolume": "MusicVolume" },
            { "name": "Sound", "exposedVolume": "SoundVolume", "children": [ { "name": "0" } ] } ] })"));
}

TEST_F(AudioTests, TwoVoicesInTwoGroupsAtSetLevels)
{
    auto mixer = TwoGroupMixer();
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -20.0f));        // x 0.1
    ASSERT_TRUE(mixer->SetFloat("SoundVolume", -6.0205999f));   // x 0.5
    AudioListener::SetVolume(0.5f);

    // A mono ramp of 1000 frames and a looping stereo clip of 300 frames with distinct channels.
    std::vector<float> ramp(1000);
    // Each ramp frame has its own value, so a start that is off by even one frame changes the
    // output by 0.001 * 0.04 = 4e-5, well above the tolerance of 1e-6.
    for (int i = 0; i < 1000; ++i)
        ramp[i] = static_cast<float>(i) / 1000.0f;
    std::vector<float> stereo(600);
    for (int i = 0; i < 300; ++i) {
        stereo[2 * i] = 0.25f;
        // The right channel changes sign on each frame, which exposes swapped channels and a loop
        // that wraps at the wrong frame.
        stereo[2 * i + 1] = (i % 2 == 0) ? -0.5f : 0.5f;
    }
    AudioSource* music = Source(AudioClip::Create("ramp", 1, 48000, ramp), mixer->FindMatchingGroups("Master/Music")[0]);
    AudioSource* sound = Source(AudioClip::Create("square", 2, 48000, stereo), mixer->FindMatchingGroups("Master/Sound/0")[0]);
    music->SetVolume(0.8f);
    sound->SetLoop(true);
    music->Play();
    sound->Play();
    EXPECT_EQ(music->GetInstanceID(), music->GetInstanceID());
    EXPECT_NE(music->GetInstanceID(), sound->GetInstanceID());

    // At 48000 Hz a sixtieth of a second is 800 frames, or 1600 floats in stereo. The 300-frame
    // loop does not divide 800, so it has to wrap inside a block and carry its position into the
    // next one.
    Application::RunFrames(2, 1.0f / 60.0f); // 800 frames each
    ASSERT_EQ(m_Out.size(), 2u * 1600u);
    EXPECT_EQ(AudioSystem::GetFrameCount(), 1600);
    for (int f = 0; f < 1600; ++f) {
        // The gains multiply: source 0.8, Music 0.1 and listener 0.5 give 0.04, so frame 500
        // contributes 0.5 * 0.04 = 0.02. The mono clip goes to both channels at equal level and is
        // silent from frame 1000 on.
        const float m = f < 1000 ? ramp[f] * 0.8f * 0.1f * 0.5f : 0.0f;
        const int k = f % 300;
        // The sound keeps its source volume of 1; Sound's 0.5 and the listener's 0.5 leave a
        // quarter, so its left channel is 0.0625 throughout.
        EXPECT_NEAR(m_Out[2 * f], m + stereo[2 * k] * 0.5f * 0.5f, 1e-6f) << f;
        EXPECT_NEAR(m_Out[2 * f + 1], m + stereo[2 * k + 1] * 0.5f * 0.5f, 1e-6f) << f;
    }
    EXPECT_FALSE(music->IsPlaying()); // a clip that does not loop ends once mixed to its end
    EXPECT_TRUE(sound->IsPlaying());
    // Five full loops use 1500 of the 1600 frames, leaving the position at 100.
    EXPECT_EQ(sound->GetTimeSamples(), 1600 % 300);
    EXPECT_EQ(AudioSystem::GetPlayingCount(), 1);

    // Stopped, disabled and destroyed sources fall silent.
    m_Out.clear();
    sound->gameObject()->SetActive(false);
    EXPECT_FALSE(sound->IsPlaying());
    Application::RunFrames(1, 1.0f / 60.0f);
    // With no voice playing the output still receives a full block, filled with zeros.
    EXPECT_EQ(m_Out, std::vector<float>(1600, 0.0f));
    sound->gameObject()->SetActive(true);
    sound->Play();
    // The source is destroyed while playing and must leave the playing count at once. The frame
    // run afterwards mixes again, which would reveal a voice still tied to the destroyed object.
    DestroyImmediate(sound->gameObject());
    EXPECT_EQ(AudioSystem::GetPlayingCount(), 0);
    Application::RunFrames(1, 1.0f / 60.0f);
}

TEST_F(AudioTests, GroupLookupMatchesWholeSegments)
{
    // The cast gives null both for a missing resource and for one of another type; the assertion
    // stops the test before the mixer is used.
    auto mixer = std::dynamic_pointer_cast<AudioMixer>(Resources::LoadObject("AudioMixer"));
    ASSERT_NE(mixer, nullptr);
    auto paths = [&](std::string_view query) {
        std::vector<std::string> out;
        for (const auto& group : mixer->FindMatchingGroups(query))
            out.push_back(group->GetPath());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(paths("Master/Sound"), V{"Master/Sound"});
    EXPECT_EQ(paths("Master/Sound3D"), V{"Master/Sound3D"});
    // A query matches the end of a group's path, in whole segments. "Sound" therefore finds
    // Master/Sound but neither Master/Sound3D nor Master/UISound, and children of a match are not
    // included.
    EXPECT_EQ(paths("Sound"), V{"Master/Sound"});
    EXPECT_EQ(paths("Master"), V{"Master"});
    EXPECT_EQ(paths("Master/Music/0"), V{"Master/Music/0"});
    // Several groups can match, and they come in tree order.
    EXPECT_EQ(paths("0"), (V{"Master/Sound/0", "Master/Sound3D/0", "Master/UISound/0", "Master/Music/0",
                            "Master/Voice/0"}));
    // The misses cover a segment cut at its end or start, an empty query, a trailing slash,
    // segments in the wrong order and a child that does not exist.
    for (const char* miss : {"Master/Soun", "aster/Sound", "", "Master/", "Sound/Master", "Master/Sound/1"})
        EXPECT_EQ(paths(miss), V{}) << miss;
    const auto group = mixer->FindMatchingGroups("Master/Voice")[0];
    EXPECT_EQ(group->GetName(), "Voice");
    EXPECT_EQ(group->GetParent(), mixer->GetGroups()[0].get());
    EXPECT_EQ(group->GetAudioMixer(), mixer.get());
    EXPECT_EQ(mixer->GetExposedParameterNames(),
              (V{"SoundVolume", "Sound3DVolume", "UISoundVolume", "MusicVolume", "VoiceVolume"}));
}

TEST_F(AudioTests, ExposedDecibelParameters)
{
    auto mixer = TwoGroupMixer();
    // A value no parameter has, so an unwritten output can be told from a real reading; the failed
    // lookups below use it again.
    float value = 123.0f;
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -80.0f));
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_EQ(value, -80.0f);
    const auto music = mixer->FindMatchingGroups("Music")[0];
    // Decibels become a factor through 10^(dB / 20), so -80 gives 10^-4.
    EXPECT_NEAR(music->GetGain(), 1e-4f, 1e-9f);
    // The tolerance of zero demands exactly 1: turning Music down must not touch a group in
    // another branch.
    EXPECT_NEAR(mixer->FindMatchingGroups("Sound/0")[0]->GetGain(), 1.0f, 0.0f);

    value = 123.0f;
    // "Music" is a group here, not an exposed parameter, and the two kinds of name are looked up
    // separately.
    EXPECT_FALSE(mixer->GetFloat("Music", value)); // names are exact
    EXPECT_FALSE(mixer->GetFloat("musicvolume", value));
    EXPECT_EQ(value, 123.0f);
    EXPECT_FALSE(mixer->SetFloat("VoiceVolume", -3.0f));
    // NaN is refused instead of stored, as the unchanged -80 below confirms.
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_EQ(value, -80.0f);

    // A bad tree is refused with its place, and the mixer keeps what it had.
    const char* bad[] = {
        R"({ "name": "Master", "children": [ { "name": "A/B" } ] })",
        R"({ "name": "Master", "exposedVolume": "X", "children": [ { "name": "A", "exposedVolume": "X" } ] })",
        R"({ "name": "" })",
        R"({ "name": "Master", "volume": "loud" })",
        R"({ "name": "Master", "volume": 1e300 })",
        R"({ "name": "Master", "colour": 1 })",
    };
    for (const char* text : bad) {
        // The trees fail, in turn, for a slash in a group name (it separates path segments), an
        // exposed name used twice, an empty name, a volume that is text, a volume beyond the range
        // of float, and an unknown key.
        EXPECT_THROW(mixer->Load(nlohmann::json::parse(text)), FormatException) << text;
        EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
        // Four groups and the old -80 after each refusal mean that a tree failing halfway, as the
        // duplicate does at its child, has replaced nothing.
        EXPECT_EQ(mixer->GetGroups().size(), 4u);
    }
}

TEST_F(AudioTests, DecodesGeneratedWav)
{
    const std::vector<std::int16_t> mono = Tone(4800, 1, 48000, 0.5);
    auto clip = AudioClip::Decode(Wav(1, 48000, mono), "tone");
    EXPECT_EQ(clip->GetName(), "tone");
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_EQ(clip->GetFrequency(), 48000);
    EXPECT_EQ(clip->GetSamples(), 4800);
    EXPECT_FLOAT_EQ(clip->GetLength(), 0.1f);
    ASSERT_EQ(clip->GetData().size(), mono.size());
    // Exact equality is sound here: a 16-bit integer divided by 32768 fits a float without
    // rounding. ASSERT ends at the first wrong sample instead of reporting thousands.
    for (std::size_t i = 0; i < mono.size(); ++i)
        ASSERT_EQ(clip->GetData()[i], mono[i] / 32768.0f) << i;

    const std::vector<std::int16_t> stereo = Tone(441, 2, 44100, 0.25);
    auto clip2 = AudioClip::Decode(Wav(2, 44100, stereo), "stereo");
    EXPECT_EQ(clip2->GetChannels(), 2);
    // GetSamples counts frames, not values: 441 stereo frames hold 882 values and last 441 / 44100
    // = 0.01 s.
    EXPECT_EQ(clip2->GetSamples(), 441);
    EXPECT_FLOAT_EQ(clip2->GetLength(), 0.01f);
    // Index 1 is the right channel of the first frame. The phase shift in Tone makes it about 6893
    // while the left is 0, so mixed-up channels would show.
    EXPECT_EQ(clip2->GetData()[1], stereo[1] / 32768.0f);

    // OGG/Vorbis is lossy: the tone comes back close, at its length and rate.
    std::vector<float> tone(24000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    auto ogg = AudioClip::Decode(Ogg(48000, tone), "tone.ogg");
    EXPECT_EQ(ogg->GetChannels(), 1);
    EXPECT_EQ(ogg->GetFrequency(), 48000);
    EXPECT_EQ(ogg->GetSamples(), 24000);
    double error = 0.0;
    for (std::size_t i = 0; i < tone.size(); ++i)
        error = std::max(error, static_cast<double>(std::abs(ogg->GetData()[i] - tone[i])));
    EXPECT_LT(error, 0.05);

    // A header that promises more than the bytes hold keeps what is there.
    std::vector<std::uint8_t> cut = Wav(1, 48000, mono);
    // Keeps the header and 200 bytes of samples. The data chunk still claims 9600 bytes, but only
    // 100 mono samples of two bytes are present.
    cut.resize(44 + 200);
    EXPECT_EQ(AudioClip::Decode(cut, "cut")->GetSamples(), 100);

    // The RIFF and WAVE tags are right but no chunk follows, so checking the tags alone would not
    // reject this.
    const std::uint8_t junk[] = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'};
    try {
        (void)AudioClip::Decode(junk, "junk");
        ADD_FAILURE() << "junk decoded";
    } catch (const FormatException& e) {
        // rfind with position 0 tests for a prefix: the message has to start with the clip's name,
        // whatever detail comes after it.
        EXPECT_EQ(std::string(e.what()).rfind("Audio clip 'junk': ", 0), 0u) << e.what();
    }
    EXPECT_THROW((void)AudioClip::Decode({}, "empty"), FormatException);
    // A well-formed file without any samples is refused like an empty one.
    EXPECT_THROW((void)AudioClip::Decode(Wav(1, 48000, {}), "silent"), FormatException);
}

TEST_F(AudioTests, OtherRatesAreResampled)
{
    // 24 kHz: each clip frame spans two output frames, the second halfway to the next.
    AudioSource* source = Source(AudioClip::Create("slow", 1, 24000, {0.0f, 1.0f, 0.5f, 0.25f}), nullptr);
    source->Play();
    std::vector<float> out(2 * 10);
    AudioSystem::Mix(out);
    // Output frame f reads the clip at f / 2: frame 3 lies between 1.0 and 0.5 and gives 0.75.
    // Frame 7 has no following clip frame, so the last value 0.25 is held; after that the voice
    // has ended and the rest is silence.
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.75f, 0.5f, 0.375f, 0.25f, 0.25f, 0.0f, 0.0f};
    for (int f = 0; f < 10; ++f) {
        EXPECT_FLOAT_EQ(out[2 * f], expected[f]) << f;
        EXPECT_FLOAT_EQ(out[2 * f + 1], expected[f]) << f;
    }
    EXPECT_FALSE(source->IsPlaying());

    // Looping: the last frame leads back to the first.
    source->SetClip(AudioClip::Create("loop", 1, 24000, {0.0f, 1.0f}));
    source->SetLoop(true);
    source->Play();
    // The buffer still holds the first mix, so these values also require Mix to overwrite it
    // rather than add to it.
    AudioSystem::Mix(out);
    // Frame 3 lies between the last value 1 and the first value 0 and gives 0.5; without the wrap
    // it would hold 1.
    const float looped[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f};
    for (int f = 0; f < 10; ++f)
        EXPECT_FLOAT_EQ(out[2 * f], looped[f]) << f;
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioTests, SourceSettingsAndDistance)
{
    AudioSource* source = Source(AudioClip::Create("one", 1, 48000, std::vector<float>(48000, 1.0f)), nullptr);
    for (auto [in, out] : {std::pair{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f},
                           {std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        // Volumes are clamped to 0 to 1, and NaN becomes 0 so that it cannot spread into the mix.
        source->SetVolume(in);
        EXPECT_EQ(source->GetVolume(), out) << in;
    }
    source->SetVolume(1.0f);
    EXPECT_FLOAT_EQ(source->GetClip()->GetLength(), 1.0f);

    struct Case
    {
        float Blend;
        AudioRolloffMode Mode;
        float Min, Max, Distance, Gain;
    };
    // Logarithmic gain is minimum / distance, 1 / 4 = 0.25, and stays 1 inside the minimum
    // distance. Linear gain falls from the minimum to the maximum, (10 - 5) / 10 = 0.5, and is 0
    // beyond it. The blend mixes the result with full level: 0.5 * 1 + 0.5 * 0.25 = 0.625.
    const Case cases[] = {
        {0.0f, AudioRolloffMode::Logarithmic, 1, 500, 4, 1.0f},
        {1.0f, AudioRolloffMode::Logarithmic, 1, 500, 4, 0.25f},
        {1.0f, AudioRolloffMode::Logarithmic, 1, 2, 4, 0.5f}, // held from the maximum distance on
        {0.5f, AudioRolloffMode::Logarithmic, 1, 500, 4, 0.625f},
        {1.0f, AudioRolloffMode::Logarithmic, 5, 500, 4, 1.0f},
        {1.0f, AudioRolloffMode::Linear, 0, 10, 5, 0.5f},
        {1.0f, AudioRolloffMode::Linear, 0, 10, 12, 0.0f},
    };
    // The sources share this height of 1, so the distance is exactly their z value. A distance
    // taken from the origin instead would give about 4.12 for 4 and fail.
    AudioListener::SetPosition(Vector3(0, 1, 0));
    for (const Case& c : cases) {
        source->SetSpatialBlend(c.Blend);
        source->SetRolloffMode(c.Mode);
        source->SetMinDistance(c.Min);
        source->SetMaxDistance(c.Max);
        source->transform()->SetPosition(Vector3(0, 1, c.Distance));
        EXPECT_FLOAT_EQ(source->GetEffectiveGain(), c.Gain) << c.Distance;
    }
    // The last case left the maximum at 10; a larger minimum raises it, so the maximum never ends
    // up below the minimum.
    source->SetMinDistance(20);
    EXPECT_EQ(source->GetMaxDistance(), 20.0f);
    AudioListener::SetVolume(-1.0f);
    EXPECT_EQ(AudioListener::GetVolume(), 0.0f);

    // Without an output, playing still moves on with the clock.
    AudioSystem::SetOutput(nullptr);
    source->Play();
    // Thirty frames of 800 samples are 24000, half of the one-second clip. The voice advances
    // although the listener volume is 0 and the last case left its distance gain at 0 as well.
    Application::RunFrames(30, 1.0f / 60.0f);
    EXPECT_EQ(source->GetTimeSamples(), 24000);
    EXPECT_FLOAT_EQ(source->GetTime(), 0.5f);
    EXPECT_TRUE(m_Out.empty());
    // Changing the clip stops; a source without a clip does not play.
    source->SetClip(nullptr);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

} // namespace
} // namespace CorvelTest
