#pragma once
/// The settings helper that keeps every setting directly in the engine's persistent key-value store,
/// under its setting name. The store can neither count nor list its keys.

#include "GameFramework/Setting/SettingHelperBase.h"

namespace QEL {

class KeyShelfSettingHelper : public SettingHelperBase
{
public:
    /// -1: the store cannot count.
    [[nodiscard]] int Count() const override { return -1; }
    /// Nothing is read ahead; true.
    bool Load() override { return true; }
    /// Writes the store to disk; true.
    bool Save() override;
    /// Null: the store cannot list its keys.
    [[nodiscard]] std::optional<std::vector<std::string>> GetAllSettingNames() const override { return std::nullopt; }
    /// Empties the list; a null list throws "Results is invalid.".
    void GetAllSettingNames(std::vector<std::string>* results) const override;
    [[nodiscard]] bool HasSetting(const std::string& settingName) const override;
    bool RemoveSetting(const std::string& settingName) override;
    /// Deletes every key of the store, also keys other code wrote.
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
    /// The stored string, "" when missing.
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName) const override;
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName,
                                                     const std::optional<std::string>& defaultValue) const override;
    /// A null value is stored as "" (the store holds no null strings).
    void SetString(const std::string& settingName, const std::optional<std::string>& value) override;

    using SettingHelperBase::GetObject;
    using SettingHelperBase::SetObject;
};

} // namespace QEL
