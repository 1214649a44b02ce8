#include "GameFramework/Audio/AudioModule.h"

#include <algorithm>
#include <cmath>

#include "Engine/Audio/AudioListener.h"
#include "Engine/Core/Exception.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/GameTime.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Utility/UtilityText.h"

CORVEL_TYPE_FIELDS(QEL::AudioModule, "QEL.AudioModule", QEL::GameFrameworkModuleBase)
{
    fields.Add("_volume", &QEL::AudioModule::_volume)
        .Add("_enable", &QEL::AudioModule::_enable)
        .Add("_instanceRoot", &QEL::AudioModule::_instanceRoot)
        .Add(
            "_audioMixer",
            [](QEL::AudioModule& module, const nlohmann::json& j) {
                if (j.is_null()) {
                    module._audioMixer = nullptr;
                    return;
                }
                if (!j.is_string())
                    throw Corvel::FormatException("_audioMixer: expected the name of a built-in mixer");
                auto mixer = std::dynamic_pointer_cast<Corvel::AudioMixer>(Corvel::Resources::LoadObject(j.get<std::string>()));
                if (mixer == nullptr)
                    throw Corvel::FormatException("_audioMixer: no built-in mixer '" + j.get<std::string>() + "'");
                module._audioMixer = std::move(mixer);
            },
            nullptr)
        .Add(
            "_audioGroupConfigs",
            [](QEL::AudioModule& module, const nlohmann::json& j) {
                if (!j.is_array())
                    throw Corvel::FormatException("_audioGroupConfigs: expected an array");
                std::vector<QEL::AudioGroupConfig> configs;
                for (std::size_t i = 0; i < j.size(); ++i)
                    configs.push_back(
                        QEL::AudioGroupConfig::FromJson(j[i], "_audioGroupConfigs[" + std::to_string(i) + "]"));
                module._audioGroupConfigs = std::move(configs);
            },
            [](const QEL::AudioModule& module) {
                nlohmann::json out = nlohmann::json::array();
                for (const QEL::AudioGroupConfig& config : module._audioGroupConfigs)
                    out.push_back(config.ToJson());
                return out;
            });
}

