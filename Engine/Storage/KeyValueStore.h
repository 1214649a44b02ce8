#pragma once
/// The engine's local key-value store: typed integer, float and string values under string keys, kept in
/// one file in the persistent-data folder ("KeyValueStore.json"). The file is read on first use and
/// written by `Save` (and by `Flush` when something changed), atomically: a crash mid-save leaves the
/// previous file intact. A damaged file loads as an empty store with a warning. Safe from any thread.
///
/// A value has one type; setting another type replaces it, and a getter of another type returns its
/// default. Keys and string values must be valid UTF-8.

#include <cstdint>
#include <optional>
#include <string>

namespace Corvel {

class KeyValueStore
{
public:
    /// Name of the store's file inside the persistent-data folder.
    static constexpr const char* FileName = "KeyValueStore.json";

    /// Stores an integer; throws ArgumentException when the key is not valid UTF-8.
    static void SetInt(const std::string& key, std::int32_t value);
    /// The integer under `key`, or `defaultValue` when absent or of another type.
    [[nodiscard]] static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    /// Stores a float (any value, NaN and infinities included); the key must be valid UTF-8.
    static void SetFloat(const std::string& key, float value);
    /// The float under `key` (bit for bit as set), or `defaultValue` when absent or of another type.
    [[nodiscard]] static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    /// Stores a string; throws ArgumentException when key or value is not valid UTF-8.
    static void SetString(const std::string& key, const std::string& value);
    /// The string under `key`, or `defaultValue` when absent or of another type.
    [[nodiscard]] static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    /// The value under `key` when it has that type, else nothing.
    [[nodiscard]] static std::optional<std::int32_t> TryGetInt(const std::string& key);
    [[nodiscard]] static std::optional<float> TryGetFloat(const std::string& key);
    /// Tells a missing (or non-string) value from the empty string.
    [[nodiscard]] static std::optional<std::string> TryGetString(const std::string& key);

    /// Whether a value of any type is stored under `key`.
    [[nodiscard]] static bool HasKey(const std::string& key);
    /// Removes a key; returns whether it was present.
    static bool DeleteKey(const std::string& key);
    /// Removes every key.
    static void DeleteAll();
    /// Writes the store to its file now; throws IOException when that fails (the old file then stays).
    static void Save();
    /// Writes the store when it has unsaved changes (the application driver calls this at the end).
    /// Never throws: a failure is logged as an error and gives false.
    static bool Flush() noexcept;
    /// Whether there are changes not yet written.
    [[nodiscard]] static bool IsDirty();
    /// Full path of the store's file (in the current persistent-data folder).
    [[nodiscard]] static std::string GetFilePath();

    /// Test access.
    struct Internal
    {
        /// Forgets the loaded data without saving; the next use reads the file again (a restart).
        static void Reset();
    };
};

} // namespace Corvel
