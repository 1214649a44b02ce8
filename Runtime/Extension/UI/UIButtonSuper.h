#pragma once
/// A button with deferred single and double clicks, a long press and a sound per pointer phase.
///
/// Timeline (frame time is the scaled one):
///   - a press by a touch or the left mouse button takes the button when no pointer holds it; other
///     pointers are ignored until that one is released;
///   - clicks collect in a series; with neither long press nor double click on, the frame hook fires
///     `onClick` in the frame of the click; otherwise it waits until `m_DoubleClickIntervalTime` passed
///     since the first click, then one click fires `onClick` and two or more `onDoubleClick`;
///   - with `m_CanLongPress`, holding longer than `m_LongPressDurationTime` fires `onPress` every frame
///     (once per hold with `m_ResponseOnceByPress`), and the click that ends such a hold is swallowed.
/// Only left clicks count (as with the engine's button). Deactivating or disabling the button forgets
/// the hold and the pending clicks, since it hears no release meanwhile.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/UIEvent.h"

enum class ButtonSoundType
{
    Down = 0,
    Up = 1,
    Click = 2,
    Enter = 3,
    Exit = 4,
    Drag = 5,
};

/// A sound the button plays in one of its phases.
struct ButtonSoundCell
{
    ::ButtonSoundType ButtonSoundType = ::ButtonSoundType::Click;
    std::string ButtonUISoundName = "ui_click_button";
};

using ButtonBeginDragCallback = Corvel::Delegate<void(Corvel::PointerEventData&)>;
using ButtonDragCallback = Corvel::Delegate<void(Corvel::PointerEventData&)>;
using ButtonEndDragCallback = Corvel::Delegate<void(Corvel::PointerEventData&)>;

class UIButtonSuper : public Corvel::Button
{
    CORVEL_REFLECT(UIButtonSuper)

public:
    std::vector<ButtonSoundCell> m_ButtonUISounds{ButtonSoundCell()};
    bool m_CanClick = true;
    bool m_CanDoubleClick = false;
    float m_DoubleClickIntervalTime = 0.1f;
    Corvel::UIEvent<> onDoubleClick;
    bool m_CanLongPress = false;
    bool m_ResponseOnceByPress = false;
    float m_LongPressDurationTime = 1.0f;
    Corvel::UIEvent<> onPress;
    /// Offered to the game code; the button never calls them.
    ButtonBeginDragCallback onBeginDrag;
    ButtonDragCallback onDrag;
    ButtonEndDragCallback onEndDrag;

    /// No pointer holds the button.
    static constexpr int NoFinger = std::numeric_limits<int>::min();

    [[nodiscard]] bool IsDown() const noexcept { return isDown; }
    [[nodiscard]] bool IsPress() const noexcept { return isPress; }
    [[nodiscard]] bool IsDownExit() const noexcept { return isDownExit; }
    [[nodiscard]] int FingerId() const noexcept { return fingerId; }
    /// A pointer holds the button.
    [[nodiscard]] bool IsDraging() const noexcept { return fingerId != NoFinger; }

    /// The first sound cell of that type, or null.
    [[nodiscard]] const ButtonSoundCell* GetButtonSound(ButtonSoundType type) const noexcept;

    void OnPointerEnter(Corvel::PointerEventData& eventData) override;
    void OnPointerDown(Corvel::PointerEventData& eventData) override;
    void OnPointerUp(Corvel::PointerEventData& eventData) override;
    void OnPointerExit(Corvel::PointerEventData& eventData) override;
    void OnPointerClick(Corvel::PointerEventData& eventData) override;

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    void PlayButtonSound(ButtonSoundType type) const;

    bool isDown = false;
    bool isPress = false;
    bool isDownExit = false;
    float downTime = 0.0f;
    int fingerId = NoFinger;
    float clickIntervalTime = 0.0f;
    int clickTimes = 0;
};
