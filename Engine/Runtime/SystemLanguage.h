#pragma once
/// The device's language. On Linux it comes from the locale of messages: `LC_ALL`, else `LC_MESSAGES`,
/// else `LANG` ("zh_CN.UTF-8", "pt_BR", "en"); with none of them set, or "C"/"POSIX", the locale's
/// messages are English. Tests set it directly.

#include <optional>
#include <string_view>

namespace Corvel {

/// The languages the engine tells apart, as it reports them.
enum class SystemLanguage
{
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown,
};

class Device
{
public:
    /// The device's language: the value set by a test, else the one of the environment's locale.
    [[nodiscard]] static SystemLanguage GetSystemLanguage();
    /// The language of a POSIX locale name ("language[_territory][.codeset][@modifier]"); "C", "POSIX",
    /// empty and unknown names give `Unknown`. Chinese with a territory or script tells simplified
    /// ("zh_CN", "zh_SG", "zh_Hans") from traditional ("zh_TW", "zh_HK", "zh_MO", "zh_Hant").
    [[nodiscard]] static SystemLanguage FromLocaleName(std::string_view locale);

    struct Internal
    {
        /// Replaces the environment's answer; nullopt returns to it.
        static void SetSystemLanguage(std::optional<SystemLanguage> language) noexcept;
    };
};

} // namespace Corvel
