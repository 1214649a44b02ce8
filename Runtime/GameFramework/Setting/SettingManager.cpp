/*
 * Each settings call is checked here and then passed to the one helper that does the storing; no
 * value is cached on the way. Calls that name a setting go through the `Helper` overload that also
 * refuses an empty name, the others through the plain one. A helper must be set before settings
 * are read, written, loaded or saved, or the call throws; only shutting down copes without one.
 */
#include "GameFramework/Setting/SettingManager.h"

#include "GameFramework/Exception/GameFrameworkException.h"

CORVEL_INTERFACE(QEL::ISettingManager, "QEL.ISettingManager")
CORVEL_TYPE(QEL::SettingManager, "QEL.SettingManager", QEL::GameFrameworkModule, QEL::ISettingManager)

namespace QEL {

namespace {

// Both `GetObject` overloads use this, so a null type is refused before the helper converts
// anything.
void CheckObjectType(const Corvel::Type* objectType)
{
    if (objectType == nullptr)
        throw GameFrameworkException("Object type is invalid.");
}

} // namespace

// Hands out a reference, so callers need no null check of their own. Use it at once and do not
// store it: the helper can be replaced or detached later.
ISettingHelper& SettingManager::Helper() const
{
    if (m_SettingHelper == nullptr)
        throw GameFrameworkException("Setting helper is invalid.");
    return *m_SettingHelper;
}

// The helper is checked first: with no helper and an empty name, the error is "Setting helper is
// invalid.".
ISettingHelper& SettingManager::Helper(const std::string& settingName) const
{
    ISettingHelper& helper = Helper();
    if (settingName.empty())
        throw GameFrameworkException("Setting name is invalid.");
    return helper;
}

// The helper's number is passed on as it is, so it can be -1 when the store behind it cannot
// count.
int SettingManager::Count() const
{
    return Helper().Count();
}

// Replaces an earlier helper without saving through it or loading the new one. A null helper
// throws and leaves the current one in place.
void SettingManager::SetSettingHelper(std::shared_ptr<ISettingHelper> settingHelper)
{
    if (settingHelper == nullptr)
        throw GameFrameworkException("Setting helper is invalid.");
    m_SettingHelper = std::move(settingHelper);
}

// A false result from the helper is returned, not thrown.
bool SettingManager::Load()
{
    return Helper().Load();
}

bool SettingManager::Save()
{
    return Helper().Save();
}

// Null differs from an empty list: it comes from a helper that cannot list its keys.
std::optional<std::vector<std::string>> SettingManager::GetAllSettingNames() const
{
    return Helper().GetAllSettingNames();
}

// `results` is not checked here; a null list is left for the helper to refuse.
void SettingManager::GetAllSettingNames(std::vector<std::string>* results) const
{
    Helper().GetAllSettingNames(results);
}

bool SettingManager::HasSetting(const std::string& settingName) const
{
    return Helper(settingName).HasSetting(settingName);
}

bool SettingManager::RemoveSetting(const std::string& settingName)
{
    return Helper(settingName).RemoveSetting(settingName);
}

void SettingManager::RemoveAllSettings()
{
    Helper().RemoveAllSettings();
}

bool SettingManager::GetBool(const std::string& settingName) const
{
    return Helper(settingName).GetBool(settingName);
}

// The default travels to the helper, which decides when it applies; nothing here tests whether the
// setting exists.
bool SettingManager::GetBool(const std::string& settingName, bool defaultValue) const
{
    return Helper(settingName).GetBool(settingName, defaultValue);
}

void SettingManager::SetBool(const std::string& settingName, bool value)
{
    Helper(settingName).SetBool(settingName, value);
}

int SettingManager::GetInt(const std::string& settingName) const
{
    return Helper(settingName).GetInt(settingName);
}

int SettingManager::GetInt(const std::string& settingName, int defaultValue) const
{
    return Helper(settingName).GetInt(settingName, defaultValue);
}

void SettingManager::SetInt(const std::string& settingName, int value)
{
    Helper(settingName).SetInt(settingName, value);
}

float SettingManager::GetFloat(const std::string& settingName) const
{
    return Helper(settingName).GetFloat(settingName);
}

float SettingManager::GetFloat(const std::string& settingName, float defaultValue) const
{
    return Helper(settingName).GetFloat(settingName, defaultValue);
}

void SettingManager::SetFloat(const std::string& settingName, float value)
{
    Helper(settingName).SetFloat(settingName, value);
}

std::optional<std::string> SettingManager::GetString(const std::string& settingName) const
{
    return Helper(settingName).GetString(settingName);
}

std::optional<std::string> SettingManager::GetString(const std::string& settingName,
                                                     const std::optional<std::string>& defaultValue) const
{
    return Helper(settingName).GetString(settingName, defaultValue);
}

// Only the name is checked: a null value goes through, and the helper chooses how to store it.
void SettingManager::SetString(const std::string& settingName, const std::optional<std::string>& value)
{
    Helper(settingName).SetString(settingName, value);
}

std::shared_ptr<Corvel::Object> SettingManager::GetObject(const Corvel::Type* objectType,
                                                          const std::string& settingName) const
{
    (void)Helper();
    // This order fixes which error wins: missing helper, then null type, then empty name. A null
    // type with an empty name gives "Object type is invalid.".
    CheckObjectType(objectType);
    return Helper(settingName).GetObject(objectType, settingName);
}

std::shared_ptr<Corvel::Object> SettingManager::GetObject(const Corvel::Type* objectType,
                                                          const std::string& settingName,
                                                          std::shared_ptr<Corvel::Object> defaultObj) const
{
    (void)Helper();
    CheckObjectType(objectType);
    return Helper(settingName).GetObject(objectType, settingName, std::move(defaultObj));
}

void SettingManager::SetObject(const std::string& settingName, const Corvel::Object& obj)
{
    Helper(settingName).SetObject(settingName, obj);
}

// Settings change only through direct calls, so a frame has nothing to do.
void SettingManager::Update(float elapseSeconds, float realElapseSeconds)
{
    (void)elapseSeconds;
    (void)realElapseSeconds;
}

// Tests the pointer itself, because `Helper()` would throw when there is none.
void SettingManager::Shutdown()
{
    // Framework shutdown goes on for the other managers: a store never given a helper has nothing to save.
    if (m_SettingHelper != nullptr)
        (void)m_SettingHelper->Save();
}

} // namespace QEL
