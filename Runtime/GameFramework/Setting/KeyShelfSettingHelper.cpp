/*
 * Maps the settings calls onto the static functions of a key-value store, with the setting name
 * used unchanged as the key. The functions here keep no state of their own, so all instances of
 * the helper work on the same store. Booleans have no form of their own and travel as the integers
 * 1 and 0.
 */
#include "GameFramework/Setting/KeyShelfSettingHelper.h"

#include "Engine/Storage/KeyValueStore.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityJson.h"

CORVEL_TYPE(QEL::KeyShelfSettingHelper, "QEL.KeyShelfSettingHelper", QEL::SettingHelperBase)

namespace QEL {

using Store = Corvel::KeyValueStore;

// Returns true whenever the store call comes back. There is no catch, so an exception from the
// store would reach the caller, whereas the file helper turns it into false.
bool KeyShelfSettingHelper::Save()
{
    Store::Save();
    return true;
}

void KeyShelfSettingHelper::GetAllSettingNames(std::vector<std::string>* results) const
{
    if (results == nullptr)
        throw GameFrameworkException("Results is invalid.");
    // The names are not listed here, so the list ends up empty whatever the store holds.
    results->clear();
}

bool KeyShelfSettingHelper::HasSetting(const std::string& settingName) const
{
    return Store::HasKey(settingName);
}

bool KeyShelfSettingHelper::RemoveSetting(const std::string& settingName)
{
    return Store::DeleteKey(settingName);
}

void KeyShelfSettingHelper::RemoveAllSettings()
{
    // Names carry no prefix of this helper, so the call cannot spare keys that other code put in
    // the same store.
    Store::DeleteAll();
}

bool KeyShelfSettingHelper::GetBool(const std::string& settingName) const
{
    // Any integer but 0 counts as true, so a setting stored as 2 with SetInt reads as true.
    return Store::GetInt(settingName) != 0;
}

bool KeyShelfSettingHelper::GetBool(const std::string& settingName, bool defaultValue) const
{
    // The default makes the same trip through an integer: true goes in as 1, comes back as 1 for a
    // missing key and compares as true.
    return Store::GetInt(settingName, defaultValue ? 1 : 0) != 0;
}

void KeyShelfSettingHelper::SetBool(const std::string& settingName, bool value)
{
    Store::SetInt(settingName, value ? 1 : 0);
}

int KeyShelfSettingHelper::GetInt(const std::string& settingName) const
{
    return Store::GetInt(settingName);
}

int KeyShelfSettingHelper::GetInt(const std::string& settingName, int defaultValue) const
{
    return Store::GetInt(settingName, defaultValue);
}

void KeyShelfSettingHelper::SetInt(const std::string& settingName, int value)
{
    Store::SetInt(settingName, value);
}

float KeyShelfSettingHelper::GetFloat(const std::string& settingName) const
{
    return Store::GetFloat(settingName);
}

float KeyShelfSettingHelper::GetFloat(const std::string& settingName, float defaultValue) const
{
    return Store::GetFloat(settingName, defaultValue);
}

void KeyShelfSettingHelper::SetFloat(const std::string& settingName, float value)
{
    Store::SetFloat(settingName, value);
}

std::optional<std::string> KeyShelfSettingHelper::GetString(const std::string& settingName) const
{
    return Store::GetString(settingName);
}

std::optional<std::string> KeyShelfSettingHelper::GetString(const std::string& settingName,
                                                            const std::optional<std::string>& defaultValue) const
{
    std::optional<std::string> value = Store::TryGetString(settingName);
    // The test is on presence, not on the text: a stored "" is returned as "" and does not fall
    // back to the default.
    return value.has_value() ? value : defaultValue;
}

void KeyShelfSettingHelper::SetString(const std::string& settingName, const std::optional<std::string>& value)
{
    // Null is stored as "", so it reads back as "" and not as null; the file helper's table keeps
    // the two apart.
    Store::SetString(settingName, value.value_or(std::string()));
}

} // namespace QEL
