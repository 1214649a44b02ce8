/*
 * Holds the one helper pointer that all settings calls run through, and is at once a framework
 * module and the `ISettingManager` that callers see. `SetSettingHelper` has to fill the pointer
 * before settings are used, and `DetachSettingHelper` empties it when the helper's owner goes
 * away. After a detach, settings calls throw again, while shutdown passes without saving.
 */
#pragma once
/// The settings store (priority 0): checks every call and forwards it to the settings helper. Nothing
/// reaches the disk until `Save`; shutting down saves once more.

#include <memory>

#include "GameFramework/GameFrameworkModule.h"
#include "GameFramework/Setting/ISettingManager.h"

namespace QEL {

// The settings module looks this class up as `ISettingManager` and casts back to it only to detach
// the helper, since the detach is declared here.
class SettingManager : public GameFrameworkModule, public ISettingManager
{
public:
    SettingManager() = default;
    ~SettingManager() override = default;

    [[nodiscard]] int Count() const override;
    // Takes a shared pointer, but the caller may pass one that owns nothing; then the caller must
    // detach the helper before it is destroyed.
    void SetSettingHelper(std::shared_ptr<ISettingHelper> settingHelper) override;
    /// Forgets the helper when it is `settingHelper` (its component is being removed).
    void DetachSettingHelper(const ISettingHelper* settingHelper) noexcept
    {
        // Comparing addresses protects a newer helper: if B has replaced A, a late detach of A
        // changes nothing.
        if (settingHelper != nullptr && m_SettingHelper.get() == settingHelper)
            m_SettingHelper.reset();
    }
    // Not called by this class itself; the settings module calls it in `OnBegin`.
    bool Load() override;
    bool Save() override;
    [[nodiscard]] std::optional<std::vector<std::string>> GetAllSettingNames() const override;
    void GetAllSettingNames(std::vector<std::string>* results) const override;
    [[nodiscard]] bool HasSetting(const std::string& settingName) const override;
    bool RemoveSetting(const std::string& settingName) override;
    void RemoveAllSettings() override;

    [[nodiscard]] bool GetBool(const std::string& settingName) const override;
    [[nodiscard]] bool GetBool(const std::string& settingName, bool defaultValue) const override;
    void SetBool(const std::string& settingName, bool value) override;
    [[nodiscard]] int GetInt(const std::string& settingName) const override;
    [[nodiscard]] int GetInt(const std::string& settingName, int defaultValue) const override;
    void SetInt(const std::string& settingName, int value) override;
    [[nodiscard]] float GetFloat(const std::string& settingName) const override;
    [[nodiscard]] float GetFloat(const std::string& settingName, float defaultValue) const override;
    void SetFloat(const std::string& settingName, float value) override;
    // The result is optional because a helper may answer null, for instance when it hands back a
    // null default.
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName) const override;
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName,
                                                     const std::optional<std::string>& defaultValue) const override;
    void SetString(const std::string& settingName, const std::optional<std::string>& value) override;

    using ISettingManager::GetObject;
    using ISettingManager::SetObject;
    [[nodiscard]] std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                          const std::string& settingName) const override;
    [[nodiscard]] std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                          const std::string& settingName,
                                                          std::shared_ptr<Corvel::Object> defaultObj) const override;
    void SetObject(const std::string& settingName, const Corvel::Object& obj) override;

protected:
    void Update(float elapseSeconds, float realElapseSeconds) override;
    /// Saves (the result is ignored); nothing without a helper.
    void Shutdown() override;

private:
    // Const, yet it returns a helper that can be changed: the pointer is what stays constant, not
    // the stored settings.
    ISettingHelper& Helper() const;
    // For calls that name a setting; adds the check for an empty name.
    ISettingHelper& Helper(const std::string& settingName) const;

    // Null until a helper is set and again after a detach. It may not keep the helper alive: the
    // settings module passes a pointer without ownership, as the scene owns the component.
    std::shared_ptr<ISettingHelper> m_SettingHelper;
};

} // namespace QEL
