#pragma once
/// The default JSON helper: maps the registered fields of a class by name (base classes first), writes
/// compact text, leaves fields absent from the text (or null there) at their initial values and ignores
/// unknown keys. Registered as "QEL.DefaultJsonHelper".

#include "Engine/Core/Type.h"
#include "GameFramework/Utility/UtilityJson.h"

namespace QEL {

class DefaultJsonHelper : public Corvel::Object, public Utility::Json::IJsonHelper
{
public:
    [[nodiscard]] std::string ToJson(const Corvel::Object& obj) override;
    /// Throws `Corvel::ArgumentException` when the text is not a JSON object, nlohmann's errors for text
    /// that is not JSON or a value of the wrong kind, `Corvel::NotSupportedException` for a class that
    /// cannot be created.
    [[nodiscard]] std::unique_ptr<Corvel::Object> ToObject(const Corvel::Type& objectType,
                                                           const std::string& json) override;
    using IJsonHelper::ToObject;
};

} // namespace QEL
