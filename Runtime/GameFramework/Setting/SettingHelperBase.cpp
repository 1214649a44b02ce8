/*
 * Object settings are turned into string settings here: an object is written as its JSON text
 * through `SetString` and read back through `GetString`. A concrete helper that stores strings
 * therefore gets object settings without code of its own.
 */
#include "GameFramework/Setting/SettingHelperBase.h"

#include "GameFramework/Utility/UtilityJson.h"

CORVEL_INTERFACE(QEL::ISettingHelper, "QEL.ISettingHelper")
CORVEL_TYPE(QEL::SettingHelperBase, "QEL.SettingHelperBase", Corvel::Component, QEL::ISettingHelper)

namespace QEL {

std::shared_ptr<Corvel::Object> SettingHelperBase::GetObject(const Corvel::Type* objectType,
                                                             const std::string& settingName) const
{
    // A null string becomes empty text, so the converter gets a string in either case.
    return Utility::Json::ToObject(objectType, GetString(settingName).value_or(std::string()));
}

std::shared_ptr<Corvel::Object> SettingHelperBase::GetObject(const Corvel::Type* objectType,
                                                             const std::string& settingName,
                                                             std::shared_ptr<Corvel::Object> defaultObj) const
{
    // Asking with a null default keeps a missing setting apart from one stored as empty text, as
    // long as the helper hands the default back.
    const std::optional<std::string> json = GetString(settingName, std::nullopt);
    if (!json)
        return defaultObj;
    return Utility::Json::ToObject(objectType, *json);
}

void SettingHelperBase::SetObject(const std::string& settingName, const Corvel::Object& obj)
{
    SetString(settingName, Utility::Json::ToJson(obj));
}

} // namespace QEL
