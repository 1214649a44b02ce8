#pragma once
/// Keeps a panel clear of the display's notch: on its first frame it lowers the panel's top edge by the
/// notch height and fills the freed strip with a black bar named "Mask".

#include "Engine/Scene/Component.h"

namespace Corvel {
class RectTransform;
}

namespace QEL {

class SafeTop : public Corvel::Component
{
    CORVEL_REFLECT(SafeTop)

public:
    /// Measures the notch: the screen's top inset (the strip above the safe area), at least 100, into
    /// the value all instances share. `applyEditorNotch` has no effect.
    static void CheckNotch(bool applyEditorNotch = true);

    /// Adds the black "Mask" bar, `topValue` high, above the top edge of `rect` (as its first child, so
    /// it is drawn behind its siblings) and lowers that edge by `topValue`. Throws
    /// `ArgumentNullException` for a null or destroyed `rect`.
    void SetTopValue(Corvel::RectTransform* rect, float topValue);

protected:
    void OnBegin() override;

private:
    static float _notchHeight;
};

} // namespace QEL
