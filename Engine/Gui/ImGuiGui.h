#pragma once
/// The GUI over Dear ImGui. Every window is one ImGui window placed from the caller's rectangle each
/// frame (no ImGui title bar, move, resize or saved settings); titles, drags, rich text and layout rows
/// are done here. The GUI scale multiplies ImGui's framebuffer scale and divides its display size and
/// mouse position, so the scale of the frame's last window applies from the next frame on.
///
/// Without platform hooks it runs headless: each frame reads `GetInput()` (screen size, mouse in screen
/// pixels) and renders into draw lists nobody shows; a click is a press on one frame and a release on a
/// later one. Each instance owns its ImGui context.

#include <array>
#include <cfloat>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Gui/Gui.h"
#include "Engine/Gui/RichText.h"

struct ImGuiContext;
struct ImDrawData;
struct ImFont;

namespace Corvel {

class ImGuiGui final : public Gui
{
public:
    struct Options
    {
        GuiSkin Skin;
        /// False: ImGui's built-in font only (fast, for tests).
        bool LoadFonts = true;
        std::string FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::string BoldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        std::string ItalicFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
        std::string BoldItalicFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
        /// Merged into the regular and bold faces for Chinese text.
        std::string CjkFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    };

    /// Headless input, in screen pixels.
    struct Input
    {
        Vector2 ScreenSize{1280.0f, 720.0f};
        /// Off screen by default.
        Vector2 MousePosition{-FLT_MAX, -FLT_MAX};
        std::array<bool, 3> MouseDown{};
        float MouseWheel = 0.0f;
    };

    ImGuiGui();
    explicit ImGuiGui(const Options& options);
    ~ImGuiGui() override;
    ImGuiGui(const ImGuiGui&) = delete;
    ImGuiGui& operator=(const ImGuiGui&) = delete;

    [[nodiscard]] Input& GetInput() noexcept { return m_Input; }
    /// A platform backend: `newFrame` fills ImGui's input (instead of `GetInput()`), `render` draws the
    /// frame's draw data. Either may be empty.
    void SetPlatformHooks(std::function<void()> newFrame, std::function<void(ImDrawData*)> render);
    /// Called at the end of each frame, before it is rendered, with the frame's ImGui context current:
    /// what it adds to ImGui's background draw list lies under every window.
    void SetBackgroundHook(std::function<void()> background) { m_Background = std::move(background); }
    [[nodiscard]] ImGuiContext* GetContext() const noexcept { return m_Context; }
    /// True when the font files were missing or unreadable and ImGui's built-in font is used.
    [[nodiscard]] bool UsesBuiltinFont() const noexcept { return m_BuiltinFont; }
    /// Whether the CJK font was merged.
    [[nodiscard]] bool HasCjkGlyphs() const noexcept { return m_CjkMerged; }
    /// The scale the current (or last) frame runs under.
    [[nodiscard]] float GetFrameScale() const noexcept { return m_FrameScale; }

    void BeginFrame() override;
    void EndFrame() override;
    [[nodiscard]] const GuiSkin& GetSkin() const override { return m_Skin; }
    void SetSkin(const GuiSkin& skin) override;
    [[nodiscard]] float GetMatrixScale() const override { return m_Matrix; }
    void SetMatrixScale(float scale) override;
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
    void SetClipboardText(std::string_view text) override;
    [[nodiscard]] std::string GetClipboardText() const override;

private:
    enum class ButtonLook { Normal, Selected, Label };
    enum class FrameKind { Window, ScrollView, Column, Row };
    struct Frame
    {
        FrameKind Kind = FrameKind::Column;
        bool Boxed = false;
        // Rows: placement of items after a flexible space or an expanding slider.
        unsigned Key = 0;
        bool First = true;
        bool FlexPending = false;
        bool MeasurePending = false;
        bool Measuring = false;
        float MeasureStart = 0.0f;
        float MaxX = 0.0f;
    };

    void LoadFonts(const Options& options);
    void ApplySkin();
    Frame* CurrentRow();
    void PrepareItem();
    void AfterItem();
    unsigned NextKey(const char* kind);
    void CloseFramesTo(std::size_t depth);
    bool ButtonItem(std::string_view text, const GuiOptions& options, ButtonLook look, bool repeat);
    [[nodiscard]] ImFont* FontFor(const RichTextSpan& span) const;
    [[nodiscard]] float TextSize(const std::vector<RichTextSpan>& spans, float& height) const;
    void DrawText(const std::vector<RichTextSpan>& spans, float x, float y) const;

    ImGuiContext* m_Context = nullptr;
    GuiSkin m_Skin;
    Input m_Input;
    std::function<void()> m_PlatformNewFrame;
    std::function<void(ImDrawData*)> m_Render;
    std::function<void()> m_Background;
    std::array<ImFont*, 4> m_Fonts{}; // regular, bold, italic, bold italic
    bool m_BuiltinFont = false;
    bool m_CjkMerged = false;
    bool m_InFrame = false;
    float m_Matrix = 1.0f;
    float m_FrameScale = 1.0f;
    float m_LastWindowScale = 1.0f;
    Vector2 m_ScreenSize{1280.0f, 720.0f};
    GuiRect m_WindowRect;
    int m_NextId = 0;
    std::vector<Frame> m_Frames;
    std::unordered_map<unsigned, Vector2> m_ScrollPositions;
    std::unordered_map<unsigned, float> m_TrailingWidths;
};

} // namespace Corvel
