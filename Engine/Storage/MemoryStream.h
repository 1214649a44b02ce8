#pragma once
/// A stream over bytes in memory: growable (owning its buffer), or over a fixed buffer the caller owns,
/// which it can overwrite but not outgrow.

#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Storage/Stream.h"

namespace Corvel {

class MemoryStream final : public Stream
{
public:
    /// An empty growable stream.
    MemoryStream() = default;
    /// A growable stream holding `bytes`, positioned at 0.
    explicit MemoryStream(std::vector<std::uint8_t> bytes);
    /// A fixed-size stream over `buffer` (not copied; must outlive the stream); length = buffer size.
    MemoryStream(std::span<std::uint8_t> buffer, bool writable);
    /// A read-only fixed-size stream over `buffer` (not copied; must outlive the stream).
    explicit MemoryStream(std::span<const std::uint8_t> buffer);

    using Stream::Read;
    using Stream::Write;

    [[nodiscard]] bool CanRead() const noexcept override { return !m_Closed; }
    [[nodiscard]] bool CanWrite() const noexcept override { return !m_Closed && m_Writable; }
    [[nodiscard]] bool CanSeek() const noexcept override { return !m_Closed; }
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    [[nodiscard]] std::int64_t Length() const override;
    void SetLength(std::int64_t length) override;
    [[nodiscard]] std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    void Flush() override {}
    void Close() override { m_Closed = true; }
    [[nodiscard]] int ReadByte() override;

    /// Whether the stream may grow past its buffer.
    [[nodiscard]] bool IsExpandable() const noexcept { return m_Expandable; }
    /// A copy of the content (0 to length), whatever the position; also after Close.
    [[nodiscard]] std::vector<std::uint8_t> ToArray() const;
    /// The content without copying (0 to length); valid until the next write or SetLength.
    [[nodiscard]] std::span<const std::uint8_t> GetBuffer() const noexcept { return {Data(), m_Length}; }

private:
    void CheckOpen() const;
    void EnsureLength(std::size_t length);
    [[nodiscard]] const std::uint8_t* Data() const noexcept { return m_Expandable ? m_Owned.data() : m_Fixed; }
    [[nodiscard]] std::uint8_t* Data() noexcept { return m_Expandable ? m_Owned.data() : m_Fixed; }

    std::vector<std::uint8_t> m_Owned;
    std::uint8_t* m_Fixed = nullptr;
    std::size_t m_Capacity = 0; // fixed buffers only
    std::size_t m_Length = 0;
    std::int64_t m_Position = 0;
    bool m_Expandable = true;
    bool m_Writable = true;
    bool m_Closed = false;
};

} // namespace Corvel
