/*
 * Keeps typed values in one process-wide map behind a mutex and mirrors them to a JSON file.
 * Public calls other than the test reset go through WithStore, which takes the lock, loads the
 * file on first use and then runs the given body on the shared State. Setters and deletions change
 * only memory and mark it dirty; Save and Flush turn the map into text and hand it to File for an
 * atomic replace. Text is checked for UTF-8 before it enters the map, and load warnings are logged
 * after the lock is released.
 */
#include "Engine/Storage/KeyValueStore.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <variant>

#include <nlohmann/json.hpp>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/Storage.h"

namespace Corvel {
namespace {

using Value = std::variant<std::int32_t, float, std::string>;
// Serialize writes both constants into the file and Parse demands an exact match, so changing
// either one makes existing files load as empty.
constexpr const char* kFormat = "Corvel.KeyValueStore";
constexpr int kVersion = 1;

// Mutex guards the other fields. Loaded means that loading was tried, not that it succeeded, and
// an empty Path means that no data folder has been found yet.
struct State
{
    std::mutex Mutex;
    bool Loaded = false;
    bool Dirty = false;
    std::string Path;
    std::map<std::string, Value> Entries;
};

// A function-local static is built on first call, under the language's thread-safe initialization,
// so use from other static initializers works.
State& S()
{
    static State s;
    return s;
}

// The lead byte gives the number of continuation bytes, each of which adds six bits. C3 A9 gives
// 0x03, then 0x03 << 6 | 0x29 = 0xE9, which passes the two-byte minimum of 0x80.
bool IsValidUtf8(const std::string& text) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs room too: a three-byte sequence with two bytes left gives 2 <= 2 and
        // fails before p[2] is read past the end.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values past the Unicode range and surrogates. C0 80 decodes to
        // 0, below the two-byte minimum of 0x80.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// The JSON library throws when it dumps invalid UTF-8. Checking here reports the bad text to the
// caller that sets it, instead of failing a later save of the whole store.
void CheckText(const std::string& text, const char* param)
{
    if (!IsValidUtf8(text))
        throw ArgumentException(std::string("The ") + param + " is not valid UTF-8 text.", param);
}

// Any mismatch throws, and EnsureLoaded turns that into an empty store. Entries collect in a local
// map, so a file that is bad halfway through leaves nothing behind in the State.
std::map<std::string, Value> Parse(const std::string& text)
{
    const nlohmann::json doc = nlohmann::json::parse(text);
    if (!doc.is_object() || doc.value("Format", std::string()) != kFormat)
        throw FormatException("not a key-value store file");
    if (doc.at("Version").get<int>() != kVersion)
        throw FormatException("unknown version " + doc.at("Version").dump());
    const nlohmann::json& items = doc.at("Entries");
    if (!items.is_object())
        throw FormatException("the entries are not an object");
    std::map<std::string, Value> entries;
    for (const auto& [key, item] : items.items()) {
        const std::string type = item.at("Type").get<std::string>();
        if (type == "Int") {
            const nlohmann::json& number = item.at("Value");
            const auto v = number.is_number_integer() ? number.get<std::int64_t>() : 0;
            // Large unsigned numbers are tested as unsigned, because the signed read can wrap:
            // 18446744073709551615 would become -1 and pass the range test.
            if (!number.is_number_integer() || (number.is_number_unsigned() && number.get<std::uint64_t>() > INT32_MAX) ||
                v < INT32_MIN || v > INT32_MAX)
                throw FormatException("bad integer under '" + key + "'");
            entries.emplace(key, static_cast<std::int32_t>(v));
        } else if (type == "Float") {
            // Bits restores the exact pattern of a NaN or an infinity. A plain Value must fit the
            // float range, since converting a larger double to float is undefined.
            if (item.contains("Bits"))
                entries.emplace(key, std::bit_cast<float>(item.at("Bits").get<std::uint32_t>()));
            else if (const double d = item.at("Value").get<double>();
                     item.at("Value").is_number() && std::fabs(d) <= std::numeric_limits<float>::max())
                entries.emplace(key, static_cast<float>(d));
            else
                throw FormatException("bad float under '" + key + "'");
        } else if (type == "String") {
            entries.emplace(key, item.at("Value").get<std::string>());
        } else {
            throw FormatException("unknown type '" + type + "' under '" + key + "'");
        }
    }
    return entries;
}

// An integer 7 becomes an object with Type "Int" and Value 7 under its key. Parse reads the same
// layout, so the two must change together.
std::string Serialize(const std::map<std::string, Value>& entries)
{
    nlohmann::json items = nlohmann::json::object();
    for (const auto& [key, value] : entries) {
        nlohmann::json item;
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            item["Type"] = "Int";
            item["Value"] = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            item["Type"] = "Float";
            // Finite floats survive the trip through a double and its shortest text exactly; the rest
            // (NaN with its payload, infinities) keep their bits.
            if (std::isfinite(*f))
                item["Value"] = static_cast<double>(*f);
            else
                item["Bits"] = std::bit_cast<std::uint32_t>(*f);
        } else {
            item["Type"] = "String";
            item["Value"] = std::get<std::string>(value);
        }
        items[key] = std::move(item);
    }
    nlohmann::json doc = {{"Format", kFormat}, {"Version", kVersion}, {"Entries", std::move(items)}};
    return doc.dump(1, '\t') + "\n";
}

// Loads the file on first use; returns a warning to log once the lock is released.
std::string EnsureLoaded(State& s)
{
    if (s.Loaded)
        return {};
    // Set before the attempt, so a missing folder or damaged file gives one warning and is not
    // tried again on each call.
    s.Loaded = true;
    s.Dirty = false;
    s.Entries.clear();
    std::string path;
    try {
        path = Storage::GetPersistentDataPath() + "/" + KeyValueStore::FileName;
    } catch (const std::exception& e) {
        // Works in memory; Save tries the folder again.
        s.Path.clear();
        return std::string("Key-value store has no persistent-data folder: ") + e.what();
    }
    s.Path = path;
    // No file yet is the normal first run: an empty store without a warning.
    if (!File::Exists(path))
        return {};
    try {
        s.Entries = Parse(File::ReadAllText(path));
        return {};
    } catch (const std::exception& e) {
        s.Entries.clear();
        return "Key-value store file '" + path + "' is damaged and was loaded as empty: " + e.what();
    }
}

// Destruction runs in reverse order, so the lock is released before logAfter writes the warning; a
// log handler that uses the store would otherwise deadlock. The mutex is not recursive, so body
// must not call WithStore or a public method of the store.
template <class F>
auto WithStore(F&& body)
{
    State& s = S();
    std::string warning;
    struct LogAfter
    {
        std::string& Text;
        ~LogAfter()
        {
            if (!Text.empty())
                Console::LogWarning(Text);
        }
    } logAfter{warning};
    std::lock_guard lock(s.Mutex);
    warning = EnsureLoaded(s);
    return body(s);
}

template <class T>
std::optional<T> TryGet(const std::string& key)
{
    return WithStore([&](State& s) -> std::optional<T> {
        auto it = s.Entries.find(key);
        if (it == s.Entries.end())
            return std::nullopt;
        // get_if gives null when the entry holds another type, so a mismatch looks the same as a
        // missing key.
        if (const T* v = std::get_if<T>(&it->second))
            return *v;
        return std::nullopt;
    });
}

void Set(const std::string& key, Value value)
{
    WithStore([&](State& s) {
        s.Entries.insert_or_assign(key, std::move(value));
        // Marked even when the new value equals the old one; no comparison is made.
        s.Dirty = true;
    });
}

// The caller must hold the mutex. Dirty is cleared only after the write returns, so a failed save
// leaves it as it was and a later Flush tries again.
void SaveLocked(State& s)
{
    // Loading could not find the folder, so it is asked for again; if that still throws, the error
    // reaches the caller.
    if (s.Path.empty())
        s.Path = Storage::GetPersistentDataPath() + "/" + KeyValueStore::FileName;
    File::WriteAllText(s.Path, Serialize(s.Entries));
    s.Dirty = false;
}

} // namespace

