/*
 * Widget calls append an item to the frame's list and take their answer from scripted queues, so a
 * page can run without a screen. Scripts are queued with Click, SetNextSliderValue and Drag;
 * BeginFrame empties the item list and rewinds the click counters but leaves the queues alone.
 * Containers raise a shared depth, which is stamped on whatever is recorded inside them. The list
 * stays readable after EndFrame, until the next BeginFrame.
 */
#include "Engine/Gui/RecordingGui.h"

#include <algorithm>
#include <cmath>

namespace Corvel {

// Uninstalls only itself: the global pointer must not outlive this object, but another GUI
// installed in the meantime has to stay.
RecordingGui::~RecordingGui()
{
    if (Gui::Internal::GetInstalled() == this)
        Gui::Internal::Install(nullptr);
}

std::vector<std::string> RecordingGui::GetTexts(GuiItemKind kind) const
{
    std::vector<std::string> texts;
    for (const GuiItem& item : m_Items)
        if (item.Kind == kind)
            texts.push_back(item.Text);
    return texts;
}

bool RecordingGui::Has(GuiItemKind kind, std::string_view text) const
{
    return std::any_of(m_Items.begin(), m_Items.end(),
                       [&](const GuiItem& item) { return item.Kind == kind && item.Text == text; });
}

void RecordingGui::Click(std::string text)
{
    Click(std::move(text), 0);
}

void RecordingGui::Click(std::string text, int occurrence)
{
    // The occurrence is stored twice: `Skip` is counted down during a frame, `Occurrence` keeps
    // the start value for the next one.
    m_Clicks.push_back(PendingClick{std::move(text), occurrence, occurrence});
}

void RecordingGui::SetNextSliderValue(float value)
{
    m_SliderValues.push_back(value);
}

void RecordingGui::Drag(int id, float dx, float dy)
{
    m_Drags.push_back({id, dx, dy});
}

void RecordingGui::BeginFrame()
{
    m_Items.clear();
    // Occurrences count within one frame. With occurrence 2 and only two matching items, `Skip`
    // ends at 0 without a click; unless rewound to 2, the first match of the next frame would be
    // clicked.
    for (PendingClick& click : m_Clicks)
        click.Skip = click.Occurrence;
    // The scale lasts one frame, while skin, screen size and clipboard carry over.
    m_Matrix = 1.0f;
    m_Depth = 0;
}

void RecordingGui::EndFrame()
{
    ++m_Frames;
}

void RecordingGui::Record(GuiItemKind kind, std::string_view text, float value, const GuiOptions& options)
{
    // Containers record themselves before raising the depth, so they carry their parent's depth
    // and their children one more.
    m_Items.push_back(GuiItem{kind, std::string(text), value, options, m_Depth});
}

bool RecordingGui::TakeClick(std::string_view text)
{
    // Only the oldest click of this text is looked at, so one item counts down or uses up a single
    // script. Two plain clicks on "OK" therefore hit the first and second "OK" item of the same
    // frame.
    const auto it = std::find_if(m_Clicks.begin(), m_Clicks.end(), [&](const PendingClick& c) { return c.Text == text; });
    if (it == m_Clicks.end())
        return false;
    if (it->Skip > 0) {
        --it->Skip;
        return false;
    }
    m_Clicks.erase(it);
    return true;
}

int RecordingGui::TakeIndex(std::span<const std::string> texts, int selected)
{
    // Entries are tried in order, and each one counts as an occurrence of its text. The search
    // stops at the first hit, so later entries use up no script.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (TakeClick(texts[i]))
            return static_cast<int>(i);
    return selected;
}

GuiRect RecordingGui::Window(int id, const GuiRect& rect, std::string_view title, const WindowFunction& content)
{
    Record(GuiItemKind::Window, title, static_cast<float>(id), GuiOptions{rect.width, rect.height});
    // Saved so that a window drawn inside another one gives the outer window its id and rectangle
    // back.
    const int savedId = m_WindowId;
    const GuiRect savedRect = m_WindowRect;
    m_WindowId = id;
    m_WindowRect = rect;
    ++m_Depth;
    // The destructor resets the depth even if the content throws or leaves a container open. The
    // depth was already raised, hence the minus one.
    struct Restore
    {
        RecordingGui& Gui;
        int Depth;
        ~Restore() { Gui.m_Depth = Depth; }
    } restore{*this, m_Depth - 1};
    if (content)
        content(id);
    // Must be read before the outer rectangle is restored, since DragWindow moves `m_WindowRect`
    // while the content runs.
    const GuiRect result = m_WindowRect;
    m_WindowId = savedId;
    m_WindowRect = savedRect;
    return result;
}

void RecordingGui::DragWindow(const GuiRect& area)
{
    (void)area;
    // Each call takes at most one drag queued for the window being drawn. A window at x 10 with a
    // drag of 5 returns x 15.
    const auto it = std::find_if(m_Drags.begin(), m_Drags.end(), [&](const PendingDrag& d) { return d.Id == m_WindowId; });
    if (it == m_Drags.end())
        return;
    m_WindowRect.x += it->Dx;
    m_WindowRect.y += it->Dy;
    m_Drags.erase(it);
}

void RecordingGui::Label(std::string_view text, const GuiOptions& options)
{
    Record(GuiItemKind::Label, text, 0.0f, options);
}

bool RecordingGui::Button(std::string_view text, const GuiOptions& options)
{
    Record(GuiItemKind::Button, text, 0.0f, options);
    return TakeClick(text);
}

bool RecordingGui::LabelButton(std::string_view text, const GuiOptions& options)
{
    Record(GuiItemKind::LabelButton, text, 0.0f, options);
    return TakeClick(text);
}

bool RecordingGui::RepeatButton(std::string_view text, const GuiOptions& options)
{
    Record(GuiItemKind::RepeatButton, text, 0.0f, options);
    return TakeClick(text);
}

bool RecordingGui::Toggle(bool value, std::string_view text, const GuiOptions& options)
{
    // The state before the click is recorded: a clicked toggle that was on records 1 and returns
    // false.
    Record(GuiItemKind::Toggle, text, value ? 1.0f : 0.0f, options);
    return TakeClick(text) ? !value : value;
}

namespace {

std::string Join(std::span<const std::string> texts)
{
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += '|';
        joined += texts[i];
    }
    return joined;
}

} // namespace

