#pragma once
/// A stream over a file, unbuffered: every Read and Write goes to the file at the stream's position.

#include <cstdint>
#include <string>

#include "Engine/Storage/Stream.h"

namespace Corvel {

enum class FileMode
{
    /// A new file; an existing one is an error.
    CreateNew = 1,
    /// A new file, or an existing one truncated to 0.
    Create = 2,
    /// An existing file; a missing one is an error.
    Open = 3,
    /// An existing file, or a new one.
    OpenOrCreate = 4,
    /// An existing file truncated to 0.
    Truncate = 5,
    /// An existing file positioned at its end (or a new one); data before that end cannot be sought to.
    Append = 6,
};

enum class FileAccess
{
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

/// What other openers of the same file may do meanwhile. POSIX has no mandatory sharing locks, so the
/// value is accepted for the callers that state it and has no effect.
enum class FileShare
{
    None = 0,
    Read = 1,
    Write = 2,
    ReadWrite = 3,
    Delete = 4,
};

class FileStream : public Stream
{
public:
    /// Opens `path`; access Write for Append, ReadWrite otherwise.
    FileStream(const std::string& path, FileMode mode);
    /// Opens `path`; throws IOException naming the path when that fails, ArgumentException for a mode
    /// that needs write access (CreateNew, Create, Truncate, Append) with Read access, or Append with read.
    FileStream(const std::string& path, FileMode mode, FileAccess access);
    /// As above; `share` has no effect (see `FileShare`).
    FileStream(const std::string& path, FileMode mode, FileAccess access, FileShare share);
    /// Closes the file (errors ignored; call Close to see them).
    ~FileStream() override;

    using Stream::Read;
    using Stream::Write;

    [[nodiscard]] bool CanRead() const noexcept override { return m_Fd >= 0 && m_CanRead; }
    [[nodiscard]] bool CanWrite() const noexcept override { return m_Fd >= 0 && m_CanWrite; }
    [[nodiscard]] bool CanSeek() const noexcept override { return m_Fd >= 0 && m_CanSeek; }
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    [[nodiscard]] std::int64_t Length() const override;
    void SetLength(std::int64_t length) override;
    [[nodiscard]] std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    /// Nothing to do: the stream keeps no buffer of its own.
    void Flush() override;
    /// Flushes and, with `flushToDisk`, waits until the data is on the storage device (fsync).
    void Flush(bool flushToDisk);
    void Close() override;

    /// The path the stream was opened with.
    [[nodiscard]] const std::string& Name() const noexcept { return m_Path; }

private:
    void CheckOpen() const;
    void CheckSeek() const;
    [[noreturn]] void Fail(const char* what, int error) const;

    std::string m_Path;
    int m_Fd = -1;
    std::int64_t m_Position = 0;
    std::int64_t m_AppendStart = -1;
    bool m_CanRead = false;
    bool m_CanWrite = false;
    bool m_CanSeek = false;
};

} // namespace Corvel
