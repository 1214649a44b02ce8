#pragma once
/// The settings table of the settings file: setting names to value text, sorted by ordinal comparison
/// over UTF-16 code units. The typed accessors convert, always in the invariant culture:
///
///     bool   "1" / "0"; read as an integer, true when not 0
///     int    decimal digits with "-" for negatives; read with optional white space and sign
///     float  general format, at most 7 significant digits ("0.3333333", "1E-05", "1.234568E+07",
///            "Infinity", "NaN"); read with optional exponent and "," group separators
///     string the text itself (null is kept, but cannot be written to a file)
///
/// Text that is no number fails at the read with `Corvel::FormatException`; the text stays as it is.
///
/// Body on a stream (after the file's header and version): a 7-bit entry count, then each entry's name
/// and value, each a 7-bit UTF-8 byte length followed by those bytes, in table order.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {
class Stream;
}

namespace QEL {

/// Ordinal order of UTF-8 text as its UTF-16 form compares: code points below U+10000 by value, those
/// above as their surrogate pairs (so U+1F600 sorts before U+FF5E). Bytes that are no well-formed UTF-8
/// sort after every code unit, by byte value.
struct Utf16OrdinalLess
{
    using is_transparent = void;
    [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const noexcept;
};

class DefaultSetting
{
public:
    DefaultSetting() = default;

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(m_Settings.size()); }
    /// All names in table order.
    [[nodiscard]] std::vector<std::string> GetAllSettingNames() const;
    /// Empties `results` and appends all names in table order; null throws "Results is invalid.".
    void GetAllSettingNames(std::vector<std::string>* results) const;
    [[nodiscard]] bool HasSetting(const std::string& settingName) const;
    bool RemoveSetting(const std::string& settingName);
    void RemoveAllSettings() noexcept { m_Settings.clear(); }

    [[nodiscard]] bool GetBool(const std::string& settingName) const;
    [[nodiscard]] bool GetBool(const std::string& settingName, bool defaultValue) const;
    void SetBool(const std::string& settingName, bool value);
    [[nodiscard]] int GetInt(const std::string& settingName) const;
    [[nodiscard]] int GetInt(const std::string& settingName, int defaultValue) const;
    void SetInt(const std::string& settingName, int value);
    [[nodiscard]] float GetFloat(const std::string& settingName) const;
    [[nodiscard]] float GetFloat(const std::string& settingName, float defaultValue) const;
    void SetFloat(const std::string& settingName, float value);
    /// Null for a missing setting.
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName) const;
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName,
                                                       const std::optional<std::string>& defaultValue) const;
    void SetString(const std::string& settingName, const std::optional<std::string>& value);

    /// Writes the body and closes the stream. A null value throws `Corvel::ArgumentNullException`.
    void Serialize(Corvel::Stream& stream) const;
    /// Empties the table, then reads a body into it and closes the stream. A damaged body (early end, a
    /// bad 7-bit integer or length, a repeated name) throws and leaves the entries read before it.
    /// Every length is checked against the bytes left before anything is allocated.
    void Deserialize(Corvel::Stream& stream);

    /// The text of a value as the typed setters write it.
    [[nodiscard]] static std::string FormatInt(int value);
    [[nodiscard]] static std::string FormatFloat(float value);
    /// Text to number as the typed getters read it; `Corvel::FormatException` for text that is none,
    /// `Corvel::ArgumentNullException` for null.
    [[nodiscard]] static int ParseInt(const std::optional<std::string>& text);
    [[nodiscard]] static float ParseFloat(const std::optional<std::string>& text);

private:
    std::map<std::string, std::optional<std::string>, Utf16OrdinalLess> m_Settings;
};

} // namespace QEL
