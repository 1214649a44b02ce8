#pragma once
/// Scales a background uniformly so that a picture designed for one aspect ratio covers a screen of
/// another: on its first frame the object's local scale becomes (s, s, 1), s >= 1.

#include "Engine/Scene/Component.h"

namespace QEL {

class ImageBackGroundStretch : public Corvel::Component
{
    CORVEL_REFLECT(ImageBackGroundStretch)

public:
    /// Width / height of the picture's design; usually 0.5625 (9:16 portrait).
    [[nodiscard]] float GetStandardAspectValue() const noexcept { return standardAspectValue; }
    void SetStandardAspectValue(float value) noexcept { standardAspectValue = value; }

    /// Scales by the ratio of `standardAspect` and the screen's aspect, the larger over the smaller;
    /// nothing when they are equal, or when either is not a positive finite number (no screen size).
    void DoImageStretch(float standardAspect);

protected:
    void OnBegin() override;

private:
    float standardAspectValue = 0.5625f;
};

} // namespace QEL
