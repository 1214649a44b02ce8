#pragma once
/// The localization tables and the reader of the binary string table that fills them.
///
/// String table, little-endian (the byte-buffer layout):
///   int32 record count N (0 or less: no records), then N records of
///     int32 key, then per configured language in order one string field (uint16 byte count, then that
///     many UTF-8 bytes; the text ends at the first zero byte).
/// Tables come from downloaded packages: every count and length is checked against the bytes left
/// before it is used, and the record count sizes nothing.

#include <memory>
#include <span>
#include <string>

#include "Config/IO/ByteBuffer.h"
#include "GameFramework/DataStruct/OrderedDictionary.h"
#include "GameFramework/Localization/Language.h"

namespace QEL {

/// One language's table: text key to string.
using LocalizationStringTable = OrderedDictionary<int, std::string>;
/// Every language's table; a null table is an entry without strings.
using LocalizationDictionary = OrderedDictionary<Language, std::unique_ptr<LocalizationStringTable>>;

/// Reads a string table at the buffer's reader index and adds its records to `dictionary`, one string
/// per language of `configLanguages`. A language without an entry throws `Corvel::Exception`
/// "当前字典不包含此语言: {0}", one whose table is null "当前本地化字典中{0}语言字典为空"; a key
/// already in a table throws `Corvel::ArgumentException`; a table that ends early throws `Corvel::IndexOutOfRangeException`. Records read before a failure stay.
void ReadStringTable(Config::IO::ByteBuffer& buffer, std::span<const Language> configLanguages,
                     LocalizationDictionary& dictionary);

} // namespace QEL
