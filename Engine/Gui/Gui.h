#pragma once
/// The immediate-mode GUI, in the words the overlay pages use: windows with an id, a rectangle and a
/// drag area; labels and buttons with rich text (see RichText.h); toggles, toolbars, selection grids,
/// sliders, repeat buttons, scroll views, boxes and rows; and a scale transform. Items lay out one
/// below the other, or side by side inside `BeginHorizontal`.
///
/// Calls are valid only inside the GUI pass: the engine runs `OnDrawOverlay` hooks between
/// `Gui::Internal::BeginPass` and `EndPass`, and `Gui::GetCurrent()` is null outside it and when no GUI
/// is installed (the headless default). Texts are always drawn as they are: never read as a format, and
/// never part of an item's identity, so outside data (log messages, object names) is safe anywhere.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Gui/GuiTypes.h"
#include "Engine/Math/Vector.h"

namespace Corvel {

class Gui
{
public:
    using WindowFunction = std::function<void(int id)>;

    virtual ~Gui() = default;

    /// The installed GUI while the GUI pass runs, else null.
    [[nodiscard]] static Gui* GetCurrent() noexcept;

    /// Starts and ends one frame of GUI; the engine calls them around the GUI pass.
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;

    [[nodiscard]] virtual const GuiSkin& GetSkin() const = 0;
    /// Colours apply at once; the font size is fixed when the implementation is created.
    virtual void SetSkin(const GuiSkin& skin) = 0;
    /// Scale of GUI units to screen pixels in x and y (usually 1). Windows begun under a scale keep it.
    [[nodiscard]] virtual float GetMatrixScale() const = 0;
    virtual void SetMatrixScale(float scale) = 0;
    /// Size of the screen in pixels.
    [[nodiscard]] virtual Vector2 GetScreenSize() const = 0;

    /// A window with the identity `id` at `rect`, its title drawn in the top band and `content` run
    /// inside it. Returns the window's new rectangle: moved by a drag of its drag area, and grown to its
    /// content when the content needs more room than `rect`.
    virtual GuiRect Window(int id, const GuiRect& rect, std::string_view title, const WindowFunction& content) = 0;
    /// Inside a window: makes `area` (relative to the window's top left, clipped to the window) drag the
    /// window. Takes no layout space.
    virtual void DragWindow(const GuiRect& area) = 0;

    virtual void Label(std::string_view text, const GuiOptions& options = {}) = 0;
    /// True on the frame a click (press, then release over it) ends.
    virtual bool Button(std::string_view text, const GuiOptions& options = {}) = 0;
    /// A button that looks like a label.
    virtual bool LabelButton(std::string_view text, const GuiOptions& options = {}) = 0;
    /// True on every frame the button is held down.
    virtual bool RepeatButton(std::string_view text, const GuiOptions& options = {}) = 0;
    /// Returns the new state: flipped by a click.
    virtual bool Toggle(bool value, std::string_view text, const GuiOptions& options = {}) = 0;
    /// A row of equal buttons, `selected` shown pressed; returns the clicked index, else `selected`.
    /// `options.Width` caps the row's width.
    virtual int Toolbar(int selected, std::span<const std::string> texts, const GuiOptions& options = {}) = 0;
    /// Buttons in rows of `xCount`; returns the clicked index, else `selected`.
    virtual int SelectionGrid(int selected, std::span<const std::string> texts, int xCount,
                              const GuiOptions& options = {}) = 0;
    /// Returns the new value in min ... max.
    virtual float HorizontalSlider(float value, float min, float max, const GuiOptions& options = {}) = 0;
    /// A scrolled area; returns the scroll position to pass next time. A position beyond the end (such
    /// as the largest float) scrolls to the end.
    virtual Vector2 BeginScrollView(Vector2 scrollPosition, const GuiOptions& options = {}, bool boxed = false) = 0;
    virtual void EndScrollView() = 0;
    /// A column of items, drawn in a box when `boxed`.
    virtual void BeginVertical(bool boxed = false, const GuiOptions& options = {}) = 0;
    virtual void EndVertical() = 0;
    /// A row of items.
    virtual void BeginHorizontal(const GuiOptions& options = {}) = 0;
    virtual void EndHorizontal() = 0;
    /// Empty space of `pixels` GUI units along the current row or column.
    virtual void Space(float pixels) = 0;
    /// In a row: pushes the items after it to the row's right end.
    virtual void FlexibleSpace() = 0;

    /// The system clipboard.
    virtual void SetClipboardText(std::string_view text) = 0;
    [[nodiscard]] virtual std::string GetClipboardText() const = 0;

    struct Internal
    {
        /// Installs the GUI the pass draws into (null: none). The caller keeps it alive while installed.
        static void Install(Gui* gui) noexcept;
        [[nodiscard]] static Gui* GetInstalled() noexcept;
        /// Around the engine's GUI pass: begins a frame of the installed GUI and makes it current, then
        /// ends it. Without an installed GUI both do nothing.
        static void BeginPass();
        static void EndPass();
    };
};

} // namespace Corvel
