#pragma once
/// The back end of the settings store: where named settings (booleans, integers, floats, strings and
/// whole objects) live and how they reach the disk. Setting names are non-empty; the store checks them
/// before a helper is called. A missing setting is not an error: the getters return the default.
///
/// Strings tell null from "": a missing string setting reads as null (`std::nullopt`) unless a default is
/// given. Objects are stored as the JSON text of `Utility::Json` and read back as new objects.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Type.h"

namespace QEL {

class ISettingHelper
{
public:
    virtual ~ISettingHelper() = default;

    /// Number of settings, or -1 when the back end cannot count them.
    [[nodiscard]] virtual int Count() const = 0;
    /// Reads the settings from their storage; false on failure.
    virtual bool Load() = 0;
    /// Writes the settings to their storage; false on failure.
    virtual bool Save() = 0;
    /// Every setting name, or null when the back end cannot list them.
    [[nodiscard]] virtual std::optional<std::vector<std::string>> GetAllSettingNames() const = 0;
    /// Empties `results` and fills it with every setting name; a null list throws "Results is invalid.".
    virtual void GetAllSettingNames(std::vector<std::string>* results) const = 0;
    [[nodiscard]] virtual bool HasSetting(const std::string& settingName) const = 0;
    /// Whether the setting was there.
    virtual bool RemoveSetting(const std::string& settingName) = 0;
    virtual void RemoveAllSettings() = 0;

    [[nodiscard]] virtual bool GetBool(const std::string& settingName) const = 0;
    [[nodiscard]] virtual bool GetBool(const std::string& settingName, bool defaultValue) const = 0;
    virtual void SetBool(const std::string& settingName, bool value) = 0;
    [[nodiscard]] virtual int GetInt(const std::string& settingName) const = 0;
    [[nodiscard]] virtual int GetInt(const std::string& settingName, int defaultValue) const = 0;
    virtual void SetInt(const std::string& settingName, int value) = 0;
    [[nodiscard]] virtual float GetFloat(const std::string& settingName) const = 0;
    [[nodiscard]] virtual float GetFloat(const std::string& settingName, float defaultValue) const = 0;
    virtual void SetFloat(const std::string& settingName, float value) = 0;
    [[nodiscard]] virtual std::optional<std::string> GetString(const std::string& settingName) const = 0;
    [[nodiscard]] virtual std::optional<std::string> GetString(const std::string& settingName,
                                                             const std::optional<std::string>& defaultValue) const = 0;
    virtual void SetString(const std::string& settingName, const std::optional<std::string>& value) = 0;

    /// The setting's JSON text converted to a new T (null for a missing setting of the file back end).
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetObject(const std::string& settingName) const
    {
        return std::dynamic_pointer_cast<T>(GetObject(Corvel::TypeOf<T>(), settingName));
    }
    /// The setting's JSON text converted to a new object of `objectType`; a null type throws
    /// "Object type is invalid.".
    [[nodiscard]] virtual std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                                  const std::string& settingName) const = 0;
    /// `defaultObj` itself (not a copy) when the setting is missing, else the converted text.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetObject(const std::string& settingName, std::shared_ptr<T> defaultObj) const
    {
        return std::dynamic_pointer_cast<T>(
            GetObject(Corvel::TypeOf<T>(), settingName, std::shared_ptr<Corvel::Object>(std::move(defaultObj))));
    }
    [[nodiscard]] virtual std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                                  const std::string& settingName,
                                                                  std::shared_ptr<Corvel::Object> defaultObj) const = 0;
    /// Stores the object's JSON text.
    template <class T>
    void SetObject(const std::string& settingName, const T& obj)
    {
        static_assert(std::is_base_of_v<Corvel::Object, T>, "settings hold registered classes as objects");
        SetObject(settingName, static_cast<const Corvel::Object&>(obj));
    }
    virtual void SetObject(const std::string& settingName, const Corvel::Object& obj) = 0;
};

} // namespace QEL