namespace QEL {

namespace {

/// A linear volume in decibels, computed in single precision: 0.0001 gives exactly -80.
float ToDecibels(float value)
{
    return 20.0f * std::log10(value);
}

/// The mixer parameter of a category: "SoundVolume", "MusicVolume", ...
std::string ParameterOf(AudioType type)
{
    return Utility::Text::Format("{0}Volume", type);
}

constexpr float SilentDecibels = -80.0f;

} // namespace

AudioModule::AudioModule() = default;

AudioModule::~AudioModule()
{
    DestroyCategories();
}

void AudioModule::Volume(float value)
{
    _volume = value;
    Corvel::AudioListener::SetVolume(_enable ? _volume : 0.0f);
}

void AudioModule::Enable(bool value)
{
    _enable = value;
    Corvel::AudioListener::SetVolume(_enable ? _volume : 0.0f);
}

AudioCategory* AudioModule::GetAudioCategory(AudioType type) const noexcept
{
    const auto index = static_cast<int>(type);
    return index >= 0 && index < CategoryCount ? _audioCategories[static_cast<std::size_t>(index)].get() : nullptr;
}

float AudioModule::CategoryVolume(AudioType type) const
{
    return _categoriesVolume.at(static_cast<std::size_t>(type));
}

void AudioModule::CategoryVolume(AudioType type, float value)
{
    const float clamped = value > 0.0001f ? std::min(value, 1.0f) : 0.0001f;
    _categoriesVolume.at(static_cast<std::size_t>(type)) = clamped;
    // Music's switch is its mixer level: the level follows the volume only while music is on.
    if (_audioMixer != nullptr && (type != AudioType::Music || _categoriesEnable[static_cast<std::size_t>(type)]))
        _audioMixer->SetFloat(ParameterOf(type), ToDecibels(clamped));
}

bool AudioModule::CategoryEnable(AudioType type) const
{
    if (const AudioCategory* category = GetAudioCategory(type))
        return category->Enable();
    return _categoriesEnable.at(static_cast<std::size_t>(type));
}

void AudioModule::CategoryEnable(AudioType type, bool value)
{
    _categoriesEnable.at(static_cast<std::size_t>(type)) = value;
    if (AudioCategory* category = GetAudioCategory(type))
        category->Enable(value);
}

bool AudioModule::MusicEnable() const
{
    float level = 0.0f;
    return _audioMixer != nullptr && _audioMixer->GetFloat(ParameterOf(AudioType::Music), level) && level > SilentDecibels;
}

void AudioModule::MusicEnable(bool value)
{
    CategoryEnable(AudioType::Music, value);
    if (_audioMixer != nullptr)
        _audioMixer->SetFloat(ParameterOf(AudioType::Music),
                              value ? ToDecibels(CategoryVolume(AudioType::Music)) : SilentDecibels);
}

std::shared_ptr<AudioAgent> AudioModule::Play(AudioType type, const std::string& path, bool bLoop, float volume,
                                              Corvel::Vector3 position, bool bAsync)
{
    AudioCategory* category = GetAudioCategory(type);
    if (category == nullptr)
        return nullptr;
    std::shared_ptr<AudioAgent> agent = category->Play(path, bAsync, position);
    if (agent != nullptr) {
        agent->IsLoop(bLoop);
        agent->Volume(volume);
    }
    return agent;
}

void AudioModule::Stop(AudioType type, bool fadeout)
{
    if (AudioCategory* category = GetAudioCategory(type))
        category->Stop(fadeout);
}

void AudioModule::StopAll(bool fadeout)
{
    for (auto& category : _audioCategories)
        if (category != nullptr)
            category->Stop(fadeout);
}

void AudioModule::PutInAudioPool(const std::vector<std::string>& list)
{
    if (ResourceManager == nullptr)
        return;
    for (const std::string& path : list) {
        if (_audioClipPool.contains(path))
            continue;
        if (std::shared_ptr<Corvel::AssetHandle> handle = ResourceManager->LoadAssetGetOperation(path))
            _audioClipPool.emplace(path, std::move(handle));
    }
}

AudioModule::ClipPool::iterator AudioModule::ReleasePooled(ClipPool::iterator it)
{
    const std::shared_ptr<Corvel::AssetHandle> handle = it->second;
    for (auto& category : _audioCategories)
        if (category != nullptr)
            for (const auto& agent : category->AudioAgents)
                if (agent != nullptr)
                    agent->OnPoolReleased(handle.get());
    it = _audioClipPool.erase(it);
    handle->Release();
    return it;
}

void AudioModule::RemoveClipFromPool(const std::vector<std::string>& list)
{
    for (const std::string& path : list)
        if (auto it = _audioClipPool.find(path); it != _audioClipPool.end())
            ReleasePooled(it);
}

void AudioModule::CleanSoundPool()
{
    for (auto it = _audioClipPool.begin(); it != _audioClipPool.end();)
        it = ReleasePooled(it);
}

void AudioModule::DestroyCategories()
{
    for (auto& category : _audioCategories) {
        if (category == nullptr)
            continue;
        category->DestroyAgents();
        if (Corvel::Transform* root = category->InstanceRoot())
            Corvel::Destroy(root->gameObject());
        category.reset();
    }
}

void AudioModule::Restart()
{
    CleanSoundPool();
    DestroyCategories();
    Initialize();
}

void AudioModule::Initialize()
{
    if (GameModuleSystem::GetModule<RootModule>() == nullptr)
        return;
    ResourceManager = GameFrameworkModuleSystem::GetModule<IResourceManager>();
    if (_instanceRoot.Get() == nullptr) {
        Corvel::GameObject* root = Corvel::GameObject::Create("AudioModule Instances", transform());
        root->transform()->SetLocalScale(Corvel::Vector3::One());
        _instanceRoot = root->transform();
    }
    if (_audioMixer == nullptr)
        _audioMixer = std::dynamic_pointer_cast<Corvel::AudioMixer>(Corvel::Resources::LoadObject("AudioMixer"));
    for (int i = 0; i < CategoryCount; ++i) {
        const auto type = static_cast<AudioType>(i);
        const auto config = std::find_if(_audioGroupConfigs.begin(), _audioGroupConfigs.end(),
                                         [type](const AudioGroupConfig& c) { return c.AudioType == type; });
        if (config == _audioGroupConfigs.end())
            throw Corvel::InvalidOperationException("Sequence contains no matching element");
        auto category = std::make_unique<AudioCategory>(config->AgentHelperCount(), _audioMixer, *config, this);
        category->_isEnable = _categoriesEnable[static_cast<std::size_t>(i)];
        _audioCategories[static_cast<std::size_t>(i)] = std::move(category);
        _categoriesVolume[static_cast<std::size_t>(i)] = config->Volume();
    }
}

void AudioModule::OnBegin()
{
    Initialize();
}

void AudioModule::OnFrame()
{
    for (auto& category : _audioCategories)
        if (category != nullptr)
            category->Update(GameTime::deltaTime);
}

void AudioModule::OnTeardown()
{
    CleanSoundPool();
    DestroyCategories();
}

} // namespace QEL
