// Reads versioned files of a serializer whose payload is 7-bit integers, 7-bit-prefixed byte runs and
// scrambled strings, as a settings file is; hostile counts must fail cleanly, never allocate hugely.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/DataStruct/BinaryExtension.h"
#include "GameFramework/DataStruct/GameFrameworkSerializer.h"

namespace {

using Table = std::vector<std::pair<std::string, std::string>>;

// The callbacks reserve nothing for a declared count: the table grows entry by entry as data is
// read, whatever number the input claims.
class FuzzSerializer : public QEL::GameFrameworkSerializer<Table>
{
public:
    FuzzSerializer()
    {
        RegisterDeserializeCallback(0, [](Corvel::Stream& s) {
            Table table;
            // A negative count runs the loop zero times and gives an empty table.
            const std::int32_t count = QEL::BinaryExtension::Read7BitEncodedInt32(s);
            for (std::int32_t i = 0; i < count; ++i) {
                // The key goes into a local first because C++ leaves the order of argument
                // evaluation open; two reads inside one call could swap key and value.
                std::string key = ReadRun(s);
                table.emplace_back(std::move(key), ReadRun(s));
            }
            return table;
        });
        RegisterDeserializeCallback(1, [](Corvel::Stream& s) {
            static const std::array<std::uint8_t, 3> code = {0x12, 0x34, 0x56};
            Table table;
            const std::uint64_t count = QEL::BinaryExtension::Read7BitEncodedUInt64(s);
            for (std::uint64_t i = 0; i < count; ++i)
                table.emplace_back(QEL::BinaryExtension::ReadEncryptedString(s, code).value_or(""),
                                   std::to_string(QEL::BinaryExtension::Read7BitEncodedInt64(s)));
            return table;
        });
        // Looks a key up without building a table, so it must follow the same layout as the
        // version 0 deserializer. The first match wins when a key is repeated.
        RegisterTryGetValueCallback(0, [](Corvel::Stream& s, const std::string& key, std::any& value) {
            const std::int32_t count = QEL::BinaryExtension::Read7BitEncodedInt32(s);
            for (std::int32_t i = 0; i < count; ++i) {
                const std::string k = ReadRun(s);
                // The value is read even when the key does not match, since reading it is what
                // moves the stream to the next entry.
                std::string v = ReadRun(s);
                if (k == key) {
                    value = std::move(v);
                    return true;
                }
            }
            return false;
        });
    }

protected:
    std::span<const std::uint8_t> GetHeader() const override { return Header; }

private:
    static constexpr std::array<std::uint8_t, 3> Header = {0x47, 0x46, 0x53};

    // A length read from the data is checked against what the stream still holds before allocating.
    static std::string ReadRun(Corvel::Stream& s)
    {
        const std::int32_t length = QEL::BinaryExtension::Read7BitEncodedInt32(s);
        // The position is already past the length itself: with 2 bytes left, a length of 2 passes
        // and 3 throws. The negative test keeps -1 from turning into a huge size below.
        if (length < 0 || length > s.Length() - s.Position())
            throw Corvel::IOException("Unable to read beyond the end of the stream.");
        std::string text(static_cast<std::size_t>(length), '\0');
        (void)s.ReadFully(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
        return text;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so the callbacks are registered once and serve every input.
    static FuzzSerializer serializer;
    try {
        Corvel::MemoryStream stream{std::span<const std::uint8_t>(data, size)};
        (void)serializer.Deserialize(stream);
    } catch (const Corvel::Exception&) {
    }
    // A separate try and a fresh stream: the lookup starts at the first byte again and runs even
    // when the load above threw.
    try {
        Corvel::MemoryStream stream{std::span<const std::uint8_t>(data, size)};
        std::any value;
        (void)serializer.TryGetValue(stream, "key", value);
    } catch (const Corvel::Exception&) {
    }
    return 0;
}
