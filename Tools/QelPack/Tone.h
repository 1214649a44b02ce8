#pragma once
// Sine tones as WAV files (16-bit PCM, mono): the sample package's clips are made by the build.

#include <cstdint>
#include <vector>

namespace QelPack {

/// A sine of `frequency` Hz at half amplitude, `seconds` long at `rate` frames per second, as the bytes
/// of a WAV file. Throws `Corvel::ArgumentException` unless 1 <= frequency <= rate / 2,
/// 0 < seconds <= 60 and 8000 <= rate <= 192000.
std::vector<std::uint8_t> Tone(double frequency, double seconds, int rate);

} // namespace QelPack
