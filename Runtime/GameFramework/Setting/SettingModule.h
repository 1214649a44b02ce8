/*
 * Gives other code a component to call for settings and passes each accessor on to the store that
 * `OnCreate` looks up. Creation finds the store, makes the helper and joins the two; `OnBegin`
 * then loads. Removal saves first and detaches the helper after that, because the save still needs
 * it. A value read between `OnCreate` and `OnBegin` comes from a helper that this module has not
 * yet told to load.
 */
#pragma once
/// The settings module component: creates the settings helper named on the scene (or uses a custom
/// one), hands it to the store, loads on its first frame and saves when it is removed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Scene/Ref.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/Setting/ISettingManager.h"
#include "GameFramework/Setting/SettingHelperBase.h"

namespace QEL {

// Keeps no setting values itself, only the link to the store, the choice of helper and a reference
// to the helper in use.
class SettingModule : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(SettingModule)

public:
    // Can be -1 when the helper's store cannot count, so do not take it as a size unchecked.
    [[nodiscard]] int Count() const { return Manager().Count(); }
    /// Writes the settings; a failure is only the store's false result, which is dropped.
    void Save() { (void)Manager().Save(); }
    // Null when the helper cannot list its keys, which does not mean that there are no settings.
    [[nodiscard]] std::optional<std::vector<std::string>> GetAllSettingNames() const
    {
        return Manager().GetAllSettingNames();
    }
    // The caller owns `results`; how a null list is handled is up to the helper.
    void GetAllSettingNames(std::vector<std::string>* results) const { Manager().GetAllSettingNames(results); }
    [[nodiscard]] bool HasSetting(const std::string& settingName) const { return Manager().HasSetting(settingName); }
    // The store's bool result is dropped. Call `HasSetting` first where it matters whether the
    // setting is there.
    void RemoveSetting(const std::string& settingName) { (void)Manager().RemoveSetting(settingName); }
    // How far this reaches depends on the helper: one that works directly on the engine's
    // key-value store also deletes keys that other code wrote.
    void RemoveAllSettings() { Manager().RemoveAllSettings(); }

    [[nodiscard]] bool GetBool(const std::string& settingName) const { return Manager().GetBool(settingName); }
    [[nodiscard]] bool GetBool(const std::string& settingName, bool defaultValue) const
    {
        return Manager().GetBool(settingName, defaultValue);
    }
    void SetBool(const std::string& settingName, bool value) { Manager().SetBool(settingName, value); }
    [[nodiscard]] int GetInt(const std::string& settingName) const { return Manager().GetInt(settingName); }
    [[nodiscard]] int GetInt(const std::string& settingName, int defaultValue) const
    {
        return Manager().GetInt(settingName, defaultValue);
    }
    void SetInt(const std::string& settingName, int value) { Manager().SetInt(settingName, value); }
    [[nodiscard]] float GetFloat(const std::string& settingName) const { return Manager().GetFloat(settingName); }
    [[nodiscard]] float GetFloat(const std::string& settingName, float defaultValue) const
    {
        return Manager().GetFloat(settingName, defaultValue);
    }
    void SetFloat(const std::string& settingName, float value) { Manager().SetFloat(settingName, value); }
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName) const
    {
        return Manager().GetString(settingName);
    }
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName,
                                                     const std::optional<std::string>& defaultValue) const
    {
        return Manager().GetString(settingName, defaultValue);
    }
    void SetString(const std::string& settingName, const std::optional<std::string>& value)
    {
        Manager().SetString(settingName, value);
    }
    // For a type known at compile time; the overload with `objectType` serves a type known only at
    // run time.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetObject(const std::string& settingName) const
    {
        return Manager().template GetObject<T>(settingName);
    }
    // A null `objectType` throws in the store before the name is checked.
    [[nodiscard]] std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                          const std::string& settingName) const
    {
        return Manager().GetObject(objectType, settingName);
    }
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetObject(const std::string& settingName, std::shared_ptr<T> defaultObj) const
    {
        return Manager().template GetObject<T>(settingName, std::move(defaultObj));
    }
    // `defaultObj` comes back as the same object, not a copy, when the helper finds no setting.
    [[nodiscard]] std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                          const std::string& settingName,
                                                          std::shared_ptr<Corvel::Object> defaultObj) const
    {
        return Manager().GetObject(objectType, settingName, std::move(defaultObj));
    }
    // For a class derived from `Corvel::Object` this template is the closer match and wins; an
    // argument typed as `Corvel::Object` itself takes the plain overload below.
    template <class T>
    void SetObject(const std::string& settingName, const T& obj)
    {
        Manager().SetObject(settingName, obj);
    }
    void SetObject(const std::string& settingName, const Corvel::Object& obj) { Manager().SetObject(settingName, obj); }

    /// The scene's values: the helper's class name (default "QEL.DefaultSettingHelper"), and a helper
    /// component used instead when the name is empty.
    void SetSettingHelperTypeName(std::string name) { m_SettingHelperTypeName = std::move(name); }
    // Call this before `OnCreate`, which reads the type name and the custom helper once; a later
    // change does not swap the helper in use.
    void SetCustomSettingHelper(SettingHelperBase* helper) { m_CustomSettingHelper = helper; }
    /// The helper component this module created or took, or null.
    [[nodiscard]] SettingHelperBase* GetSettingHelper() const { return m_SettingHelper.Get(); }

protected:
    // Stops early when no store is found or no helper can be made. In the first case `Manager()`
    // throws on later calls; in the second the store is left without a helper from this module.
    void OnCreate() override;
    // Drops the result of the load, so a failed load goes unreported here.
    void OnBegin() override;
    // Without a store the save throws; the detach still runs, from a local object's destructor,
    // and finds nothing to do.
    void OnTeardown() override;

private:
    /// The store; "Setting manager is invalid." when creation found none.
    ISettingManager& Manager() const;

    // Null until `OnCreate`, and afterwards too when the module system has no such module.
    std::shared_ptr<ISettingManager> m_SettingManager;
    std::string m_SettingHelperTypeName = "QEL.DefaultSettingHelper";
    Corvel::Ref<SettingHelperBase> m_CustomSettingHelper;
    // Set only after a helper was made. Teardown uses it to tell the store which helper to forget.
    Corvel::Ref<SettingHelperBase> m_SettingHelper;
};

} // namespace QEL
