/*
 * Forwards conversions to one program-wide helper, which has to be installed before the first of
 * them. Both directions check their preconditions outside the `try`, so those messages arrive
 * unwrapped, while whatever the helper throws is wrapped with its cause.
 */
#include "GameFramework/Utility/UtilityJson.h"

#include "Engine/Core/Exception.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL::Utility {

namespace {

std::shared_ptr<Json::IJsonHelper> s_JsonHelper;

} // namespace

void Json::SetJsonHelper(std::shared_ptr<IJsonHelper> jsonHelper)
{
    s_JsonHelper = std::move(jsonHelper);
}

// Refers to the slot itself, so a later `SetJsonHelper` shows through it; copy the pointer to keep
// a helper alive.
const std::shared_ptr<Json::IJsonHelper>& Json::GetJsonHelper() noexcept
{
    return s_JsonHelper;
}

std::string Json::ToJson(const ::Corvel::Object& obj)
{
    if (!s_JsonHelper)
        throw GameFrameworkException("JSON helper is invalid.");
    try {
        return s_JsonHelper->ToJson(obj);
    } catch (...) {
        // Captured once, to serve both as message text and as attached cause.
        const std::exception_ptr error = std::current_exception();
        throw GameFrameworkException(Text::Format("Can not convert to JSON with exception '{0}'.", error), error);
    }
}

std::unique_ptr<::Corvel::Object> Json::ToObject(const ::Corvel::Type* objectType, const std::string& json)
{
    if (!s_JsonHelper)
        throw GameFrameworkException("JSON helper is invalid.");
    if (!objectType)
        throw GameFrameworkException("Object type is invalid.");
    try {
        return s_JsonHelper->ToObject(*objectType, json);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        throw GameFrameworkException(Text::Format("Can not convert to object with exception '{0}'.", error), error);
    }
}

// Reached from `CastTo` after the helper has returned, so this exception is not wrapped. The name
// is that of the object's runtime type.
void Json::ThrowWrongType(const ::Corvel::Object& object)
{
    throw ::Corvel::InvalidCastException("Object of type '" + object.GetType()->FullName() +
                                       "' is not of the requested type.");
}

} // namespace QEL::Utility
