/*
 * Turns encoded sound bytes, or samples that are already decoded, into clips. `Decode` hands
 * libsndfile a set of callbacks that read from memory, checks the header it reports, and copies
 * the samples out block by block; `Create` checks the caller's samples and takes them over. Both
 * end by reporting the clip's name and its size in bytes to its loaded-object handle.
 */
#include "Engine/Audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "Engine/Core/Exception.h"

CORVEL_TYPE(Corvel::AudioClip, "Corvel.AudioClip")

namespace Corvel {

namespace {

/// A read-only file over bytes in memory, for libsndfile's virtual I/O.
struct MemoryFile
{
    // A view only: the caller's bytes have to outlive the decoding.
    std::span<const std::uint8_t> Bytes;
    sf_count_t Position = 0;
};

sf_count_t Length(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->Bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->Bytes.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = f->Position;
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    // Compares against the room left instead of adding first, so a huge offset can't overflow.
    // With 100 bytes and a base of 40, an offset of 70 exceeds the remaining 60 and is refused,
    // leaving the position as it was.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base))
        return -1;
    f->Position = base + offset;
    return f->Position;
}

sf_count_t Read(void* out, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->Bytes.size());
    // Cuts the request to what is left: 10 bytes asked for at position 95 of 100 give 5. At the
    // end, or for a negative count, the result is 0.
    const sf_count_t n = std::clamp<sf_count_t>(size - f->Position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0)
        std::memcpy(out, f->Bytes.data() + f->Position, static_cast<std::size_t>(n));
    f->Position += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t Tell(void* user)
{
    return static_cast<MemoryFile*>(user)->Position;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, std::string name)
{
    auto fail = [&](const std::string& what) { throw FormatException("Audio clip '" + name + "': " + what); };
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sound == nullptr)
        fail(sf_strerror(nullptr));
    // Closes the handle on each way out, including the exceptions thrown by `fail` below.
    struct Closer
    {
        SNDFILE* Sound;
        ~Closer() { sf_close(Sound); }
    } closer{sound};
    if (info.channels <= 0 || info.samplerate <= 0)
        fail("no channels or no sample rate");
    if (info.frames <= 0)
        fail("no samples");
    if (info.frames > MaxFrames)
        fail("longer than an hour");

    // Read in blocks: the reported length may be more than the bytes hold.
    const int channels = info.channels;
    const int kept = std::min(channels, 2);
    std::vector<float> data;
    // libsndfile writes whole frames, so the block needs room for all channels, also those that
    // are dropped afterwards.
    std::vector<float> block(static_cast<std::size_t>(4096) * static_cast<std::size_t>(channels));
    sf_count_t total = 0;
    while (total < info.frames) {
        const sf_count_t got = sf_readf_float(sound, block.data(), 4096);
        if (got <= 0)
            break;
        // With six channels, frame 2 starts at index 12: 12 and 13 are kept, 14 to 17 skipped.
        for (sf_count_t i = 0; i < got; ++i)
            for (int c = 0; c < kept; ++c)
                data.push_back(block[static_cast<std::size_t>(i * channels + c)]);
        total += got;
    }
    if (total == 0)
        fail("no samples");
    auto clip = std::make_shared<AudioClip>();
    clip->m_Name = std::move(name);
    clip->m_Channels = kept;
    clip->m_Frequency = info.samplerate;
    clip->m_Data = std::move(data);
    clip->m_Loaded.SetName(clip->m_Name);
    clip->m_Loaded.SetSize(static_cast<std::int64_t>(clip->m_Data.size() * sizeof(float)));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency, std::vector<float> samples)
{
    if (channels < 1 || channels > 2)
        throw ArgumentException("An audio clip has one or two channels.", "channels");
    if (frequency <= 0)
        throw ArgumentException("The sample rate must be positive.", "frequency");
    // The channel count was checked above, so this can't divide by zero. Five stereo samples are
    // refused; an empty vector passes, unlike an empty sound in `Decode`.
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        throw ArgumentException("The samples are no whole number of frames.", "samples");
    auto clip = std::make_shared<AudioClip>();
    clip->m_Name = std::move(name);
    clip->m_Channels = channels;
    clip->m_Frequency = frequency;
    clip->m_Data = std::move(samples);
    // Reads the member, since `name` has been moved from.
    clip->m_Loaded.SetName(clip->m_Name);
    clip->m_Loaded.SetSize(static_cast<std::int64_t>(clip->m_Data.size() * sizeof(float)));
    return clip;
}

} // namespace Corvel