int RecordingGui::Toolbar(int selected, std::span<const std::string> texts, const GuiOptions& options)
{
    Record(GuiItemKind::Toolbar, Join(texts), static_cast<float>(selected), options);
    return TakeIndex(texts, selected);
}

int RecordingGui::SelectionGrid(int selected, std::span<const std::string> texts, int xCount, const GuiOptions& options)
{
    (void)xCount;
    Record(GuiItemKind::SelectionGrid, Join(texts), static_cast<float>(selected), options);
    return TakeIndex(texts, selected);
}

float RecordingGui::HorizontalSlider(float value, float min, float max, const GuiOptions& options)
{
    Record(GuiItemKind::Slider, {}, value, options);
    if (m_SliderValues.empty())
        return value;
    float v = m_SliderValues.front();
    m_SliderValues.pop_front();
    // As a slider: within its range, whichever way round the range is given.
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    // `std::clamp` needs its bounds in ascending order. With min 10, max 0 and a scripted 12, the
    // bounds are 0 and 10 and the result is 10.
    return std::clamp(v, lo, hi);
}

Vector2 RecordingGui::BeginScrollView(Vector2 scrollPosition, const GuiOptions& options, bool boxed)
{
    Record(GuiItemKind::ScrollView, {}, boxed ? 1.0f : 0.0f, options);
    ++m_Depth;
    return scrollPosition;
}

void RecordingGui::EndScrollView()
{
    // Stops at zero, so a surplus end call cannot make the depth negative.
    m_Depth = std::max(0, m_Depth - 1);
}

void RecordingGui::BeginVertical(bool boxed, const GuiOptions& options)
{
    Record(GuiItemKind::Vertical, {}, boxed ? 1.0f : 0.0f, options);
    ++m_Depth;
}

void RecordingGui::EndVertical()
{
    m_Depth = std::max(0, m_Depth - 1);
}

void RecordingGui::BeginHorizontal(const GuiOptions& options)
{
    Record(GuiItemKind::Horizontal, {}, 0.0f, options);
    ++m_Depth;
}

void RecordingGui::EndHorizontal()
{
    m_Depth = std::max(0, m_Depth - 1);
}

void RecordingGui::Space(float pixels)
{
    Record(GuiItemKind::Space, {}, pixels, {});
}

void RecordingGui::FlexibleSpace()
{
    Record(GuiItemKind::FlexibleSpace, {}, 0.0f, {});
}

} // namespace Corvel
