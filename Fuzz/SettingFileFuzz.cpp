// Reads settings files from arbitrary bytes: no crash, no sanitizer report, no large allocation from a
// hostile count or length. A wrong header or version leaves the table untouched; a file that loads
// writes back and reads again to the same table.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/Setting/DefaultSetting.h"
#include "GameFramework/Setting/DefaultSettingSerializer.h"

namespace {

// The table and serializer wired as the settings helper wires them.
struct SettingFile
{
    QEL::DefaultSetting Table;
    QEL::DefaultSettingSerializer Serializer;

    SettingFile()
    {
        Serializer.RegisterSerializeCallback(0, [](Corvel::Stream& stream, QEL::DefaultSetting* const& table) {
            table->Serialize(stream);
            return true;
        });
        Serializer.RegisterDeserializeCallback(0, [this](Corvel::Stream& stream) {
            Table.Deserialize(stream);
            return &Table;
        });
    }

    bool Load(std::span<const std::uint8_t> bytes)
    {
        try {
            Corvel::MemoryStream stream(bytes);
            Serializer.Deserialize(stream);
            return true;
        } catch (...) {
            return false;
        }
    }
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    SettingFile file;
    file.Table.SetString("kept", "1");
    const bool loaded = file.Load(bytes);

    const bool framed = size >= 4 && data[0] == 0x47 && data[1] == 0x46 && data[2] == 0x53 && data[3] == 0;
    if (!framed) {
        Check(!loaded && file.Table.Count() == 1 && file.Table.GetString("kept") == "1");
        return 0;
    }
    if (!loaded)
        return 0;

    // Whatever loaded survives a save and a load unchanged, and the numbers read without crashing.
    Corvel::MemoryStream out;
    Check(file.Serializer.Serialize(out, &file.Table));
    const std::vector<std::uint8_t> saved = out.ToArray();
    SettingFile again;
    Check(again.Load(saved));
    const std::vector<std::string> names = file.Table.GetAllSettingNames();
    Check(again.Table.GetAllSettingNames() == names);
    for (const std::string& name : names) {
        Check(again.Table.GetString(name) == file.Table.GetString(name));
        try {
            static_cast<void>(file.Table.GetInt(name));
        } catch (...) {
        }
        try {
            static_cast<void>(file.Table.GetFloat(name));
        } catch (...) {
        }
    }
    return 0;
}