void KeyValueStore::SetInt(const std::string& key, std::int32_t value)
{
    CheckText(key, "key");
    Set(key, value);
}

std::int32_t KeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue)
{
    return TryGet<std::int32_t>(key).value_or(defaultValue);
}

void KeyValueStore::SetFloat(const std::string& key, float value)
{
    CheckText(key, "key");
    Set(key, value);
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue)
{
    return TryGet<float>(key).value_or(defaultValue);
}

void KeyValueStore::SetString(const std::string& key, const std::string& value)
{
    CheckText(key, "key");
    CheckText(value, "value");
    Set(key, value);
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue)
{
    auto v = TryGet<std::string>(key);
    // Moves the string out of the local optional, which saves a second copy.
    return v ? std::move(*v) : defaultValue;
}

std::optional<std::int32_t> KeyValueStore::TryGetInt(const std::string& key) { return TryGet<std::int32_t>(key); }

std::optional<float> KeyValueStore::TryGetFloat(const std::string& key) { return TryGet<float>(key); }

std::optional<std::string> KeyValueStore::TryGetString(const std::string& key) { return TryGet<std::string>(key); }

bool KeyValueStore::HasKey(const std::string& key)
{
    return WithStore([&](State& s) { return s.Entries.count(key) != 0; });
}

bool KeyValueStore::DeleteKey(const std::string& key)
{
    return WithStore([&](State& s) {
        // A missing key leaves Dirty alone, so Flush does not write for it.
        if (s.Entries.erase(key) == 0)
            return false;
        s.Dirty = true;
        return true;
    });
}

void KeyValueStore::DeleteAll()
{
    WithStore([](State& s) {
        // Clearing a store that is already empty is no change. Dirty is not reset, so an earlier
        // unsaved deletion still gets written.
        if (!s.Entries.empty())
            s.Dirty = true;
        s.Entries.clear();
    });
}

void KeyValueStore::Save()
{
    // Writes even when nothing has changed, unlike Flush.
    WithStore([](State& s) { SaveLocked(s); });
}

// The error text is kept and logged after WithStore has returned, outside the lock.
bool KeyValueStore::Flush() noexcept
{
    std::string error;
    try {
        WithStore([](State& s) {
            if (s.Dirty)
                SaveLocked(s);
        });
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown exception.";
    }
    // Logging gets its own try block because an exception leaving a noexcept function ends the
    // program.
    try {
        Console::LogError("Key-value store could not be saved: " + error);
    } catch (...) {
    }
    return false;
}

bool KeyValueStore::IsDirty()
{
    return WithStore([](State& s) { return s.Dirty; });
}

std::string KeyValueStore::GetFilePath()
{
    // Loads the store first if needed, since that sets Path. The result is empty while no data
    // folder has been found.
    return WithStore([](State& s) { return s.Path; });
}

// Locks directly, because WithStore would first load the very data that is to be dropped.
void KeyValueStore::Internal::Reset()
{
    State& s = S();
    std::lock_guard lock(s.Mutex);
    s.Loaded = false;
    s.Dirty = false;
    s.Path.clear();
    s.Entries.clear();
}

} // namespace Corvel
