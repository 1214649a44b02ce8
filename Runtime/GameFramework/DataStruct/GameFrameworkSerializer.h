#pragma once
/// Base of versioned binary files. A subclass names three header bytes and registers a write and a read
/// callback per format version; every stream is framed as
///
///     offset 0: header bytes 0, 1, 2 | offset 3: format version | offset 4: the version's payload
///
/// New data is written with the highest registered version; old data stays readable as long as its
/// version's read callback is registered. Failures are `GameFrameworkException`; a callback's own
/// failure passes through unchanged. Not locked: one owner at a time.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/Stream.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

template <class T>
class GameFrameworkSerializer
{
public:
    /// Writes the payload of `data`.
    using SerializeCallback = std::function<bool(Corvel::Stream& stream, const T& data)>;
    /// Reads a payload.
    using DeserializeCallback = std::function<T(Corvel::Stream& stream)>;
    /// Reads one named value from a payload without reading all of it.
    using TryGetValueCallback = std::function<bool(Corvel::Stream& stream, const std::string& key, std::any& value)>;

    GameFrameworkSerializer() = default;
    virtual ~GameFrameworkSerializer() = default;

    /// Stores (or replaces) the write callback of `version`; the highest such version is the latest.
    void RegisterSerializeCallback(std::uint8_t version, SerializeCallback callback)
    {
        if (!callback)
            throw GameFrameworkException("Serialize callback is invalid.");
        m_SerializeCallbacks[version] = std::move(callback);
        if (version > m_LatestSerializeCallbackVersion)
            m_LatestSerializeCallbackVersion = version;
    }

    void RegisterDeserializeCallback(std::uint8_t version, DeserializeCallback callback)
    {
        if (!callback)
            throw GameFrameworkException("Deserialize callback is invalid.");
        m_DeserializeCallbacks[version] = std::move(callback);
    }

    void RegisterTryGetValueCallback(std::uint8_t version, TryGetValueCallback callback)
    {
        if (!callback)
            throw GameFrameworkException("Try get value callback is invalid.");
        m_TryGetValueCallbacks[version] = std::move(callback);
    }

    /// Writes `data` with the latest registered version.
    bool Serialize(Corvel::Stream& stream, const T& data)
    {
        if (m_SerializeCallbacks.empty())
            throw GameFrameworkException("No serialize callback registered.");
        return Serialize(stream, data, m_LatestSerializeCallbackVersion);
    }

    /// Writes the header, the version byte and the payload of `version`. An unregistered version fails
    /// after the four framing bytes have been written.
    bool Serialize(Corvel::Stream& stream, const T& data, std::uint8_t version)
    {
        const auto header = Header();
        stream.WriteByte(header[0]);
        stream.WriteByte(header[1]);
        stream.WriteByte(header[2]);
        stream.WriteByte(version);
        const auto it = m_SerializeCallbacks.find(version);
        if (it == m_SerializeCallbacks.end())
            throw GameFrameworkException(Utility::Text::Format("Serialize callback '{0}' is not exist.", version));
        return it->second(stream, data);
    }

    /// Checks the header and reads the payload with the callback of the stored version. Missing bytes
    /// read as 255.
    T Deserialize(Corvel::Stream& stream)
    {
        const auto header = Header();
        const std::uint8_t read0 = ReadOr255(stream);
        const std::uint8_t read1 = ReadOr255(stream);
        const std::uint8_t read2 = ReadOr255(stream);
        if (read0 != header[0] || read1 != header[1] || read2 != header[2])
            throw GameFrameworkException(Utility::Text::Format(
                "Header is invalid, need '{0}{1}{2}', current '{3}{4}{5}'.", AsChar(header[0]), AsChar(header[1]),
                AsChar(header[2]), AsChar(read0), AsChar(read1), AsChar(read2)));
        const std::uint8_t version = ReadOr255(stream);
        const auto it = m_DeserializeCallbacks.find(version);
        if (it == m_DeserializeCallbacks.end())
            throw GameFrameworkException(Utility::Text::Format("Deserialize callback '{0}' is not exist.", version));
        return it->second(stream);
    }

    /// Reads one named value; false (and an empty `value`) for a wrong header or a version without a
    /// lookup callback.
    bool TryGetValue(Corvel::Stream& stream, const std::string& key, std::any& value)
    {
        value.reset();
        const auto header = Header();
        const std::uint8_t read0 = ReadOr255(stream);
        const std::uint8_t read1 = ReadOr255(stream);
        const std::uint8_t read2 = ReadOr255(stream);
        if (read0 != header[0] || read1 != header[1] || read2 != header[2])
            return false;
        const std::uint8_t version = ReadOr255(stream);
        const auto it = m_TryGetValueCallbacks.find(version);
        if (it == m_TryGetValueCallbacks.end())
            return false;
        return it->second(stream, key, value);
    }

protected:
    /// The three header bytes (only the first three are used).
    [[nodiscard]] virtual std::span<const std::uint8_t> GetHeader() const = 0;

private:
    std::span<const std::uint8_t> Header() const
    {
        const std::span<const std::uint8_t> header = GetHeader();
        if (header.size() < 3)
            throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
        return header;
    }

    static std::uint8_t ReadOr255(Corvel::Stream& stream)
    {
        const int b = stream.ReadByte();
        return b < 0 ? std::uint8_t{255} : static_cast<std::uint8_t>(b);
    }

    // The byte shown as the character with that code (U+0000 to U+00FF).
    static char32_t AsChar(std::uint8_t code) noexcept { return static_cast<char32_t>(code); }

    std::map<std::uint8_t, SerializeCallback> m_SerializeCallbacks;
    std::map<std::uint8_t, DeserializeCallback> m_DeserializeCallbacks;
    std::map<std::uint8_t, TryGetValueCallback> m_TryGetValueCallbacks;
    std::uint8_t m_LatestSerializeCallbackVersion = 0;
};

} // namespace QEL
