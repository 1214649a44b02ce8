#include "GameFramework/Localization/LocalizationTable.h"

#include "Engine/Core/Exception.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

namespace {

/// Throws the byte buffer's range error unless `size` bytes are left before the writer index (the
/// buffer's own reads only stop at its capacity).
void Need(const Config::IO::ByteBuffer& buffer, int size)
{
    if (buffer.ReaderIndex() < 0 || buffer.ReadableBytes() < size)
        throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
}

} // namespace

void ReadStringTable(Config::IO::ByteBuffer& buffer, std::span<const Language> configLanguages,
                     LocalizationDictionary& dictionary)
{
    Need(buffer, 4);
    const std::int32_t count = buffer.ReadInt();
    for (std::int32_t i = 0; i < count; ++i) {
        Need(buffer, 4);
        const std::int32_t key = buffer.ReadInt();
        for (const Language language : configLanguages) {
            std::unique_ptr<LocalizationStringTable>* table = dictionary.Find(language);
            if (table == nullptr)
                throw Corvel::Exception(Utility::Text::Format("当前字典不包含此语言: {0}", language));
            if (*table == nullptr)
                throw Corvel::Exception(Utility::Text::Format("当前本地化字典中{0}语言字典为空", language));
            Need(buffer, 2);
            const int length = buffer.ReadUShort();
            Need(buffer, length);
            (*table)->Add(key, buffer.ReadUTF(length));
        }
    }
}

} // namespace QEL
