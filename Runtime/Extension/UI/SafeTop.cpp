/*
 * Lowers a panel's top edge by the height of the screen's notch and fills the freed strip with a
 * black bar. OnBegin first measures the strip through CheckNotch, into a height shared by all
 * instances, then applies it with SetTopValue.
 */
#include "Extension/UI/SafeTop.h"

#include <algorithm>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"

CORVEL_TYPE(QEL::SafeTop, "QEL.SafeTop", Corvel::Component)

namespace QEL {

using Corvel::Vector2;

float SafeTop::_notchHeight = 0.0f;

namespace {
constexpr float kMinimumNotchHeight = 100.0f;
}

void SafeTop::CheckNotch(bool applyEditorNotch)
{
    (void)applyEditorNotch;
    // The safe area is measured from the bottom left, so the notch is the strip above its top edge.
    const Corvel::Rect safeArea = Corvel::Screen::GetSafeArea();
    const float topInset = static_cast<float>(Corvel::Screen::GetHeight()) - safeArea.yMax();
    const float notch = topInset > 0.0f ? topInset : 0.0f;
    // On a 2400-high screen, a safe area ending at 2280 gives 120; one ending at 2340 gives 60,
    // which is raised to 100, as is a screen with no notch.
    _notchHeight = std::max(notch, kMinimumNotchHeight);
}

void SafeTop::OnBegin()
{
    CheckNotch();
    if (auto* rect = GetComponent<Corvel::RectTransform>())
        SetTopValue(rect, _notchHeight);
}

// Each call adds another bar and lowers the top again, so call it once per rectangle.
void SafeTop::SetTopValue(Corvel::RectTransform* rect, float topValue)
{
    if (!rect || rect->IsDestroyed())
        throw Corvel::ArgumentNullException("rect");
    Corvel::GameObject* mask = Corvel::GameObject::Create("Mask", rect->transform());
    auto* maskRect = mask->AddComponent<Corvel::RectTransform>();
    mask->AddComponent<Corvel::Image>()->SetColor(Corvel::Color::Black());
    mask->transform()->SetLocalScale(Corvel::Vector3::One());
    maskRect->SetLocalPosition(Corvel::Vector3::Zero());
    mask->transform()->SetAsFirstSibling();
    // Pivoted at its bottom and anchored along the parent's top edge, the bar rises topValue above
    // that edge, so it fills the strip once the edge is lowered by the same amount.
    maskRect->SetPivot({0.5f, 0.0f});
    maskRect->SetAnchorMin({0.0f, 1.0f});
    maskRect->SetAnchorMax({1.0f, 1.0f});
    maskRect->SetSizeDelta({0.0f, topValue});
    // The bar and the inset are the same strip.
    const Vector2 offsetMax = rect->GetOffsetMax();
    rect->SetOffsetMax({offsetMax.x, offsetMax.y - topValue});
}

} // namespace QEL
