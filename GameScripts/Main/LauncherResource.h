#pragma once
/// The resource module the host-road stages work through; the launcher cannot go on without it.

#include "Engine/Core/Exception.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameModule.h"

namespace GameMain {

/// `GameModule.Resource`; throws `InvalidOperationException` when the scene has none.
inline QEL::ResourceModule& LauncherResource()
{
    QEL::ResourceModule* resource = GameModule::Resource();
    if (resource == nullptr)
        throw Corvel::InvalidOperationException("The launcher needs the resource module.");
    return *resource;
}

} // namespace GameMain
