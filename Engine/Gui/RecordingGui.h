#pragma once
/// A GUI that draws nothing: it records every item of a frame (kind, text, value, options) and answers
/// with scripted input, for tests of the pages that draw. Scripted clicks are matched by an item's
/// text (markup included) and used once; unmatched scripts wait for later frames.

#include <deque>
#include <string>
#include <vector>

#include "Engine/Gui/Gui.h"

namespace Corvel {

enum class GuiItemKind
{
    Window,
    Label,
    Button,
    LabelButton,
    RepeatButton,
    Toggle,
    Toolbar,
    SelectionGrid,
    Slider,
    ScrollView,
    Vertical,
    Horizontal,
    Space,
    FlexibleSpace,
};

struct GuiItem
{
    GuiItemKind Kind = GuiItemKind::Label;
    /// The item's text; toolbars and grids: their texts joined with "|"; windows: the title.
    std::string Text;
    /// Toggles: the state drawn; toolbars and grids: the selected index; sliders: the value drawn;
    /// windows: the id; spaces: the size.
    float Value = 0.0f;
    GuiOptions Options;
    /// Nesting depth (windows, scroll views, columns, rows).
    int Depth = 0;
};

class RecordingGui final : public Gui
{
public:
    RecordingGui() = default;
    ~RecordingGui() override;

    /// The items of the current frame (or of the last one once it ended).
    [[nodiscard]] const std::vector<GuiItem>& GetItems() const noexcept { return m_Items; }
    /// The texts of the items of one kind, in drawing order.
    [[nodiscard]] std::vector<std::string> GetTexts(GuiItemKind kind) const;
    /// Whether an item of this kind and text was drawn.
    [[nodiscard]] bool Has(GuiItemKind kind, std::string_view text) const;
    [[nodiscard]] int GetFrameCount() const noexcept { return m_Frames; }

    /// The next button, label button, repeat button, toggle (flipped) or toolbar or grid entry with
    /// this text reads as clicked.
    void Click(std::string text);
    /// As `Click`, for the item of this text that comes `occurrence` items of the same text after the
    /// first one in a frame (0: the first).
    void Click(std::string text, int occurrence);
    /// The next slider returns `value`.
    void SetNextSliderValue(float value);
    /// The next window with `id` moves by (dx, dy).
    void Drag(int id, float dx, float dy);
    void SetScreenSize(Vector2 size) noexcept { m_ScreenSize = size; }
    [[nodiscard]] int GetPendingClickCount() const noexcept { return static_cast<int>(m_Clicks.size()); }

    void BeginFrame() override;
    void EndFrame() override;
    [[nodiscard]] const GuiSkin& GetSkin() const override { return m_Skin; }
    void SetSkin(const GuiSkin& skin) override { m_Skin = skin; }
    [[nodiscard]] float GetMatrixScale() const override { return m_Matrix; }
    void SetMatrixScale(float scale) override { m_Matrix = scale; }
    [[nodiscard]] Vector2 GetScreenSize() const override { return m_ScreenSize; }

    GuiRect Window(int id, const GuiRect& rect, std::string_view title, const WindowFunction& content) override;
    void DragWindow(const GuiRect& area) override;
    void Label(std::string_view text, const GuiOptions& options = {}) override;
    bool Button(std::string_view text, const GuiOptions& options = {}) override;
    bool LabelButton(std::string_view text, const GuiOptions& options = {}) override;
    bool RepeatButton(std::string_view text, const GuiOptions& options = {}) override;
    bool Toggle(bool value, std::string_view text, const GuiOptions& options = {}) override;
    int Toolbar(int selected, std::span<const std::string> texts, const GuiOptions& options = {}) override;
    int SelectionGrid(int selected, std::span<const std::string> texts, int xCount,
                      const GuiOptions& options = {}) override;
    float HorizontalSlider(float value, float min, float max, const GuiOptions& options = {}) override;
    Vector2 BeginScrollView(Vector2 scrollPosition, const GuiOptions& options = {}, bool boxed = false) override;
    void EndScrollView() override;
    void BeginVertical(bool boxed = false, const GuiOptions& options = {}) override;
    void EndVertical() override;
    void BeginHorizontal(const GuiOptions& options = {}) override;
    void EndHorizontal() override;
    void Space(float pixels) override;
    void FlexibleSpace() override;
    void SetClipboardText(std::string_view text) override { m_Clipboard = std::string(text); }
    [[nodiscard]] std::string GetClipboardText() const override { return m_Clipboard; }

private:
    struct PendingClick
    {
        std::string Text;
        int Occurrence = 0;
        // Items of the text still to pass over in the current frame.
        int Skip = 0;
    };

    struct PendingDrag
    {
        int Id;
        float Dx;
        float Dy;
    };

    void Record(GuiItemKind kind, std::string_view text, float value, const GuiOptions& options);
    bool TakeClick(std::string_view text);
    int TakeIndex(std::span<const std::string> texts, int selected);

    GuiSkin m_Skin;
    float m_Matrix = 1.0f;
    Vector2 m_ScreenSize{1280.0f, 720.0f};
    std::vector<GuiItem> m_Items;
    std::deque<PendingClick> m_Clicks;
    std::deque<float> m_SliderValues;
    std::vector<PendingDrag> m_Drags;
    std::string m_Clipboard;
    int m_Depth = 0;
    int m_Frames = 0;
    int m_WindowId = -1;
    GuiRect m_WindowRect;
};

} // namespace Corvel
