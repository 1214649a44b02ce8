/*
 * Makes a sine tone as a complete WAV file in memory: the arguments are checked first, then a
 * 44-byte header is written, then the samples, all through the two Put helpers.
 */
#include "Tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Core/Exception.h"

namespace QelPack {

namespace {

// Writes the low byte first, as WAV needs: value 0x0102 with 2 bytes gives 02 01.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Put(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<std::uint8_t> Tone(double frequency, double seconds, int rate)
{
    if (!(rate >= 8000 && rate <= 192000))
        throw Corvel::ArgumentException("The rate is from 8000 to 192000 frames per second.", "rate");
    // Negating the whole range test refuses NaN too, since these comparisons are false for NaN.
    if (!(frequency >= 1.0 && frequency <= rate / 2.0))
        throw Corvel::ArgumentException("The frequency is from 1 Hz to half the rate.", "frequency");
    if (!(seconds > 0.0 && seconds <= 60.0))
        throw Corvel::ArgumentException("A tone lasts more than 0 and at most 60 seconds.", "seconds");
    const auto frames = static_cast<std::uint32_t>(std::max(1.0, std::round(seconds * rate)));
    // Even 60 seconds at 192000 frames gives 23040000 bytes, so the 32-bit sizes cannot overflow.
    const std::uint32_t dataBytes = frames * 2;

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    Put(out, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 44 - 8 = 36.
    Put(out, 36 + dataBytes, 4);
    Put(out, "WAVE");
    Put(out, "fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2); // PCM
    Put(out, 1, 2); // mono
    Put(out, static_cast<std::uint32_t>(rate), 4);
    Put(out, static_cast<std::uint32_t>(rate) * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    Put(out, "data");
    Put(out, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double s = 0.5 * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
        const auto sample = static_cast<std::int16_t>(std::lround(s * 32767.0)); // |s| <= 0.5: in range
        Put(out, static_cast<std::uint16_t>(sample), 2);
    }
    return out;
}

} // namespace QelPack
