/*
 * Declares the settings calls that game code uses, independent of where the settings are kept. The
 * plain calls are pure virtual; the typed object templates are thin wrappers that add the runtime
 * type or a cast and end in the virtual overloads, so an implementation supplies only the latter.
 * A helper has to be set before the other calls can be forwarded.
 */
#pragma once
/// The settings store's interface: every call is checked (helper, object type, setting name, in this
/// order) and forwarded unchanged to the settings helper.

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Core/Type.h"
#include "GameFramework/Setting/ISettingHelper.h"

namespace QEL {

// Apart from SetSettingHelper, the members mirror those of ISettingHelper, so a new kind of value
// has to be added to both. A class that overrides GetObject or SetObject hides the templates of
// the same name unless it repeats them with a using declaration.
class ISettingManager
{
public:
    virtual ~ISettingManager() = default;

    // May be -1, passed on from a helper that cannot count its settings, so do not use it as a
    // size unchecked.
    [[nodiscard]] virtual int Count() const = 0;
    /// Replaces the helper; null throws "Setting helper is invalid.".
    virtual void SetSettingHelper(std::shared_ptr<ISettingHelper> settingHelper) = 0;
    // False reports a failure; the file helper also returns true when there is no file yet.
    virtual bool Load() = 0;
    virtual bool Save() = 0;
    // Null means that the helper cannot list its names, which is different from an empty list.
    [[nodiscard]] virtual std::optional<std::vector<std::string>> GetAllSettingNames() const = 0;
    // The list is emptied first, so a reused one does not collect old names. An empty result does
    // not tell "no settings" from "cannot list"; the overload above does.
    virtual void GetAllSettingNames(std::vector<std::string>* results) const = 0;
    [[nodiscard]] virtual bool HasSetting(const std::string& settingName) const = 0;
    virtual bool RemoveSetting(const std::string& settingName) = 0;
    virtual void RemoveAllSettings() = 0;

    // Without a default, a missing setting reads as false and looks like a stored false;
    // HasSetting tells them apart. The same goes for 0 in the number getters.
    [[nodiscard]] virtual bool GetBool(const std::string& settingName) const = 0;
    [[nodiscard]] virtual bool GetBool(const std::string& settingName, bool defaultValue) const = 0;
    virtual void SetBool(const std::string& settingName, bool value) = 0;
    [[nodiscard]] virtual int GetInt(const std::string& settingName) const = 0;
    [[nodiscard]] virtual int GetInt(const std::string& settingName, int defaultValue) const = 0;
    virtual void SetInt(const std::string& settingName, int value) = 0;
    [[nodiscard]] virtual float GetFloat(const std::string& settingName) const = 0;
    [[nodiscard]] virtual float GetFloat(const std::string& settingName, float defaultValue) const = 0;
    virtual void SetFloat(const std::string& settingName, float value) = 0;
    // Null stands for a missing setting, while "" can be a stored value, so test the optional and
    // not just the text.
    [[nodiscard]] virtual std::optional<std::string> GetString(const std::string& settingName) const = 0;
    [[nodiscard]] virtual std::optional<std::string> GetString(const std::string& settingName,
                                                             const std::optional<std::string>& defaultValue) const = 0;
    virtual void SetString(const std::string& settingName, const std::optional<std::string>& value) = 0;

    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetObject(const std::string& settingName) const
    {
        // The result is null when the virtual call returns null, and also when the object it
        // returns is not a T.
        return std::dynamic_pointer_cast<T>(GetObject(Corvel::TypeOf<T>(), settingName));
    }
    /// A null type throws "Object type is invalid.".
    [[nodiscard]] virtual std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                                  const std::string& settingName) const = 0;
    /// `defaultObj` itself when the setting is missing.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetObject(const std::string& settingName, std::shared_ptr<T> defaultObj) const
    {
        // The default goes in as a base pointer and is cast back, so it is still the caller's own
        // object: changing the result changes that object too.
        return std::dynamic_pointer_cast<T>(
            GetObject(Corvel::TypeOf<T>(), settingName, std::shared_ptr<Corvel::Object>(std::move(defaultObj))));
    }
    [[nodiscard]] virtual std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                                  const std::string& settingName,
                                                                  std::shared_ptr<Corvel::Object> defaultObj) const = 0;
    template <class T>
    void SetObject(const std::string& settingName, const T& obj)
    {
        static_assert(std::is_base_of_v<Corvel::Object, T>, "settings hold registered classes as objects");
        // The cast selects the virtual overload. With `obj` passed as it is, a derived T would
        // match this template better and it would call itself without end.
        SetObject(settingName, static_cast<const Corvel::Object&>(obj));
    }
    virtual void SetObject(const std::string& settingName, const Corvel::Object& obj) = 0;
};

} // namespace QEL
