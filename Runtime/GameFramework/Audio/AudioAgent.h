#pragma once
/// One voice of a sound category: an engine audio source on a scene object of its own, playing one clip
/// at a time.
///
/// States: `None` (made, nothing loaded) -> `Loading` (asynchronous load running) -> `Playing` ->
/// `FadingOut` (0.2 s of game time) -> `End` (stopped, ended, or nothing to play). `None` and `End`
/// take a load at once; `Loading`, `Playing` and `FadingOut` keep it as the one pending load (a newer
/// one replaces it), and `Playing` starts fading. A deferred load plays at the origin.
///
/// Clip handles: a handle the module's clip pool holds belongs to the pool and is only shared by the
/// voice; one the pool did not take belongs to the voice, which releases it when it takes another clip
/// or is destroyed. `Stop` drops the pending load and makes a running load stale: when it finishes,
/// its clip goes to the pool (or is released) and is not played. `Destroy` stops listening to a running
/// load, so a load that finishes later never reaches a destroyed voice.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Math/Vector.h"
#include "Engine/Packages/PackageHandles.h"
#include "Engine/Scene/Ref.h"
#include "Engine/Scene/Transform.h"

namespace QEL {

class AudioCategory;
class AudioModule;

class AudioAgent
{
public:
    enum class RuntimeState
    {
        None = 0,
        Loading = 1,
        Playing = 2,
        FadingOut = 3,
        End = 4,
    };

    struct LoadRequest
    {
        std::string Path;
        bool IsAsync = false;
    };

    /// Seconds of game time a fade-out lasts.
    static constexpr float FadeoutDuration = 0.2f;

    AudioAgent() = default;
    AudioAgent(const AudioAgent&) = delete;
    AudioAgent& operator=(const AudioAgent&) = delete;
    ~AudioAgent();

    /// The instance id of the voice's audio source.
    [[nodiscard]] int ID() const noexcept { return _id; }
    /// The handle of the clip the voice plays (null before its first clip).
    [[nodiscard]] const std::shared_ptr<Corvel::AssetHandle>& assetHandle() const noexcept { return _assetHandle; }
    [[nodiscard]] float Volume() const noexcept { return _volume; }
    /// Stores the volume and, while the voice has a source, sets the source's.
    void Volume(float value);
    /// No source, or state `End`.
    [[nodiscard]] bool IsFree() const noexcept;
    /// Seconds of game time since the voice's last load began.
    [[nodiscard]] float Duration() const noexcept { return _duration; }
    /// The clip's length in seconds; 0 without a clip.
    [[nodiscard]] float Length() const;
    /// World position of the voice's object (the origin without one).
    [[nodiscard]] Corvel::Vector3 Position() const;
    void Position(Corvel::Vector3 value);
    /// The source's loop flag; false without a source.
    [[nodiscard]] bool IsLoop() const;
    void IsLoop(bool value);
    /// The source is playing.
    [[nodiscard]] bool IsPlaying() const;
    /// The audio source (null once destroyed).
    [[nodiscard]] Corvel::AudioSource* AudioResource() const { return _source.Get(); }
    [[nodiscard]] RuntimeState State() const noexcept { return _runtimeState; }

    /// A new voice of the category with index 0, the path loaded into it.
    [[nodiscard]] static std::shared_ptr<AudioAgent> Create(const std::string& path, bool isAsync, AudioCategory* audioCategory,
                                                            Corvel::Vector3 position = Corvel::Vector3::Zero());
    /// Makes the voice's object "Audio Agent Helper - {group} - {index}" under the category's root with an
    /// audio source set up from the category's configuration.
    void Init(AudioCategory* audioCategory, int index = 0);
    /// Loads and plays the clip at `path`, or keeps it as the pending load while the voice is busy.
    void Load(const std::string& path, bool isAsync, Corvel::Vector3 position = Corvel::Vector3::Zero());
    /// Stops with a fade of `FadeoutDuration`, or at once; ignored without a source.
    void Stop(bool isFadeOut = false);
    /// Advances fades, notices a clip that ended, and adds `delta` to `Duration`.
    void Update(float delta);
    /// Destroys the voice's object, stops listening to a running load and releases what it owns.
    void Destroy();

private:
    friend class AudioModule;

    struct RunningLoad
    {
        std::shared_ptr<Corvel::AssetHandle> Handle;
        std::string Path;
    };

    [[nodiscard]] AudioModule* Module() const;
    [[nodiscard]] Corvel::AssetHandle::CompletedCallback CompletedCallback();
    void OnAsyncLoadComplete(Corvel::AssetHandle& handle);
    void OnAssetLoadComplete(const std::shared_ptr<Corvel::AssetHandle>& handle, const std::string& path);
    /// Enters the handle into the pool under `path` unless the pool holds that path; true when the pool
    /// now holds this very handle.
    bool OfferToPool(const std::shared_ptr<Corvel::AssetHandle>& handle, const std::string& path);
    void TakeHandle(const std::shared_ptr<Corvel::AssetHandle>& handle, bool pooled);
    void LoadPending();
    void StartFadeOut();
    void StopSource();
    /// Makes the running load stale (see the class comment).
    void MarkLoadStale();
    /// Stops listening to every load still running and releases their handles.
    void ForgetLoads();
    /// The pool released `handle`: a voice sharing it stops and forgets it.
    void OnPoolReleased(const Corvel::AssetHandle* handle);

    AudioCategory* _audioCategory = nullptr;
    int _id = 0;
    Corvel::Ref<Corvel::AudioSource> _source;
    Corvel::Ref<Corvel::Transform> _transform;
    std::shared_ptr<Corvel::AssetHandle> _assetHandle;
    bool _ownsHandle = false;
    float _volume = 1.0f;
    float _duration = 0.0f;
    float _fadeoutTimer = 0.0f;
    RuntimeState _runtimeState = RuntimeState::None;
    std::optional<LoadRequest> _pendingLoad;
    /// The load whose clip the voice waits for, and stale loads whose clips only go to the pool.
    std::optional<RunningLoad> _loading;
    std::vector<RunningLoad> _staleLoads;
};

} // namespace QEL
