/*
 * Splits the button's work between pointer callbacks and the frame hook. The callbacks record
 * which pointer holds the button and count clicks, and the down, up, enter and exit ones also play
 * their sound. `OnFrame` reads that record, measures the hold and the click series with the
 * frame's delta time, and raises `onPress`, `onClick` or `onDoubleClick`. `fingerId` ties down, up
 * and exit to one pointer, and `isPress` carries a long press over to the click handler, which
 * must not count it.
 */
#include "Extension/UI/UIButtonSuper.h"

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Time.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameModule.h"

CORVEL_TYPE_FIELDS(UIButtonSuper, "UIButtonSuper", Corvel::Button)
{
    fields.Add(
        "m_ButtonUISounds",
        [](UIButtonSuper& b, const nlohmann::json& j) {
            // The cells are built in a local list that replaces `m_ButtonUISounds` at the very
            // end, so an exception halfway leaves the button's sounds as they were. A key absent
            // from a cell keeps the struct's default.
            if (!j.is_array())
                throw Corvel::FormatException("expected an array of sound cells");
            std::vector<ButtonSoundCell> cells;
            for (const auto& c : j) {
                if (!c.is_object())
                    throw Corvel::FormatException("expected an array of sound cells");
                ButtonSoundCell cell;
                if (auto t = c.find("ButtonSoundType"); t != c.end()) {
                    const int type = t->get<int>();
                    // Checked before the cast, because an enum accepts any number: 5 (`Drag`) is
                    // the last one taken, while -1 and 6 throw.
                    if (type < 0 || type > static_cast<int>(ButtonSoundType::Drag))
                        throw Corvel::FormatException("unknown button sound type");
                    cell.ButtonSoundType = static_cast<ButtonSoundType>(type);
                }
                if (auto n = c.find("ButtonUISoundName"); n != c.end())
                    cell.ButtonUISoundName = n->get<std::string>();
                cells.push_back(std::move(cell));
            }
            b.m_ButtonUISounds = std::move(cells);
        },
        [](const UIButtonSuper& b) {
            nlohmann::json out = nlohmann::json::array();
            for (const ButtonSoundCell& c : b.m_ButtonUISounds)
                out.push_back({{"ButtonSoundType", static_cast<int>(c.ButtonSoundType)},
                               {"ButtonUISoundName", c.ButtonUISoundName}});
            return out;
        });
    fields.Add("m_CanClick", &UIButtonSuper::m_CanClick);
    fields.Add("m_CanDoubleClick", &UIButtonSuper::m_CanDoubleClick);
    fields.Add("m_DoubleClickIntervalTime", &UIButtonSuper::m_DoubleClickIntervalTime);
    fields.Add("m_CanLongPress", &UIButtonSuper::m_CanLongPress);
    fields.Add("m_ResponseOnceByPress", &UIButtonSuper::m_ResponseOnceByPress);
    fields.Add("m_LongPressDurationTime", &UIButtonSuper::m_LongPressDurationTime);
}

using Corvel::PointerEventData;

// With two cells of one type the earlier one wins. The pointer leads into `m_ButtonUISounds`, so
// it must not be kept across a change of that list.
const ButtonSoundCell* UIButtonSuper::GetButtonSound(ButtonSoundType type) const noexcept
{
    for (const ButtonSoundCell& cell : m_ButtonUISounds)
        if (cell.ButtonSoundType == type)
            return &cell;
    return nullptr;
}

void UIButtonSuper::OnPointerEnter(PointerEventData& eventData)
{
    Button::OnPointerEnter(eventData);
    PlayButtonSound(ButtonSoundType::Enter);
}

void UIButtonSuper::OnPointerDown(PointerEventData& eventData)
{
    Button::OnPointerDown(eventData);
    // Touches and the left mouse button (-1); the other mouse buttons are ignored.
    if (eventData.pointerId < Corvel::PointerId::MouseLeft || fingerId != NoFinger)
        return;
    fingerId = eventData.pointerId;
    isDownExit = false;
    isDown = true;
    downTime = 0.0f;
    PlayButtonSound(ButtonSoundType::Down);
}

