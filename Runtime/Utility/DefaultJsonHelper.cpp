/*
 * Converts objects to and from JSON through the field codecs of their registered type. ToJson
 * walks the class chain and lets each codec write its value; ToObject parses the text, creates an
 * instance and lets the codec found for each key read into it.
 */
#include "Utility/DefaultJsonHelper.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"

CORVEL_INTERFACE(QEL::Utility::Json::IJsonHelper, "QEL.Utility.Json.IJsonHelper")
CORVEL_TYPE(QEL::DefaultJsonHelper, "QEL.DefaultJsonHelper", Corvel::Object, QEL::Utility::Json::IJsonHelper)

namespace QEL {

namespace {

// The class chain from the root class down to `type`.
std::vector<const Corvel::Type*> ClassChain(const Corvel::Type* type)
{
    std::vector<const Corvel::Type*> chain;
    // Inserting at the front turns the walk from derived to base into base-first order.
    for (const Corvel::Type* t = type; t; t = t->BaseType())
        chain.insert(chain.begin(), t);
    return chain;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

std::string DefaultJsonHelper::ToJson(const Corvel::Object& obj)
{
    // Keys in declaration order, base classes first.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    // Assignment is by name, so a derived field named like a base field replaces its value but
    // keeps its position.
    for (const Corvel::Type* type : ClassChain(obj.GetType()))
        for (const Corvel::FieldCodec& field : type->Fields())
            document[field.Name] = nlohmann::ordered_json(field.Write(obj));
    return document.dump();
}

std::unique_ptr<Corvel::Object> DefaultJsonHelper::ToObject(const Corvel::Type& objectType, const std::string& json)
{
    // Blank text gives null, whereas the parser would throw on it.
    if (IsBlank(json))
        return nullptr;
    const nlohmann::json document = nlohmann::json::parse(json);
    if (!document.is_object())
        throw Corvel::ArgumentException("JSON must represent an object type.");
    std::unique_ptr<Corvel::Object> object = objectType.CreateInstance();
    for (const auto& [key, value] : document.items()) {
        if (value.is_null())
            continue;
        if (const Corvel::FieldCodec* field = objectType.FindField(key))
            field->Read(*object, value);
    }
    return object;
}

} // namespace QEL
