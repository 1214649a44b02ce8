/*
 * Runs one voice as a small state machine around asynchronous clip loads. `Load` takes a clip from
 * the module's pool or the resource manager, and the results come together in
 * `OnAssetLoadComplete`, which offers the handle to the pool and then either plays it through
 * `TakeHandle` or drops it for a newer request. `Update` must be called regularly: it moves fades
 * along, starts the load waiting behind a fade and notices when a clip has ended. `_ownsHandle`
 * records whether the voice or the pool has to release the current handle.
 */
#include "GameFramework/Audio/AudioAgent.h"

#include <algorithm>

#include "Engine/Audio/AudioClipAsset.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Audio/AudioCategory.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

AudioAgent::~AudioAgent()
{
    Destroy();
}

void AudioAgent::Volume(float value)
{
    // During a fade the next `Update` overwrites the source's volume with a share of this new
    // value.
    _volume = value;
    if (Corvel::AudioSource* source = _source.Get())
        source->SetVolume(value);
}

bool AudioAgent::IsFree() const noexcept
{
    // A voice still in `None` is not reported as free, though it would take a load at once.
    return _source.Get() == nullptr || _runtimeState == RuntimeState::End;
}

float AudioAgent::Length() const
{
    const Corvel::AudioSource* source = _source.Get();
    return source != nullptr && source->GetClip() != nullptr ? source->GetClip()->GetLength() : 0.0f;
}

Corvel::Vector3 AudioAgent::Position() const
{
    const Corvel::Transform* transform = _transform.Get();
    return transform != nullptr ? transform->GetPosition() : Corvel::Vector3::Zero();
}

void AudioAgent::Position(Corvel::Vector3 value)
{
    if (Corvel::Transform* transform = _transform.Get())
        transform->SetPosition(value);
}

bool AudioAgent::IsLoop() const
{
    const Corvel::AudioSource* source = _source.Get();
    return source != nullptr && source->GetLoop();
}

void AudioAgent::IsLoop(bool value)
{
    if (Corvel::AudioSource* source = _source.Get())
        source->SetLoop(value);
}

bool AudioAgent::IsPlaying() const
{
    const Corvel::AudioSource* source = _source.Get();
    return source != nullptr && source->IsPlaying();
}

std::shared_ptr<AudioAgent> AudioAgent::Create(const std::string& path, bool isAsync, AudioCategory* audioCategory,
                                               Corvel::Vector3 position)
{
    auto agent = std::make_shared<AudioAgent>();
    // `Init` has to come first: `Load` reaches the pool and the resource manager through the
    // category, and a clip without a source ends the voice at once.
    agent->Init(audioCategory, 0);
    agent->Load(path, isAsync, position);
    return agent;
}

// `audioCategory` must not be null. It is kept as a plain pointer that the voice does not own.
void AudioAgent::Init(AudioCategory* audioCategory, int index)
{
    _audioCategory = audioCategory;
    const std::string& groupName = audioCategory->AudioMixerGroup()->GetName();
    Corvel::GameObject* host = Corvel::GameObject::Create(
        Utility::Text::Format("Audio Agent Helper - {0} - {1}", groupName, index), audioCategory->InstanceRoot());
    host->transform()->SetLocalPosition(Corvel::Vector3::Zero());
    _transform = host->transform();

    const QEL::AudioGroupConfig& config = audioCategory->AudioGroupConfig();
    auto* source = host->AddComponent<Corvel::AudioSource>();
    source->SetSpatialBlend(config.SpatialBlend);
    source->SetPlayOnAwake(false);
    // A mixer may have a sub-group for each voice: group "Music" with index 1 looks for
    // "Master/Music/1". Where nothing matches, the voice plays through the category's own group.
    const auto groups =
        audioCategory->AudioMixer()->FindMatchingGroups(Utility::Text::Format("Master/{0}/{1}", groupName, index));
    source->SetOutputAudioMixerGroup(groups.empty() ? audioCategory->AudioMixerGroup() : groups.front());
    source->SetRolloffMode(config.audioRolloffMode);
    source->SetMinDistance(config.minDistance);
    source->SetMaxDistance(config.maxDistance);
    _source = source;
    _id = source->GetInstanceID();
}

AudioModule* AudioAgent::Module() const
{
    return _audioCategory != nullptr ? _audioCategory->_module : nullptr;
}

// Built anew on each call from the same object and method, so that the one given to
// `RemoveCompleted` matches the one added earlier.
Corvel::AssetHandle::CompletedCallback AudioAgent::CompletedCallback()
{
    return Corvel::AssetHandle::CompletedCallback(this, &AudioAgent::OnAsyncLoadComplete);
}

