#pragma once
/// The update-data document the launcher fetches: read with `Utility::Json::ToObject<UpdateData>`. Its
/// JSON keys are the field names; enumerations are stored as their integer values; an absent key leaves
/// the field empty or 0.

#include <string>

#include "Engine/Core/Type.h"

namespace QEL {

enum class UpdateType : int
{
    None = 0,
    ResourceUpdate = 1,
    PackageUpdate = 2,
};

enum class UpdateStyle : int
{
    None = 0,
    Force = 1,
    Optional = 2,
};

enum class UpdateNotice : int
{
    None = 0,
    Notice = 1,
    NoNotice = 2,
};

class UpdateData : public Corvel::Object
{
public:
    /// Resource version on the server, compared with the global settings' resource version.
    std::string CurrentVersion;
    ::QEL::UpdateType UpdateType = ::QEL::UpdateType::None;
    ::QEL::UpdateStyle UpdateStyle = ::QEL::UpdateStyle::None;
    ::QEL::UpdateNotice UpdateNotice = ::QEL::UpdateNotice::None;
    /// Each replaces its global setting when not empty.
    std::string HostServerURL;
    std::string FallbackHostServerURL;
    std::string HostLoginServerURL;
};

} // namespace QEL
