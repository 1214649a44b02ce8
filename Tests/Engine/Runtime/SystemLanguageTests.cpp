/*
 * Checks how the system language is found. FromLocaleName maps a locale name to a language, while
 * GetSystemLanguage reads the environment unless an override is set. Environment variables belong
 * to the whole process, so Env restores the old value when its scope ends, and nested scopes can
 * layer one setting over another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Engine/Runtime/SystemLanguage.h"

namespace CorvelTest {
namespace {

using Corvel::Device;
using Corvel::SystemLanguage;

TEST(SystemLanguageTests, LocaleNames)
{
    // For Chinese, a script tag outranks the region: zh_CN is Simplified, but zh-Hant-CN is
    // Traditional. The encoding after '.', the modifier after '@', the kind of separator and the
    // letter case make no difference.
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified}, {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh-Hans", SystemLanguage::ChineseSimplified},     {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},      {"zh-Hant-CN", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},                    {"pt_BR.UTF-8", SystemLanguage::Portuguese},
        {"en_US.UTF-8@euro", SystemLanguage::English},      {"nb_NO", SystemLanguage::Norwegian},
        {"hi_IN", SystemLanguage::Hindi},                   {"DE", SystemLanguage::German},
        {"C", SystemLanguage::English},                     {"POSIX", SystemLanguage::English},
        {"", SystemLanguage::Unknown},                      {"xx_YY", SystemLanguage::Unknown},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Device::FromLocaleName(name), expected) << name;
}

/// Sets or clears an environment variable for one test.
struct Env
{
    Env(const char* name, const char* value) : Name(name)
    {
        // The text is copied before the variable changes, since setenv may invalidate the pointer
        // from getenv. Old stays empty if the variable was unset, so the destructor unsets it
        // again instead of leaving an empty value.
        if (const char* old = std::getenv(name))
            Old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Env() { Old ? setenv(Name, Old->c_str(), 1) : unsetenv(Name); }
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* Name;
    std::optional<std::string> Old;
};

TEST(SystemLanguageTests, EnvironmentOrderAndTestOverride)
{
    // Set but empty must count as not set, so that LC_MESSAGES decides next.
    Env all("LC_ALL", "");
    Env messages("LC_MESSAGES", "ja_JP.UTF-8");
    Env lang("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Japanese);
    {
        Env noMessages("LC_MESSAGES", nullptr);
        EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::French);
        // LC_ALL now has a value and wins over LANG, which gave French just above.
        Env overrides("LC_ALL", "ko_KR");
        EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Korean);
    }
    {
        Env noMessages("LC_MESSAGES", nullptr);
        Env noLang("LANG", nullptr);
        EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::English); // the C locale
    }
    Device::Internal::SetSystemLanguage(SystemLanguage::Hindi);
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Hindi);
    Device::Internal::SetSystemLanguage(std::nullopt);
    // Clearing the override brings the environment back into use. It reads Japanese because the
    // inner scopes have restored LC_MESSAGES.
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Japanese);
}

} // namespace
} // namespace CorvelTest
