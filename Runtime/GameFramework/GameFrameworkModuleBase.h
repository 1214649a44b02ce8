#pragma once
/// Base of every module component: the scene component through which a service is configured and
/// reached. Its creation hook registers it with `GameModuleSystem`.

#include "Engine/Scene/Component.h"

namespace QEL {

class GameFrameworkModuleBase : public Corvel::Component
{
protected:
    /// Registers the component; overrides call this first.
    void OnCreate() override;
    void OnBegin() override {}
};

} // namespace QEL
