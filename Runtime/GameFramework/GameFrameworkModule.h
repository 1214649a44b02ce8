#pragma once
/// Base of every manager: a plain object created on its first request through
/// `GameFrameworkModuleSystem::GetModule<T>()` and ticked once per frame in descending priority.

#include "Engine/Core/Type.h"

namespace QEL {

class GameFrameworkModuleSystem;

class GameFrameworkModule : public Corvel::Object
{
public:
    ~GameFrameworkModule() override = default;

    /// Higher runs earlier in the frame and shuts down later; 0 unless a manager says otherwise.
    [[nodiscard]] virtual int Priority() const { return 0; }

protected:
    friend class GameFrameworkModuleSystem;

    /// The per-frame tick with the scaled and the unscaled frame time in seconds.
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    /// Releases everything the manager holds.
    virtual void Shutdown() = 0;
};

} // namespace QEL
