#pragma once
/// The default version helper: the application's version and internal version 0. Registered as
/// "QEL.DefaultVersionHelper".

#include "Engine/Core/Type.h"
#include "GameFramework/Version/Version.h"

namespace QEL {

class DefaultVersionHelper : public Corvel::Object, public Version::IVersionHelper
{
public:
    /// The engine's application version (the one the application was built with).
    [[nodiscard]] std::string GameVersion() const override;
    [[nodiscard]] std::int32_t InternalGameVersion() const override { return 0; }
};

} // namespace QEL
