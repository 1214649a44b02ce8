#pragma once
/// The frame clock, copied from the engine by the root module at its creation and once per frame.

namespace QEL {

class GameTime
{
public:
    /// Scaled seconds since start.
    static inline float time = 0.0f;
    /// Scaled duration of the last frame.
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    /// Time of the latest fixed step.
    static inline float fixedTime = 0.0f;
    /// The fixed-step interval.
    static inline float fixedDeltaTime = 0.0f;
    static inline int frameCount = 0;
    static inline float unscaledTime = 0.0f;

    /// Copies the engine clock into the seven fields.
    static void StartFrame();
};

} // namespace QEL
