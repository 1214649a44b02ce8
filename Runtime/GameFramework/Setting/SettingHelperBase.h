#pragma once
/// Base of the settings helpers that the settings module creates by class name.

#include "Engine/Core/Type.h"
#include "GameFramework/Setting/ISettingHelper.h"

namespace QEL {

class SettingHelperBase : public Corvel::Object, public ISettingHelper
{
public:
    // The template forms of the interface stay visible next to the overrides.
    using ISettingHelper::GetObject;
    using ISettingHelper::SetObject;
};

} // namespace QEL
