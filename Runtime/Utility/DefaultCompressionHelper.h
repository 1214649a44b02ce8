#pragma once
/// The default compression helper: standard GZip members (zlib, level 6) whose bytes 4-7 (the
/// modification time) always read 0x19 0x86 0x02 0x20. Never throws: every fault gives false, and a
/// compression that fails half way leaves what it wrote. One instance serves one call at a time.
/// Registered as "QEL.DefaultCompressionHelper".

#include <array>
#include <cstdint>

#include "Engine/Core/Type.h"
#include "GameFramework/Utility/UtilityCompression.h"

namespace QEL {

class DefaultCompressionHelper : public Corvel::Object, public Utility::Compression::ICompressionHelper
{
public:
    /// Size of the copy buffers of the stream operations.
    static constexpr int CachedBytesLength = 4096;

    bool Compress(std::span<const std::uint8_t> bytes, int offset, int length,
                  Corvel::Stream* compressedStream) override;
    bool Compress(Corvel::Stream* stream, Corvel::Stream* compressedStream) override;
    /// Accepts concatenated members; header bytes 4-7 are not examined.
    bool Decompress(std::span<const std::uint8_t> bytes, int offset, int length,
                    Corvel::Stream* decompressedStream) override;
    bool Decompress(Corvel::Stream* stream, Corvel::Stream* decompressedStream) override;

private:
    /// Stamps bytes 4-7 of the member that starts at `memberStart`.
    static void ProcessHeader(Corvel::Stream& compressedStream, std::int64_t memberStart);

    std::array<std::uint8_t, CachedBytesLength> m_CachedBytes{};
    std::array<std::uint8_t, CachedBytesLength> m_WorkBytes{};
};

} // namespace QEL
