#pragma once
/// Reading and writing the stored form of the settings records: a key that is absent (or null) keeps
/// the field as it is; numbers and enumerations must be integers within their field's range.

#include <string_view>

#include <nlohmann/json.hpp>

#include "Engine/Core/Type.h"

namespace QEL::SettingsJson {

/// Throws nlohmann's `type_error` unless `j` is an object.
inline void RequireObject(const nlohmann::json& j)
{
    if (!j.is_object())
        throw nlohmann::json::type_error::create(302, "a settings record must be a JSON object, not " +
                                                          std::string(j.type_name()), &j);
}

template <class T>
void Read(const nlohmann::json& j, std::string_view key, T& field)
{
    RequireObject(j);
    const auto it = j.find(key);
    if (it != j.end() && !it->is_null())
        ::Corvel::internal::ReadField(*it, field); // range-checked; a plain cast of 1e20 to int is undefined
}

template <class T>
void Field(const nlohmann::json& j, std::string_view key, T& field)
{
    Read(j, key, field);
}

template <class T>
void Field(nlohmann::json& j, std::string_view key, const T& field)
{
    j[std::string(key)] = field;
}

} // namespace QEL::SettingsJson
