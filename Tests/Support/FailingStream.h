/*
 * Simulates a source that breaks partway: a countdown in Read decides when it fails, and the other
 * members give fixed answers that do not depend on what was read.
 */
#pragma once
// A read-only stream of `fill` bytes whose reads fail with an IOException after `okReads` reads.

#include <algorithm>
#include <cstdint>
#include <span>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/Stream.h"

namespace QELTest {

class FailingStream : public Corvel::Stream
{
public:
    explicit FailingStream(int okReads, std::uint8_t fill = 0x5A) : m_OkReads(okReads), m_Fill(fill) {}
    bool CanRead() const noexcept override { return true; }
    bool CanWrite() const noexcept override { return false; }
    bool CanSeek() const noexcept override { return false; }
    using Corvel::Stream::Read;
    std::size_t Read(std::span<std::uint8_t> buffer) override
    {
        // The old value is tested before the decrement, so okReads = 2 fills two buffers and
        // throws on the third call; 0 or less throws on the first. Calls after a failure fail as
        // well.
        if (m_OkReads-- <= 0)
            throw Corvel::IOException("read failed");
        std::fill(buffer.begin(), buffer.end(), m_Fill);
        // A successful read fills the whole buffer, so it does not signal an end of data, even
        // past Length.
        return buffer.size();
    }
    void Write(std::span<const std::uint8_t>) override { throw Corvel::NotSupportedException("write"); }
    std::int64_t Seek(std::int64_t, Corvel::SeekOrigin) override { throw Corvel::NotSupportedException("seek"); }
    std::int64_t Length() const override { return 1 << 20; }
    void SetLength(std::int64_t) override {}
    std::int64_t Position() const override { return 0; }
    void Flush() override {}
    void Close() override {}

private:
    int m_OkReads;
    std::uint8_t m_Fill;
};

} // namespace QELTest
