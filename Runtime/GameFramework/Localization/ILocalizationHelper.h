#pragma once
/// What the localization manager needs of its helper: the device's language as a `Language`.

#include "GameFramework/Localization/Language.h"

namespace QEL {

class ILocalizationHelper
{
public:
    virtual ~ILocalizationHelper() = default;

    /// The device's language; `Unspecified` when it has no `Language`.
    [[nodiscard]] virtual Language SystemLanguage() const = 0;
};

} // namespace QEL
