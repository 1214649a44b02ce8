#pragma once
/// While the left button (or a touch) holds its object, fires an accelerating whole value: after
/// `durationThreshold` seconds of holding, every `callIntervalTime` seconds it fires
/// floor(t × (2 × `startSpeed` + `addSpeed` × t) / 2) for t seconds since the trigger, capped at
/// `maxValue` (and kept there for the rest of the hold). The trigger frame only starts that clock: the
/// first value comes with the next frame. With `callIntervalTime` ≤ 0 it fires 0 once per hold instead.
/// A click fires `onClick` unless the long press triggered during that hold. Frame time is the scaled
/// one; enabling the component resets it.

#include <memory>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/PointerEventData.h"
#include "Engine/UI/UIEvent.h"

namespace QEL {

class PointerLongPress : public Corvel::Component,
                         public Corvel::IPointerDownHandler,
                         public Corvel::IPointerUpHandler,
                         public Corvel::IPointerExitHandler,
                         public Corvel::IPointerClickHandler
{
    CORVEL_REFLECT(PointerLongPress)

public:
    using OnLongPressEvent = Corvel::UIEvent<int>;

    float durationThreshold = 1.0f;
    float startSpeed = 3.0f;
    float addSpeed = 2.0f;
    float maxValue = 25.0f;
    float callIntervalTime = 0.05f;

    /// The events, created on first access.
    OnLongPressEvent& onLongPress();
    Corvel::UIEvent<>& onClick();

    /// The component on `go`, added when absent. Throws `ArgumentNullException` for a null object.
    static PointerLongPress* Get(Corvel::GameObject* go);
    /// Note the order: `maxValue` before `addSpeed`.
    void SetLongPressParam(float durationThreshold, float startSpeed, float maxValue, float addSpeed,
                           float callIntervalTime);

    void OnPointerDown(Corvel::PointerEventData& eventData) override;
    void OnPointerUp(Corvel::PointerEventData& eventData) override;
    void OnPointerExit(Corvel::PointerEventData& eventData) override;
    void OnPointerClick(Corvel::PointerEventData& eventData) override;

protected:
    void OnEnabled() override;
    void OnFrame() override;

private:
    void Fire(int value);

    bool _isPointerDown = false;
    bool _longPressTriggered = false;
    bool _isGreaterMaxValue = false;
    float _curTime = 0.0f;
    float _curCallTime = 0.0f;
    std::unique_ptr<OnLongPressEvent> _onLongPress;
    std::unique_ptr<Corvel::UIEvent<>> _onClick;
};

} // namespace QEL