void AudioAgent::Load(const std::string& path, bool isAsync, Corvel::Vector3 position)
{
    if (_runtimeState == RuntimeState::Loading || _runtimeState == RuntimeState::Playing ||
        _runtimeState == RuntimeState::FadingOut) {
        _pendingLoad = LoadRequest{path, isAsync};
        // Only a playing voice needs a fade started. A running load is left to finish and then
        // gives way in `OnAssetLoadComplete`, and restarting a fade already under way would
        // prolong it.
        if (_runtimeState == RuntimeState::Playing)
            StartFadeOut();
        return;
    }
    _duration = 0.0f;
    Position(position);
    // An empty path leaves the state as it was, but duration and position have already been set.
    if (path.empty())
        return;

    AudioModule* module = Module();
    if (module != nullptr) {
        const auto pooled = module->_audioClipPool.find(path);
        if (pooled != module->_audioClipPool.end()) {
            const std::shared_ptr<Corvel::AssetHandle> handle = pooled->second;
            OnAssetLoadComplete(handle, path);
            return;
        }
    }
    IResourceManager* resources = module != nullptr ? module->ResourceManager.get() : nullptr;
    // Without a resource manager the request counts as a failed load and the voice goes to `End`.
    if (resources == nullptr) {
        OnAssetLoadComplete(nullptr, path);
        return;
    }
    if (isAsync) {
        // Set before the load is requested, so that a further `Load` in the meantime is kept as
        // pending.
        _runtimeState = RuntimeState::Loading;
        std::shared_ptr<Corvel::AssetHandle> handle = resources->LoadAssetAsyncHandle(path);
        if (handle == nullptr) {
            OnAssetLoadComplete(nullptr, path);
            return;
        }
        // Must be stored before the callback is added: the completion may run inside
        // `AddCompleted`, and `OnAsyncLoadComplete` recognises the handle by this record.
        _loading = RunningLoad{handle, path};
        // Raised at once when the load is done already.
        handle->AddCompleted(CompletedCallback());
        // A handle that is no longer valid never raises its completion.
        if (_loading && _loading->Handle == handle && !handle->IsValid()) {
            _loading.reset();
            OnAssetLoadComplete(handle, path);
        }
        return;
    }
    OnAssetLoadComplete(resources->LoadAssetGetOperation(path), path);
}

void AudioAgent::OnAsyncLoadComplete(Corvel::AssetHandle& handle)
{
    if (_loading && _loading->Handle.get() == &handle) {
        // Taken out before the result is handled, because that may start the pending load, which
        // fills `_loading` again.
        RunningLoad load = std::move(*_loading);
        _loading.reset();
        handle.RemoveCompleted(CompletedCallback());
        OnAssetLoadComplete(load.Handle, load.Path);
        return;
    }
    const auto stale = std::find_if(_staleLoads.begin(), _staleLoads.end(),
                                    [&](const RunningLoad& load) { return load.Handle.get() == &handle; });
    if (stale == _staleLoads.end())
        return;
    // Moved out first, since erasing the entry destroys it while its handle and path are still
    // needed.
    RunningLoad load = std::move(*stale);
    _staleLoads.erase(stale);
    handle.RemoveCompleted(CompletedCallback());
    if (!OfferToPool(load.Handle, load.Path))
        load.Handle->Release();
}

bool AudioAgent::OfferToPool(const std::shared_ptr<Corvel::AssetHandle>& handle, const std::string& path)
{
    AudioModule* module = Module();
    if (module == nullptr)
        return false;
    // An existing entry is never replaced. If the pool holds handle A for the path, offering A
    // gives true, while offering B gives false and leaves B for the caller to release.
    const auto [it, inserted] = module->_audioClipPool.try_emplace(path, handle);
    (void)inserted;
    return it->second == handle;
}

void AudioAgent::OnAssetLoadComplete(const std::shared_ptr<Corvel::AssetHandle>& handle, const std::string& path)
{
    if (handle == nullptr) {
        _runtimeState = RuntimeState::End;
        LoadPending();
        return;
    }
    const bool pooled = OfferToPool(handle, path);
    // A newer request arrived during the load, so this clip is not played. If the pool took it, it
    // stays there for later use.
    if (_pendingLoad) {
        if (!pooled)
            handle->Release();
        // Must precede `LoadPending`: in state `Loading`, `Load` would merely queue the request
        // again.
        _runtimeState = RuntimeState::End;
        LoadPending();
        return;
    }
    TakeHandle(handle, pooled);
}

void AudioAgent::TakeHandle(const std::shared_ptr<Corvel::AssetHandle>& handle, bool pooled)
{
    // The same handle may come back when a clip is replayed; releasing it then would drop the clip
    // about to be played.
    if (_assetHandle != nullptr && _assetHandle != handle && _ownsHandle)
        _assetHandle->Release();
    _assetHandle = handle;
    _ownsHandle = !pooled;
    Corvel::AudioSource* source = _source.Get();
    const auto asset = handle->GetAssetObject<Corvel::AudioClipAsset>();
    std::shared_ptr<Corvel::AudioClip> clip = asset != nullptr ? asset->GetClip() : nullptr;
    // The handle is kept even when there is nothing to play, so an owned one is still released
    // later.
    if (source == nullptr || clip == nullptr) {
        if (source != nullptr)
            source->SetClip(nullptr);
        _runtimeState = RuntimeState::End;
        return;
    }
    source->SetClip(std::move(clip));
    source->Play();
    _runtimeState = RuntimeState::Playing;
}

