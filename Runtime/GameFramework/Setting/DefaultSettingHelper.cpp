/*
 * Forwards each settings call to one in-memory table and moves that table to and from a file
 * through a versioned serializer. Loading wraps the file's bytes in a memory stream, and the
 * serializer hands the stream to a callback registered in the constructor, which fills the table
 * in place. Saving runs the same path backwards and then writes the finished buffer to the file.
 * Setters and removals change memory only, so they are lost unless Save follows.
 */
#include "GameFramework/Setting/DefaultSettingHelper.h"

#include "Engine/Storage/File.h"
#include "Engine/Storage/MemoryStream.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "GameFramework/Utility/UtilityPath.h"

CORVEL_TYPE(QEL::DefaultSettingHelper, "QEL.DefaultSettingHelper", QEL::SettingHelperBase)

namespace QEL {

namespace {

// The persistent data folder joined with the file name.
std::string JoinedPath(std::string folder, const char* fileName)
{
    // A separator is added only where one is missing: "/data" and "/data/" both give
    // "/data/QELSetting.dat". An empty folder gets none, because "/QELSetting.dat" would point at
    // the root instead of a relative file.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder.push_back('/');
    return folder + fileName;
}

} // namespace

DefaultSettingHelper::DefaultSettingHelper()
    : m_FilePath(Utility::Path::GetRegularPath(JoinedPath(Corvel::Storage::GetPersistentDataPath(), SettingFileName))),
      m_Settings(std::make_unique<DefaultSetting>()),
      m_Serializer(std::make_unique<DefaultSettingSerializer>())
{
    // The callbacks capture `this`, so they hold only while the helper stays at its address; the
    // deleted copy operations in the header, which also rule out moves, keep that true. The const
    // in the parameter belongs to the pointer, not to the table.
    m_Serializer->RegisterSerializeCallback(0, [this](Corvel::Stream& stream, DefaultSetting* const& setting) {
        return SerializeDefaultSettingCallback(stream, setting);
    });
    // Reader and writer are registered under the same version number. A changed body layout needs
    // a new number with its own pair, with this reader kept for files already on disk.
    m_Serializer->RegisterDeserializeCallback(0, [this](Corvel::Stream& stream) {
        return DeserializeDefaultSettingCallback(stream);
    });
}

bool DefaultSettingHelper::Load()
{
    try {
        // A true result does not prove that anything was read: a first run without a file looks
        // the same to the caller as a successful load.
        if (!Corvel::File::Exists(m_FilePath))
            return true;
        const std::vector<std::uint8_t> bytes = Corvel::File::ReadAllBytes(m_FilePath);
        // The vector is passed as a span over its own bytes, which stay alive until the inner call
        // has returned.
        return Load(bytes);
    } catch (...) {
        return false;
    }
}

bool DefaultSettingHelper::Load(std::span<const std::uint8_t> bytes)
{
    try {
        Corvel::MemoryStream stream(bytes);
        // The returned pointer can be dropped because the callback has filled `m_Settings` itself
        // and returns that same table.
        m_Serializer->Deserialize(stream);
        return true;
    } catch (...) {
        return false;
    }
}

bool DefaultSettingHelper::Save()
{
    try {
        // The whole file is built in memory first; the old file is replaced only by a complete one.
        Corvel::MemoryStream stream;
        // A table that cannot be written throws in the callback, which skips the file write below.
        // The table closes the stream when it is done, so the buffer is fetched from a closed
        // stream.
        const bool result = m_Serializer->Serialize(stream, m_Settings.get());
        Corvel::File::WriteAllBytes(m_FilePath, stream.GetBuffer());
        return result;
    } catch (...) {
        return false;
    }
}

bool DefaultSettingHelper::SerializeDefaultSettingCallback(Corvel::Stream& stream, DefaultSetting* defaultSetting)
{
    defaultSetting->Serialize(stream);
    return true;
}

DefaultSetting* DefaultSettingHelper::DeserializeDefaultSettingCallback(Corvel::Stream& stream)
{
    // This replaces the table rather than merging into it: settings changed since the last save
    // are gone after a load that gets this far.
    m_Settings->Deserialize(stream);
    // The pointer is not owning; `m_Settings` keeps the table, so the receiver must not delete it.
    return m_Settings.get();
}

std::optional<std::vector<std::string>> DefaultSettingHelper::GetAllSettingNames() const
{
    return m_Settings->GetAllSettingNames();
}

void DefaultSettingHelper::GetAllSettingNames(std::vector<std::string>* results) const
{
    m_Settings->GetAllSettingNames(results);
}

bool DefaultSettingHelper::HasSetting(const std::string& settingName) const
{
    return m_Settings->HasSetting(settingName);
}

bool DefaultSettingHelper::RemoveSetting(const std::string& settingName)
{
    return m_Settings->RemoveSetting(settingName);
}

void DefaultSettingHelper::RemoveAllSettings()
{
    // The file keeps its old entries until the next Save; a Load before that brings them back.
    m_Settings->RemoveAllSettings();
}

bool DefaultSettingHelper::GetBool(const std::string& settingName) const
{
    return m_Settings->GetBool(settingName);
}

bool DefaultSettingHelper::GetBool(const std::string& settingName, bool defaultValue) const
{
    return m_Settings->GetBool(settingName, defaultValue);
}

void DefaultSettingHelper::SetBool(const std::string& settingName, bool value)
{
    m_Settings->SetBool(settingName, value);
}

// All types share one table of text, so the getter need not match the setter: after SetBool(true)
// the text is "1" and this returns 1, but after SetFloat(0.5f) it is "0.5" and this throws a
// FormatException. Nothing here catches it, unlike in Load and Save.
int DefaultSettingHelper::GetInt(const std::string& settingName) const
{
    return m_Settings->GetInt(settingName);
}

int DefaultSettingHelper::GetInt(const std::string& settingName, int defaultValue) const
{
    return m_Settings->GetInt(settingName, defaultValue);
}

void DefaultSettingHelper::SetInt(const std::string& settingName, int value)
{
    m_Settings->SetInt(settingName, value);
}

float DefaultSettingHelper::GetFloat(const std::string& settingName) const
{
    return m_Settings->GetFloat(settingName);
}

float DefaultSettingHelper::GetFloat(const std::string& settingName, float defaultValue) const
{
    return m_Settings->GetFloat(settingName, defaultValue);
}

// Seven digits do not hold every float exactly: 1.0f / 3 is kept as "0.3333333", which reads back
// as a slightly smaller float. Compare loaded values with a tolerance.
void DefaultSettingHelper::SetFloat(const std::string& settingName, float value)
{
    m_Settings->SetFloat(settingName, value);
}

std::optional<std::string> DefaultSettingHelper::GetString(const std::string& settingName) const
{
    return m_Settings->GetString(settingName);
}

std::optional<std::string> DefaultSettingHelper::GetString(const std::string& settingName,
                                                           const std::optional<std::string>& defaultValue) const
{
    return m_Settings->GetString(settingName, defaultValue);
}

// A null value is accepted here and fails only later: Save returns false until the setting is
// overwritten or removed.
void DefaultSettingHelper::SetString(const std::string& settingName, const std::optional<std::string>& value)
{
    m_Settings->SetString(settingName, value);
}

} // namespace QEL