void UIButtonSuper::OnPointerUp(PointerEventData& eventData)
{
    Button::OnPointerUp(eventData);
    // `isPress` is left alone here, because `OnPointerClick` needs it to recognise the click that
    // ends a long press.
    if (fingerId != eventData.pointerId)
        return;
    isDown = false;
    fingerId = NoFinger;
    isDownExit = true;
    PlayButtonSound(ButtonSoundType::Up);
}

void UIButtonSuper::OnPointerExit(PointerEventData& eventData)
{
    Button::OnPointerExit(eventData);
    if (fingerId != eventData.pointerId)
        return;
    // Still down until the pointer is released.
    isPress = false;
    isDownExit = true;
    PlayButtonSound(ButtonSoundType::Exit);
}

// Unlike the other handlers this one does not forward to `Button`: it counts the click, and
// `OnFrame` decides which event it becomes.
void UIButtonSuper::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != Corvel::InputButton::Left)
        return;
    if (isPress) {
        // The release that ends a long press is no click.
        isPress = false;
        return;
    }
    ++clickTimes;
}

void UIButtonSuper::OnFrame()
{
    const float dt = Corvel::Time::GetDeltaTime();
    if (isDown) {
        // Returning here also halts the click series during a hold. If 0.05 s of the interval had
        // passed when the second press began, it is still 0.05 s at the release, however long the
        // press lasted. With long press on, the interval normally runs on.
        if (!m_CanLongPress)
            return;
        if (m_ResponseOnceByPress && isPress)
            return;
        downTime += dt;
        // The comparison is strict and `downTime` is not reset after firing, which is why the
        // event repeats. With a duration of 1.0 and frames of 0.25 s, the fourth frame reaches 1.0
        // and does nothing; the fifth, at 1.25, fires.
        if (downTime > m_LongPressDurationTime) {
            isPress = true;
            onPress.Invoke();
        }
    }
    if (clickTimes < 1)
        return;
    if (!m_CanLongPress && !m_CanDoubleClick && m_CanClick && IsInteractable()) {
        // Cleared before the event so that a listener finds no pending click. Several clicks
        // counted since the last frame give a single `onClick`.
        clickTimes = 0;
        onClick.Invoke();
        return;
    }
    // A later click does not restart the interval. With 0.1 s and frames of 0.04 s the sum goes
    // 0.04, 0.08, 0.12, so the series is settled in the third frame.
    clickIntervalTime += dt;
    if (clickIntervalTime < m_DoubleClickIntervalTime)
        return;
    // The count is copied and the series reset before any listener runs, so clicks or a disable
    // caused by the listener act on a fresh series.
    const int clicks = clickTimes;
    clickIntervalTime = 0.0f;
    clickTimes = 0;
    if (clicks < 2) {
        if (m_CanClick && IsInteractable())
            onClick.Invoke();
    } else if (m_CanDoubleClick) {
        onDoubleClick.Invoke();
    }
}

void UIButtonSuper::OnDisabled()
{
    Button::OnDisabled();
    isDown = false;
    // Left set, this flag would swallow the first click after the button is enabled again.
    isPress = false;
    isDownExit = false;
    downTime = 0.0f;
    fingerId = NoFinger;
    clickIntervalTime = 0.0f;
    clickTimes = 0;
}

// A phase without a cell stays silent, and so does the button while there is no audio module.
void UIButtonSuper::PlayButtonSound(ButtonSoundType type) const
{
    const ButtonSoundCell* cell = GetButtonSound(type);
    if (!cell)
        return;
    if (QEL::AudioModule* audio = ::GameModule::Audio())
        audio->Play(QEL::AudioType::Sound, cell->ButtonUISoundName, false, 1.0f, Corvel::Vector3::Zero(), false);
}
