#pragma once
/// GZip compression of byte ranges and streams through the installed compression helper. The facade
/// checks its arguments (`GameFrameworkException`: "Compressed helper is invalid.", "Offset or length
/// is invalid.", "Stream is invalid.", "Compressed stream is invalid.", "Decompressed stream is
/// invalid.") and rethrows every exception of the helper as `GameFrameworkException` with the cause
/// attached; a helper's false result is returned as false (or as no bytes).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Corvel {
class Stream;
}

namespace QEL::Utility {

class Compression
{
public:
    class ICompressionHelper
    {
    public:
        virtual ~ICompressionHelper() = default;
        /// Compresses bytes[offset, offset + length) into the stream; true on success.
        virtual bool Compress(std::span<const std::uint8_t> bytes, int offset, int length,
                              ::Corvel::Stream* compressedStream) = 0;
        /// Compresses the rest of `stream` into `compressedStream`.
        virtual bool Compress(::Corvel::Stream* stream, ::Corvel::Stream* compressedStream) = 0;
        virtual bool Decompress(std::span<const std::uint8_t> bytes, int offset, int length,
                                ::Corvel::Stream* decompressedStream) = 0;
        virtual bool Decompress(::Corvel::Stream* stream, ::Corvel::Stream* decompressedStream) = 0;
    };

    /// Installs the helper; null uninstalls.
    static void SetCompressionHelper(std::shared_ptr<ICompressionHelper> compressionHelper);
    [[nodiscard]] static const std::shared_ptr<ICompressionHelper>& GetCompressionHelper() noexcept;

    /// The compressed bytes, or nothing when the helper failed.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> bytes,
                                                                           int offset, int length);
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> Compress(::Corvel::Stream* stream);
    static bool Compress(std::span<const std::uint8_t> bytes, ::Corvel::Stream* compressedStream);
    static bool Compress(std::span<const std::uint8_t> bytes, int offset, int length, ::Corvel::Stream* compressedStream);
    static bool Compress(::Corvel::Stream* stream, ::Corvel::Stream* compressedStream);

    /// The decompressed bytes, or nothing when the helper failed (data that is not GZip).
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> bytes,
                                                                             int offset, int length);
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> Decompress(::Corvel::Stream* stream);
    static bool Decompress(std::span<const std::uint8_t> bytes, ::Corvel::Stream* decompressedStream);
    static bool Decompress(std::span<const std::uint8_t> bytes, int offset, int length,
                           ::Corvel::Stream* decompressedStream);
    static bool Decompress(::Corvel::Stream* stream, ::Corvel::Stream* decompressedStream);
};

} // namespace QEL::Utility
