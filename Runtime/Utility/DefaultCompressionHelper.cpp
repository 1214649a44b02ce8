/*
 * Compresses and decompresses GZip data with zlib, for byte ranges and for streams. The public
 * methods check their arguments, then drive a local Deflater or Inflater, which pushes the input
 * through a fixed output buffer and writes each piece to the target stream. After a successful
 * compression, ProcessHeader goes back and overwrites four header bytes of the new member. The two
 * member buffers are shared by the methods, and a stream operation needs both at once: one for
 * input, one for output.
 */
#include "Utility/DefaultCompressionHelper.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Engine/Storage/Stream.h"

CORVEL_INTERFACE(QEL::Utility::Compression::ICompressionHelper, "QEL.Utility.Compression.ICompressionHelper")
CORVEL_TYPE(QEL::DefaultCompressionHelper, "QEL.DefaultCompressionHelper", Corvel::Object,
            QEL::Utility::Compression::ICompressionHelper)

namespace QEL {

namespace {

// inflateInit2 with this value accepts only the GZip wrapper, so raw deflate data or zlib-wrapped
// data fails.
constexpr int GzipWindowBits = 15 + 16; // deflate window 2^15, GZip wrapper
constexpr int CompressionLevel = 6;
constexpr std::uint8_t HeaderStamp[4] = {0x19, 0x86, 0x02, 0x20};

// The signs are tested first because a negative int cast to 64 bits would become huge; the 64-bit
// sum cannot wrap. For size 10, offset 8 with length 2 passes, length 3 gives 11 and is refused,
// and offset 10 with length 0 is a valid empty range.
bool RangeIsValid(std::size_t size, int offset, int length) noexcept
{
    return offset >= 0 && length >= 0 &&
           static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) <= size;
}

class Deflater
{
public:
    Deflater()
    {
        m_Ok = deflateInit2(&m_Z, CompressionLevel, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (m_Ok)
            deflateEnd(&m_Z);
    }
    // A copy would share zlib's internal state, and both destructors would release it.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    [[nodiscard]] bool Ok() const noexcept { return m_Ok; }

    // Feeds `input` (all of it) and writes what comes out; `finish` ends the member.
    bool Feed(const std::uint8_t* input, std::size_t size, bool finish, std::span<std::uint8_t> out,
              Corvel::Stream& sink)
    {
        do {
            // avail_in is narrower than size_t, so large input goes in pieces of at most 2^30
            // bytes. A length of 2147483647 makes two: 1073741824 bytes with Z_NO_FLUSH, then
            // 1073741823 with Z_FINISH.
            const std::size_t chunk = std::min<std::size_t>(size, 1u << 30);
            m_Z.next_in = const_cast<Bytef*>(input);
            m_Z.avail_in = static_cast<uInt>(chunk);
            input += chunk;
            size -= chunk;
            const int flush = finish && size == 0 ? Z_FINISH : Z_NO_FLUSH;
            int status;
            // A full output buffer may mean that more is waiting, so the loop repeats until
            // deflate leaves room. When finishing, it also waits for Z_STREAM_END, which comes
            // after the trailer.
            do {
                m_Z.next_out = out.data();
                m_Z.avail_out = static_cast<uInt>(out.size());
                status = deflate(&m_Z, flush);
                // Z_BUF_ERROR is no failure: when output ends exactly at the buffer's edge, the
                // extra call has nothing to do and reports it.
                if (status == Z_STREAM_ERROR)
                    return false;
                const std::size_t produced = out.size() - m_Z.avail_out;
                if (produced > 0)
                    sink.Write(out.first(produced));
            } while (m_Z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        } while (size > 0);
        return true;
    }

private:
    z_stream m_Z{};
    bool m_Ok = false;
};

// Decodes a sequence of GZip members with one zlib state. Feed may be called for piece after piece
// of the input; Finish must follow the last one to tell a complete member from a truncated one.
class Inflater
{
public:
    Inflater() { m_Ok = inflateInit2(&m_Z, GzipWindowBits) == Z_OK; }
    ~Inflater()
    {
        if (m_Ok)
            inflateEnd(&m_Z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    [[nodiscard]] bool Ok() const noexcept { return m_Ok; }
    /// True between members (nothing started, or the last member complete).
    [[nodiscard]] bool AtMemberEnd() const noexcept { return m_AtEnd; }

    // Feeds `input`, writing the decompressed bytes; false on data that is not GZip.
    bool Feed(const std::uint8_t* input, std::size_t size, std::span<std::uint8_t> out, Corvel::Stream& sink)
    {
        while (size > 0) {
            const std::size_t chunk = std::min<std::size_t>(size, 1u << 30);
            m_Z.next_in = const_cast<Bytef*>(input);
            m_Z.avail_in = static_cast<uInt>(chunk);
            while (m_Z.avail_in > 0) {
                // The first member needs no reset. Later, input left over after a member's end
                // must start a new one; inflateReset leaves next_in and avail_in alone, so
                // decoding goes on at the right byte.
                if (m_AtEnd && m_Started && inflateReset(&m_Z) != Z_OK) // the next concatenated member
                    return false;
                m_Started = true;
                m_AtEnd = false;
                m_Z.next_out = out.data();
                m_Z.avail_out = static_cast<uInt>(out.size());
                const int status = inflate(&m_Z, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                    return false;
                const std::size_t produced = out.size() - m_Z.avail_out;
                if (produced > 0)
                    sink.Write(out.first(produced));
                // Z_BUF_ERROR with no output and input still unread means that zlib cannot
                // advance, and going on would loop forever.
                if (status == Z_STREAM_END)
                    m_AtEnd = true;
                else if (status == Z_BUF_ERROR && produced == 0 && m_Z.avail_in > 0)
                    return false;
            }
            input += chunk;
            size -= chunk;
        }
        // Output still held back by zlib for lack of room is drained on the next call or below.
        return true;
    }

    // Empties zlib's pending output; the input must have ended exactly at a member's end.
    bool Finish(std::span<std::uint8_t> out, Corvel::Stream& sink)
    {
        // Input without a single byte never starts a member and skips the loop, so it succeeds
        // with empty output.
        while (!m_AtEnd && m_Started) {
            m_Z.next_in = nullptr;
            m_Z.avail_in = 0;
            m_Z.next_out = out.data();
            m_Z.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&m_Z, Z_NO_FLUSH);
            const std::size_t produced = out.size() - m_Z.avail_out;
            if (produced > 0)
                sink.Write(out.first(produced));
            if (status == Z_STREAM_END)
                m_AtEnd = true;
            else if (produced == 0)
                return false; // truncated
        }
        return true;
    }

private:
    z_stream m_Z{};
    bool m_Ok = false;
    bool m_Started = false;
    bool m_AtEnd = true;
};

} // namespace

void DefaultCompressionHelper::ProcessHeader(Corvel::Stream& compressedStream, std::int64_t memberStart)
{
    // The four bytes must already exist: with memberStart 100 the stream needs a length of at
    // least 108, and bytes 104 to 107 are overwritten.
    if (!compressedStream.CanSeek() || compressedStream.Length() < memberStart + 8)
        return;
    // The position is put back so that later writes continue after the member instead of over its
    // data.
    const std::int64_t position = compressedStream.Position();
    compressedStream.SetPosition(memberStart + 4);
    compressedStream.Write(std::span<const std::uint8_t>(HeaderStamp, 4));
    compressedStream.SetPosition(position);
}

bool DefaultCompressionHelper::Compress(std::span<const std::uint8_t> bytes, int offset, int length,
                                        Corvel::Stream* compressedStream)
{
    if (!compressedStream || !RangeIsValid(bytes.size(), offset, length))
        return false;
    try {
        // Taken before compressing, since the target may already hold data; -1 marks a target that
        // cannot seek, for which the stamping is skipped.
        const std::int64_t memberStart = compressedStream->CanSeek() ? compressedStream->Position() : -1;
        Deflater deflater;
        if (!deflater.Ok() || !deflater.Feed(bytes.data() + offset, static_cast<std::size_t>(length), true, m_WorkBytes,
                                             *compressedStream))
            return false;
        if (memberStart >= 0)
            ProcessHeader(*compressedStream, memberStart);
        return true;
    } catch (...) {
        return false;
    }
}

bool DefaultCompressionHelper::Compress(Corvel::Stream* stream, Corvel::Stream* compressedStream)
{
    if (!stream || !compressedStream)
        return false;
    bool result = false;
    try {
        const std::int64_t memberStart = compressedStream->CanSeek() ? compressedStream->Position() : -1;
        Deflater deflater;
        result = deflater.Ok();
        while (result) {
            const std::size_t n = stream->Read(m_CachedBytes);
            if (n == 0)
                break;
            result = deflater.Feed(m_CachedBytes.data(), n, false, m_WorkBytes, *compressedStream);
        }
        // The end of the source is known only once Read gives 0, so a separate call without input
        // finishes the member. An empty source thus still yields a valid empty member.
        result = result && deflater.Feed(nullptr, 0, true, m_WorkBytes, *compressedStream);
        if (result && memberStart >= 0)
            ProcessHeader(*compressedStream, memberStart);
    } catch (...) {
        result = false;
    }
    // Placed after the try block so that the plain input is cleared after a failure as well.
    m_CachedBytes.fill(0);
    return result;
}

bool DefaultCompressionHelper::Decompress(std::span<const std::uint8_t> bytes, int offset, int length,
                                          Corvel::Stream* decompressedStream)
{
    if (!decompressedStream || !RangeIsValid(bytes.size(), offset, length))
        return false;
    bool result = false;
    try {
        Inflater inflater;
        result = inflater.Ok() &&
                 inflater.Feed(bytes.data() + offset, static_cast<std::size_t>(length), m_CachedBytes,
                               *decompressedStream) &&
                 inflater.Finish(m_CachedBytes, *decompressedStream);
    } catch (...) {
        result = false;
    }
    m_CachedBytes.fill(0);
    return result;
}

bool DefaultCompressionHelper::Decompress(Corvel::Stream* stream, Corvel::Stream* decompressedStream)
{
    if (!stream || !decompressedStream)
        return false;
    bool result = false;
    try {
        Inflater inflater;
        result = inflater.Ok();
        while (result) {
            // Here m_WorkBytes takes the compressed input and m_CachedBytes the plain output, the
            // reverse of the stream form of Compress.
            const std::size_t n = stream->Read(m_WorkBytes);
            if (n == 0)
                break;
            result = inflater.Feed(m_WorkBytes.data(), n, m_CachedBytes, *decompressedStream);
        }
        result = result && inflater.Finish(m_CachedBytes, *decompressedStream);
    } catch (...) {
        result = false;
    }
    m_CachedBytes.fill(0);
    m_WorkBytes.fill(0);
    return result;
}

} // namespace QEL
