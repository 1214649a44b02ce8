#pragma once
/// The default settings helper: keeps every setting as text in a sorted table (`DefaultSetting`) and
/// writes the whole table to "QELSetting.dat" in the persistent data folder.
///
/// `Load()` reads the file if there is one (no file: true, the table keeps what it holds). A wrong
/// header or version leaves the table as it was; a damaged body leaves the entries read before the
/// damage. `Save()` writes a temporary file next to the old one, flushes it to disk and renames it over
/// the old file, so a crash, a full disk or a value the format cannot hold (a null string) never loses
/// the settings already there. Both report failure only by returning false. Main thread only.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "GameFramework/Setting/DefaultSetting.h"
#include "GameFramework/Setting/DefaultSettingSerializer.h"
#include "GameFramework/Setting/SettingHelperBase.h"

namespace QEL {

class DefaultSettingHelper : public SettingHelperBase
{
public:
    static constexpr const char* SettingFileName = "QELSetting.dat";

    /// Runs the creation steps: the file path (from the persistent data folder as it is now), an empty
    /// table and the serializer with its version-0 callbacks.
    DefaultSettingHelper();
    DefaultSettingHelper(const DefaultSettingHelper&) = delete;
    DefaultSettingHelper& operator=(const DefaultSettingHelper&) = delete;

    [[nodiscard]] const std::string& FilePath() const noexcept { return m_FilePath; }
    [[nodiscard]] DefaultSetting& Setting() noexcept { return *m_Settings; }
    [[nodiscard]] const DefaultSetting& Setting() const noexcept { return *m_Settings; }
    [[nodiscard]] DefaultSettingSerializer& Serializer() noexcept { return *m_Serializer; }

    [[nodiscard]] int Count() const override { return m_Settings ? m_Settings->Count() : 0; }
    bool Load() override;
    bool Save() override;
    /// Loads from file bytes already in memory, exactly as `Load()` does from the file.
    bool Load(std::span<const std::uint8_t> bytes);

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
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName) const override;
    [[nodiscard]] std::optional<std::string> GetString(const std::string& settingName,
                                                     const std::optional<std::string>& defaultValue) const override;
    void SetString(const std::string& settingName, const std::optional<std::string>& value) override;

    using SettingHelperBase::GetObject;
    using SettingHelperBase::SetObject;

private:
    bool SerializeDefaultSettingCallback(Corvel::Stream& stream, DefaultSetting* defaultSetting);
    DefaultSetting* DeserializeDefaultSettingCallback(Corvel::Stream& stream);

    std::string m_FilePath;
    std::unique_ptr<DefaultSetting> m_Settings;
    std::unique_ptr<DefaultSettingSerializer> m_Serializer;
};

} // namespace QEL
