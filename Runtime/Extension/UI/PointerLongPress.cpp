/*
 * Turns a held press into a stream of whole numbers, or a plain click when the hold was short. The
 * pointer handlers only keep the flags and fire the click; OnFrame does the timing, first counting
 * the hold up to the threshold and then calling Fire at intervals. Once _longPressTriggered is
 * set, OnPointerClick drops the click that ends the hold.
 */
#include "Extension/UI/PointerLongPress.h"

#include <cmath>
#include <limits>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Time.h"

CORVEL_TYPE_FIELDS(QEL::PointerLongPress, "QEL.PointerLongPress", Corvel::Component)
{
    fields.Add("durationThreshold", &QEL::PointerLongPress::durationThreshold);
    fields.Add("startSpeed", &QEL::PointerLongPress::startSpeed);
    fields.Add("addSpeed", &QEL::PointerLongPress::addSpeed);
    fields.Add("maxValue", &QEL::PointerLongPress::maxValue);
    fields.Add("callIntervalTime", &QEL::PointerLongPress::callIntervalTime);
}

namespace QEL {

using Corvel::PointerEventData;

namespace {

bool IsPrimary(const PointerEventData& e) { return e.button == Corvel::InputButton::Left; }

/// floor(value) as an int, saturating (a float beyond the int range, or NaN, has no int value).
int FloorToInt(float value)
{
    const float f = std::floor(value);
    // The negated test also catches NaN. The upper limit below is 2^31 because a float holds it
    // exactly, unlike the largest int.
    if (!(f > -2147483648.0f))
        return std::isnan(f) ? 0 : std::numeric_limits<int>::min();
    if (f >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    return static_cast<int>(f);
}

} // namespace

PointerLongPress::OnLongPressEvent& PointerLongPress::onLongPress()
{
    if (!_onLongPress)
        _onLongPress = std::make_unique<OnLongPressEvent>();
    return *_onLongPress;
}

Corvel::UIEvent<>& PointerLongPress::onClick()
{
    if (!_onClick)
        _onClick = std::make_unique<Corvel::UIEvent<>>();
    return *_onClick;
}

PointerLongPress* PointerLongPress::Get(Corvel::GameObject* go)
{
    // A destroyed object is refused like a null one.
    if (!go || go->IsDestroyed())
        throw Corvel::ArgumentNullException("go");
    auto* press = go->GetComponent<PointerLongPress>();
    return press ? press : go->AddComponent<PointerLongPress>();
}

void PointerLongPress::SetLongPressParam(float durationThreshold_, float startSpeed_, float maxValue_,
                                         float addSpeed_, float callIntervalTime_)
{
    durationThreshold = durationThreshold_;
    startSpeed = startSpeed_;
    maxValue = maxValue_;
    addSpeed = addSpeed_;
    callIntervalTime = callIntervalTime_;
}

void PointerLongPress::OnEnabled()
{
    _isPointerDown = false;
    _longPressTriggered = false;
    _curTime = 0.0f;
}

void PointerLongPress::OnPointerDown(PointerEventData& eventData)
{
    if (!IsPrimary(eventData))
        return;
    _curTime = 0.0f;
    _isPointerDown = true;
    _longPressTriggered = false;
}

// _longPressTriggered is left set, so a click that follows the release can still be told from a
// short one.
void PointerLongPress::OnPointerUp(PointerEventData& eventData)
{
    if (IsPrimary(eventData))
        _isPointerDown = false;
}

// Leaving the object ends the hold; coming back needs a new press.
void PointerLongPress::OnPointerExit(PointerEventData& eventData)
{
    if (IsPrimary(eventData))
        _isPointerDown = false;
}

void PointerLongPress::OnPointerClick(PointerEventData& eventData)
{
    if (!IsPrimary(eventData) || _longPressTriggered)
        return;
    if (_onClick)
        _onClick->Invoke();
}

void PointerLongPress::Fire(int value)
{
    if (_onLongPress)
        _onLongPress->Invoke(value);
}

void PointerLongPress::OnFrame()
{
    if (!_isPointerDown)
        return;
    const float dt = Corvel::Time::GetDeltaTime();
    if (!_longPressTriggered) {
        _curTime += dt;
        if (_curTime >= durationThreshold) {
            _longPressTriggered = true;
            _isGreaterMaxValue = false;
            // _curTime changes meaning here, from time held to time since the trigger.
            _curTime = 0.0f;
            _curCallTime = 0.0f;
            if (callIntervalTime <= 0.0f)
                Fire(0);
        }
        return;
    }
    if (!(callIntervalTime > 0.0f))
        return;
    _curTime += dt;
    _curCallTime += dt;
    if (_curCallTime < callIntervalTime)
        return;
    // Distance under constant acceleration: with the default values, t = 2 gives 2 × (6 + 4) / 2 =
    // 10, and t = 4 gives 28, which is capped to 25.
    float value = _curTime * (2.0f * startSpeed + addSpeed * _curTime) / 2.0f;
    // The flag holds the value at the cap even when a negative addSpeed would bring the curve down
    // again.
    if (_isGreaterMaxValue || value >= maxValue) {
        _isGreaterMaxValue = true;
        value = maxValue;
    }
    // Restarting from 0 drops the overshoot: with 16 ms frames and a 0.05 s interval, a value
    // fires every fourth frame, after 64 ms.
    _curCallTime = 0.0f;
    Fire(FloorToInt(value));
}

} // namespace QEL
