/*
 * Keeps a list of voices for one kind of sound and hands each play request to one of them. The
 * constructor settles the mixer group and the parent object before it makes the voices, because
 * each voice is initialised with this category. Play then reuses a voice or fills an empty slot,
 * while Update and Stop skip empty slots. The on/off switch gates Play; Update runs either way.
 */
#include "GameFramework/Audio/AudioCategory.h"

#include "Engine/Core/Exception.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

AudioCategory::AudioCategory(int maxChannel, std::shared_ptr<Corvel::AudioMixer> audioMixer,
                             const QEL::AudioGroupConfig& audioGroupConfig, AudioModule* module)
    : _module(module != nullptr ? module : GameModuleSystem::GetModule<AudioModule>()),
      _audioMixer(std::move(audioMixer)),
      _audioGroupConfig(audioGroupConfig),
      _maxChannel(maxChannel)
{
    // The parameter was moved from in the initialiser list, so the member is tested here.
    if (_audioMixer == nullptr)
        throw Corvel::ArgumentNullException("audioMixer");
    auto groups = _audioMixer->FindMatchingGroups(Utility::Text::Format("Master/{0}", audioGroupConfig.AudioType));
    if (groups.empty())
        groups = _audioMixer->FindMatchingGroups("Master");
    if (groups.empty())
        throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
    _audioMixerGroup = groups.front();

    Corvel::Transform* parent = _module != nullptr ? _module->InstanceRoot() : nullptr;
    _instanceRoot =
        Corvel::GameObject::Create(Utility::Text::Format("Audio Category - {0}", _audioMixerGroup->GetName()), parent)
            ->transform();
    AudioAgents.reserve(16);
    for (int index = 0; index < maxChannel; ++index) {
        auto agent = std::make_shared<AudioAgent>();
        agent->Init(this, index);
        AudioAgents.push_back(std::move(agent));
    }
}

AudioCategory::~AudioCategory()
{
    DestroyAgents();
}

void AudioCategory::DestroyAgents()
{
    for (auto& agent : AudioAgents)
        if (agent != nullptr) {
            agent->Destroy();
            // Play hands out shared pointers, so a caller may still hold the voice after this
            // reset; that is why it is destroyed explicitly first.
            agent.reset();
        }
    AudioAgents.clear();
}

void AudioCategory::Enable(bool value)
{
    if (_isEnable && !value) {
        // The switch goes off before the voices stop, so a Play made meanwhile returns null.
        _isEnable = false;
        Stop(false);
    }
    _isEnable = value;
}

void AudioCategory::AddAudio(int num)
{
    if (num <= 0)
        return;
    _maxChannel += num;
    AudioAgents.resize(AudioAgents.size() + static_cast<std::size_t>(num));
}

std::shared_ptr<AudioAgent> AudioCategory::Play(const std::string& path, bool bAsync, Corvel::Vector3 position)
{
    if (!_isEnable)
        return nullptr;
    std::size_t chosen = AudioAgents.size();
    // Starting below zero lets a voice with duration 0 be chosen. With busy voices at 2, 5 and 5
    // seconds, the strict comparison below picks index 1.
    float longest = -1.0f;
    for (std::size_t i = 0; i < AudioAgents.size(); ++i) {
        const AudioAgent* agent = AudioAgents[i].get();
        if (agent == nullptr || agent->assetHandle() == nullptr || agent->IsFree()) {
            chosen = i;
            break;
        }
        if (agent->Duration() > longest) {
            longest = agent->Duration();
            chosen = i;
        }
    }
    if (chosen == AudioAgents.size())
        return nullptr;
    // A reference, so that a newly created voice is stored in the list itself.
    std::shared_ptr<AudioAgent>& slot = AudioAgents[chosen];
    if (slot == nullptr)
        slot = AudioAgent::Create(path, bAsync, this, position);
    else
        slot->Load(path, bAsync, position);
    return slot;
}

void AudioCategory::Stop(bool fadeout)
{
    for (const auto& agent : AudioAgents)
        if (agent != nullptr)
            agent->Stop(fadeout);
}

void AudioCategory::Update(float delta)
{
    // By index: an update may start a load whose completion plays through this category again.
    for (std::size_t i = 0; i < AudioAgents.size(); ++i)
        if (const std::shared_ptr<AudioAgent> agent = AudioAgents[i])
            agent->Update(delta);
}

} // namespace QEL
