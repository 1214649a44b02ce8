/*
 * Routes compression and decompression of byte ranges and streams to one shared, replaceable
 * helper. Overloads that take a whole span add its length, and those that return bytes run the
 * matching stream overload on a temporary memory stream, so each path ends in one of four checked
 * functions. Those four check the helper first, then the input, then the output stream, and only
 * then call the helper inside a wrapper that converts its exceptions. A helper must be installed
 * before the first use.
 */
#include "GameFramework/Utility/UtilityCompression.h"

#include <limits>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL::Utility {

namespace {

// Shared by all callers; null until SetCompressionHelper installs a helper.
std::shared_ptr<Compression::ICompressionHelper> s_CompressionHelper;

// The sum is taken in 64 bits, so two large ints cannot overflow it, and negatives are refused
// before the casts could turn them into huge values. With size 10, offset 8 and length 3 give 11
// and fail, while offset 10 with length 0 passes as an empty range.
bool RangeIsValid(std::size_t size, int offset, int length) noexcept
{
    return offset >= 0 && length >= 0 &&
           static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) <= size;
}

// The helper takes its length as an int, so a larger span is refused here rather than narrowed to
// a wrong length.
int WholeLength(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw GameFrameworkException("Offset or length is invalid.");
    return static_cast<int>(bytes.size());
}

Compression::ICompressionHelper& Helper()
{
    if (!s_CompressionHelper)
        throw GameFrameworkException("Compressed helper is invalid.");
    return *s_CompressionHelper;
}

// Runs the helper call, wrapping whatever it throws.
template <class F>
bool Call(bool compress, F&& call)
{
    // Only the helper's own work runs inside this try. The argument checks happen before Call, so
    // their messages reach the caller unwrapped.
    try {
        return call();
    } catch (...) {
        // The exception is captured as a pointer so that it can serve both as the text for '{0}'
        // and as the attached cause, whatever its type.
        const std::exception_ptr error = std::current_exception();
        throw GameFrameworkException(Text::Format(compress ? "Can not compress with exception '{0}'."
                                                           : "Can not decompress with exception '{0}'.",
                                                  error),
                                     error);
    }
}

// Gives intoStream a temporary memory stream and returns what was written there. Exceptions pass
// straight through, as the stream overload being called has already wrapped the helper's.
template <class F>
std::optional<std::vector<std::uint8_t>> ToBytes(F&& intoStream)
{
    ::Corvel::MemoryStream stream;
    // On a false result, anything already written to the stream is dropped with it, so the caller
    // gets no partial output.
    if (!intoStream(&stream))
        return std::nullopt;
    return stream.ToArray();
}

} // namespace

void Compression::SetCompressionHelper(std::shared_ptr<ICompressionHelper> compressionHelper)
{
    s_CompressionHelper = std::move(compressionHelper);
}

const std::shared_ptr<Compression::ICompressionHelper>& Compression::GetCompressionHelper() noexcept
{
    return s_CompressionHelper;
}

std::optional<std::vector<std::uint8_t>> Compression::Compress(std::span<const std::uint8_t> bytes)
{
    // WholeLength runs before the helper is looked up, so an oversized span is reported even when
    // no helper is installed.
    return Compress(bytes, 0, WholeLength(bytes));
}

std::optional<std::vector<std::uint8_t>> Compression::Compress(std::span<const std::uint8_t> bytes, int offset,
                                                               int length)
{
    // The extra stream argument selects the bool overload, which does the checking; this form adds
    // no checks of its own.
    return ToBytes([&](::Corvel::Stream* s) { return Compress(bytes, offset, length, s); });
}

std::optional<std::vector<std::uint8_t>> Compression::Compress(::Corvel::Stream* stream)
{
    return ToBytes([&](::Corvel::Stream* s) { return Compress(stream, s); });
}

bool Compression::Compress(std::span<const std::uint8_t> bytes, ::Corvel::Stream* compressedStream)
{
    return Compress(bytes, 0, WholeLength(bytes), compressedStream);
}

bool Compression::Compress(std::span<const std::uint8_t> bytes, int offset, int length,
                           ::Corvel::Stream* compressedStream)
{
    // Fetched first, so a missing helper is reported ahead of a bad range or a null stream.
    ICompressionHelper& helper = Helper();
    if (!RangeIsValid(bytes.size(), offset, length))
        throw GameFrameworkException("Offset or length is invalid.");
    if (!compressedStream)
        throw GameFrameworkException("Compressed stream is invalid.");
    // The flag only selects the wording of the wrapped error; the helper's true or false is passed
    // on as it is.
    return Call(true, [&] { return helper.Compress(bytes, offset, length, compressedStream); });
}

bool Compression::Compress(::Corvel::Stream* stream, ::Corvel::Stream* compressedStream)
{
    ICompressionHelper& helper = Helper();
    if (!stream)
        throw GameFrameworkException("Stream is invalid.");
    if (!compressedStream)
        throw GameFrameworkException("Compressed stream is invalid.");
    return Call(true, [&] { return helper.Compress(stream, compressedStream); });
}

std::optional<std::vector<std::uint8_t>> Compression::Decompress(std::span<const std::uint8_t> bytes)
{
    return Decompress(bytes, 0, WholeLength(bytes));
}

std::optional<std::vector<std::uint8_t>> Compression::Decompress(std::span<const std::uint8_t> bytes, int offset,
                                                                 int length)
{
    return ToBytes([&](::Corvel::Stream* s) { return Decompress(bytes, offset, length, s); });
}

std::optional<std::vector<std::uint8_t>> Compression::Decompress(::Corvel::Stream* stream)
{
    return ToBytes([&](::Corvel::Stream* s) { return Decompress(stream, s); });
}

bool Compression::Decompress(std::span<const std::uint8_t> bytes, ::Corvel::Stream* decompressedStream)
{
    return Decompress(bytes, 0, WholeLength(bytes), decompressedStream);
}

bool Compression::Decompress(std::span<const std::uint8_t> bytes, int offset, int length,
                             ::Corvel::Stream* decompressedStream)
{
    // Same order of checks as in Compress: helper, range, output stream.
    ICompressionHelper& helper = Helper();
    if (!RangeIsValid(bytes.size(), offset, length))
        throw GameFrameworkException("Offset or length is invalid.");
    if (!decompressedStream)
        throw GameFrameworkException("Decompressed stream is invalid.");
    return Call(false, [&] { return helper.Decompress(bytes, offset, length, decompressedStream); });
}

bool Compression::Decompress(::Corvel::Stream* stream, ::Corvel::Stream* decompressedStream)
{
    ICompressionHelper& helper = Helper();
    if (!stream)
        throw GameFrameworkException("Stream is invalid.");
    if (!decompressedStream)
        throw GameFrameworkException("Decompressed stream is invalid.");
    // Passing false makes a failure here read as a decompression error.
    return Call(false, [&] { return helper.Decompress(stream, decompressedStream); });
}

} // namespace QEL::Utility
