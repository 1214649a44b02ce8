// Reads a localization string table from the input. The first byte picks the configured languages
// (one or two) and how much of the buffer's capacity is written; the rest is the table. A read must
// either fill the tables or throw one of the reader's errors, and never pass the written bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Config/IO/ByteBuffer.h"
#include "Engine/Core/Exception.h"
#include "GameFramework/Localization/LocalizationTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const std::vector<QEL::Language> one{QEL::Language::ChineseSimplified};
    const std::vector<QEL::Language> two{QEL::Language::ChineseSimplified, QEL::Language::English};
    const std::vector<QEL::Language>& languages = (mode & 1) != 0 ? two : one;

    std::vector<std::uint8_t> bytes(data + 1, data + size);
    // Some inputs leave zero-filled capacity after the written bytes: it must stay unread.
    const int slack = (mode & 2) != 0 ? 64 : 0;
    const int written = static_cast<int>(bytes.size());
    bytes.resize(bytes.size() + static_cast<std::size_t>(slack));
    QEL::Config::IO::ByteBuffer buffer(std::move(bytes));
    buffer.WriterIndex(written);

    QEL::LocalizationDictionary dictionary;
    dictionary.Add(QEL::Language::ChineseSimplified, std::make_unique<QEL::LocalizationStringTable>());
    if ((mode & 4) != 0)
        dictionary.Add(QEL::Language::English, std::make_unique<QEL::LocalizationStringTable>());
    try {
        QEL::ReadStringTable(buffer, languages, dictionary);
    } catch (const Corvel::IndexOutOfRangeException&) {
    } catch (const Corvel::ArgumentException&) {
    } catch (const Corvel::Exception&) {
        if (languages.size() != 2 || (mode & 4) != 0)
            std::abort(); // "missing language" only when a configured language has no table
    }
    if (buffer.ReaderIndex() > written)
        std::abort();
    return 0;
}