void AudioAgent::LoadPending()
{
    if (!_pendingLoad)
        return;
    // Moved out and cleared before `Load`, which may itself store a new pending request.
    const LoadRequest request = std::move(*_pendingLoad);
    _pendingLoad.reset();
    Load(request.Path, request.IsAsync, Corvel::Vector3::Zero());
}

void AudioAgent::StartFadeOut()
{
    _fadeoutTimer = FadeoutDuration;
    _runtimeState = RuntimeState::FadingOut;
}

void AudioAgent::StopSource()
{
    if (Corvel::AudioSource* source = _source.Get())
        source->Stop();
    _runtimeState = RuntimeState::End;
}

void AudioAgent::MarkLoadStale()
{
    if (_loading) {
        // The completion callback stays attached, so the finished clip can still be pooled or
        // released.
        _staleLoads.push_back(std::move(*_loading));
        _loading.reset();
    }
}

void AudioAgent::Stop(bool isFadeOut)
{
    // Returns before anything is dropped, so without a source the pending and running loads stay.
    if (_source.Get() == nullptr)
        return;
    // A stopped voice plays nothing it was still waiting for.
    _pendingLoad.reset();
    MarkLoadStale();
    if (isFadeOut)
        StartFadeOut();
    else
        StopSource();
}

void AudioAgent::Update(float delta)
{
    Corvel::AudioSource* source = _source.Get();
    if (_runtimeState == RuntimeState::FadingOut) {
        if (_fadeoutTimer > 0.0f) {
            _fadeoutTimer -= delta;
            // Linear fade: with volume 0.8 and 0.15 s left of 0.2 s, the source gets 0.15 * 0.8 /
            // 0.2 = 0.6. The last step may take the timer below zero, hence the lower bound.
            if (source != nullptr)
                source->SetVolume(std::max(0.0f, _fadeoutTimer * _volume / FadeoutDuration));
        } else {
            // Reached in the update after the timer ran out. The stop sets `End`, which lets the
            // pending load start at once, and the volume lowered by the fade is then restored for
            // the next clip.
            StopSource();
            LoadPending();
            if (Corvel::AudioSource* s = _source.Get())
                s->SetVolume(_volume);
        }
    } else if (_runtimeState == RuntimeState::Playing && (source == nullptr || !source->IsPlaying())) {
        _runtimeState = RuntimeState::End;
    }
    // Counts in every state, loading and ended included. A pending load started just above has
    // reset it to 0, so it begins with this `delta`.
    _duration += delta;
}

void AudioAgent::ForgetLoads()
{
    auto forget = [this](RunningLoad& load) {
        // The callback is bound to this voice, so it has to come off before the voice goes away.
        load.Handle->RemoveCompleted(CompletedCallback());
        load.Handle->Release();
    };
    if (_loading) {
        forget(*_loading);
        _loading.reset();
    }
    for (RunningLoad& load : _staleLoads)
        forget(load);
    _staleLoads.clear();
}

void AudioAgent::OnPoolReleased(const Corvel::AssetHandle* handle)
{
    // A handle the voice owns is not the pool's to take away, so such a voice plays on.
    if (_assetHandle.get() != handle || _ownsHandle)
        return;
    if (Corvel::AudioSource* source = _source.Get()) {
        source->Stop();
        source->SetClip(nullptr);
    }
    // A fade is left to run out, because its end in `Update` is what starts a pending load.
    if (_runtimeState == RuntimeState::Playing)
        _runtimeState = RuntimeState::End;
    // Dropped without `Release`, as the pool has already released it.
    _assetHandle.reset();
}

// May run more than once, as the destructor calls it again: each released or destroyed item is
// cleared here, so a second call finds nothing to do. A handle shared with the pool is dropped
// without being released.
void AudioAgent::Destroy()
{
    ForgetLoads();
    _pendingLoad.reset();
    if (_assetHandle != nullptr && _ownsHandle)
        _assetHandle->Release();
    _assetHandle.reset();
    _ownsHandle = false;
    if (Corvel::AudioSource* source = _source.Get())
        source->Stop();
    if (Corvel::Transform* transform = _transform.Get())
        Corvel::Destroy(transform->gameObject());
    _source = nullptr;
    _transform = nullptr;
    _audioCategory = nullptr;
    _runtimeState = RuntimeState::End;
}

} // namespace QEL
