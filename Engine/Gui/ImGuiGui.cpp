/*
 * Draws the GUI with Dear ImGui in a context of its own, made current for each frame and switched
 * in and out for skin and clipboard calls. BeginFrame feeds input and scale to ImGui, windows run
 * their content callbacks, and EndFrame closes what is still open and renders. Open windows,
 * scroll views, columns and rows sit on the m_Frames stack, which lets mismatched or missing End
 * calls be handled. Items in the layout call PrepareItem before drawing and AfterItem after it;
 * together these place items side by side in a row and measure the trailing ones for the next
 * frame. Identities come from a call counter that restarts in each window, so a page should issue
 * its items in a steady order.
 */
#include "Engine/Gui/ImGuiGui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Engine/Console/Console.h"
#include "Engine/Runtime/Time.h"

namespace Corvel {
namespace {

// Latin-1, general punctuation, arrows and geometric shapes (log lines carry U+25BA).
const ImWchar kBaseRanges[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0x2190, 0x21FF, 0x25A0, 0x25FF, 0};

ImVec4 ToImVec4(const GuiColor& c)
{
    return ImVec4(c.r, c.g, c.b, c.a);
}

// Packs a colour for draw lists, which take 32-bit colours instead of the float vectors the style
// uses.
ImU32 ToImU32(const GuiColor& c)
{
    return ImGui::ColorConvertFloat4ToU32(ToImVec4(c));
}

// A font file read into a buffer ImGui owns, or null when it cannot be read.
ImFont* AddFontFile(ImFontAtlas* atlas, const std::string& path, float size, bool merge, const ImWchar* ranges)
{
    if (path.empty())
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Empty and very short files count as unreadable, so the caller falls back as it does for a
    // missing file.
    if (bytes.size() < 12)
        return nullptr;
    // The atlas frees this buffer with ImGui's own allocator, so it has to come from MemAlloc; the
    // vector's memory could not be handed over.
    void* data = ImGui::MemAlloc(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    ImFontConfig config;
    config.MergeMode = merge;
    config.FontDataOwnedByAtlas = true;
    // The name is the part after the last slash. Without a slash rfind gives npos, and npos + 1
    // wraps to 0, so the whole path is used. Longer names are cut to the buffer.
    std::snprintf(config.Name, sizeof(config.Name), "%s", path.c_str() + path.rfind('/') + 1);
    // ImGui keeps the pointer to the ranges and does not copy them, so they must outlive the font;
    // the callers pass static tables.
    return atlas->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), size, &config, ranges);
}

// ImGui marks a missing mouse with -FLT_MAX. Half of that is the limit here, so the marker is
// recognised without an exact comparison and is left unscaled.
bool IsValidMouse(const ImVec2& p)
{
    return p.x > -FLT_MAX / 2 && p.y > -FLT_MAX / 2;
}

} // namespace

ImGuiGui::ImGuiGui() : ImGuiGui(Options{}) {}

// Needs no window or renderer: the context gets its display size from m_Input, and the font atlas
// is built on the CPU.
ImGuiGui::ImGuiGui(const Options& options) : m_Skin(options.Skin)
{
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_Context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_Context);
    ImGuiIO& io = ImGui::GetIO();
    // No imgui.ini or log file in the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(m_Input.ScreenSize.x, m_Input.ScreenSize.y);
    // LoadFonts and ApplySkin both work on the current context, so they have to run between the
    // two context switches.
    LoadFonts(options);
    ApplySkin();
    // Gives the context back to another ImGui user if there was one; otherwise this one stays
    // current.
    ImGui::SetCurrentContext(previous != nullptr ? previous : m_Context);
}

ImGuiGui::~ImGuiGui()
{
    // Uninstalls itself first, so the engine's pass cannot reach a destroyed GUI. Install also
    // clears the current pointer.
    if (Gui::Internal::GetInstalled() == this)
        Gui::Internal::Install(nullptr);
    ImGui::DestroyContext(m_Context);
}

// Fills the four face slots in the order regular, bold, italic, bold italic, which FontFor relies
// on. After it, no slot is null: without a regular face everything is replaced by the built-in
// font, and other gaps are filled by fallbacks.
void ImGuiGui::LoadFonts(const Options& options)
{
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    const float size = m_Skin.FontSize;
    const ImWchar* cjkRanges = atlas->GetGlyphRangesChineseSimplifiedCommon();
    if (options.LoadFonts) {
        const std::string* files[4] = {&options.FontFile, &options.BoldFontFile, &options.ItalicFontFile,
                                       &options.BoldItalicFontFile};
        bool cjkMissing = false;
        for (int face = 0; face < 4; ++face) {
            ImFont* font = AddFontFile(atlas, *files[face], size, false, kBaseRanges);
            if (font == nullptr)
                continue;
            m_Fonts[face] = font;
            // Chinese glyphs in the regular and bold faces; the oblique faces show them upright via
            // their fallbacks.
            if (face < 2 && !cjkMissing) {
                // Merging adds the glyphs to the font added last, so this must directly follow its
                // own face. After one failure the bold face does not try the file again.
                if (AddFontFile(atlas, options.CjkFontFile, size, true, cjkRanges) != nullptr)
                    m_CjkMerged = true;
                else
                    cjkMissing = true;
            }
        }
        // The build is where the font data is really parsed. When it fails, Clear destroys all
        // fonts of the atlas, so the stored pointers are reset with it.
        if (m_Fonts[0] != nullptr && !atlas->Build()) {
            atlas->Clear();
            m_Fonts = {};
            m_CjkMerged = false;
        }
        if (m_Fonts[0] == nullptr)
            Console::LogWarning("GUI font '" + options.FontFile + "' cannot be loaded; using the built-in font.");
        else if (cjkMissing)
            Console::LogWarning("GUI font '" + options.CjkFontFile + "' cannot be loaded; Chinese text shows no glyphs.");
    }
    // Also reached when only the regular face failed: a bold or italic face that did load is
    // dropped too, so the text does not mix it with the built-in font.
    if (m_Fonts[0] == nullptr) {
        atlas->Clear();
        m_Fonts = {};
        m_CjkMerged = false;
        // The built-in bitmap font is drawn at its own size.
        m_Fonts[0] = atlas->AddFontDefault();
        m_BuiltinFont = true;
    }
    // Missing faces use the regular one.
    if (m_Fonts[1] == nullptr)
        m_Fonts[1] = m_Fonts[0];
    if (m_Fonts[2] == nullptr)
        m_Fonts[2] = m_Fonts[0];
    // Bold italic falls back to bold, which by now is either the real bold face or the regular
    // one. Hence this comes after the bold slot is filled.
    if (m_Fonts[3] == nullptr)
        m_Fonts[3] = m_Fonts[1];
    ImGui::GetIO().FontDefault = m_Fonts[0];
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // The pixels are not used here. The call makes ImGui build the atlas if that has not happened
    // yet, which NewFrame requires even when no renderer is attached.
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
}

// Copies the skin field by field and leaves FontSize out, because the glyphs were already
// rasterised at the old size and GetSkin should keep reporting that.
void ImGuiGui::SetSkin(const GuiSkin& skin)
{
    m_Skin.Text = skin.Text;
    m_Skin.WindowBackground = skin.WindowBackground;
    m_Skin.Box = skin.Box;
    m_Skin.Button = skin.Button;
    m_Skin.ButtonHovered = skin.ButtonHovered;
    m_Skin.ButtonActive = skin.ButtonActive;
    m_Skin.WindowTitleHeight = skin.WindowTitleHeight;
    // May be called outside a frame or while another context is current, so the own context is
    // switched in for the style change and the former one restored.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_Context);
    ApplySkin();
    ImGui::SetCurrentContext(previous);
}

// Writes to the style of the current context, so callers make m_Context current first.
void ImGuiGui::ApplySkin()
{
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 4.0f;
    style.FrameRounding = 3.0f;
    style.WindowBorderSize = 1.0f;
    style.Colors[ImGuiCol_Text] = ToImVec4(m_Skin.Text);
    style.Colors[ImGuiCol_WindowBg] = ToImVec4(m_Skin.WindowBackground);
    // Scroll views are child windows; a transparent background lets the window behind them show
    // through.
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    style.Colors[ImGuiCol_Border] = ToImVec4(m_Skin.Box);
    style.Colors[ImGuiCol_Button] = ToImVec4(m_Skin.Button);
    style.Colors[ImGuiCol_ButtonHovered] = ToImVec4(m_Skin.ButtonHovered);
    style.Colors[ImGuiCol_ButtonActive] = ToImVec4(m_Skin.ButtonActive);
    // Frame colours are used by the slider and by the box of a toggle, which therefore match the
    // buttons.
    style.Colors[ImGuiCol_FrameBg] = ToImVec4(m_Skin.Button);
    style.Colors[ImGuiCol_FrameBgHovered] = ToImVec4(m_Skin.ButtonHovered);
    style.Colors[ImGuiCol_FrameBgActive] = ToImVec4(m_Skin.ButtonActive);
    style.Colors[ImGuiCol_SliderGrab] = ToImVec4(m_Skin.ButtonActive);
    style.Colors[ImGuiCol_SliderGrabActive] = ToImVec4(m_Skin.ButtonHovered);
    style.Colors[ImGuiCol_CheckMark] = ToImVec4(m_Skin.Text);
    style.Colors[ImGuiCol_Header] = ToImVec4(m_Skin.ButtonActive);
    style.Colors[ImGuiCol_HeaderHovered] = ToImVec4(m_Skin.ButtonHovered);
    style.Colors[ImGuiCol_HeaderActive] = ToImVec4(m_Skin.ButtonActive);
}

// Either hook may be empty. Without newFrame, BeginFrame takes the display and mouse from m_Input;
// without render, the draw data is built but handed to nobody.
void ImGuiGui::SetPlatformHooks(std::function<void()> newFrame, std::function<void(ImDrawData*)> render)
{
    m_PlatformNewFrame = std::move(newFrame);
    m_Render = std::move(render);
}

// Zero, negative, infinite and NaN scales become 1, because BeginFrame divides the display size
// and mouse position by this value.
void ImGuiGui::SetMatrixScale(float scale)
{
    m_Matrix = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

void ImGuiGui::BeginFrame()
{
    // A frame that was begun but never ended is finished first, so ImGui sees its calls in pairs.
    if (m_InFrame)
        EndFrame();
    ImGui::SetCurrentContext(m_Context);
    ImGuiIO& io = ImGui::GetIO();
    if (m_PlatformNewFrame) {
        m_PlatformNewFrame();
    } else {
        io.DisplaySize = ImVec2(std::max(1.0f, m_Input.ScreenSize.x), std::max(1.0f, m_Input.ScreenSize.y));
        io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
        io.MousePos = ImVec2(m_Input.MousePosition.x, m_Input.MousePosition.y);
        for (std::size_t i = 0; i < m_Input.MouseDown.size(); ++i)
            io.MouseDown[i] = m_Input.MouseDown[i];
        io.MouseWheel = m_Input.MouseWheel;
    }
    const float dt = Time::GetUnscaledDeltaTime();
    // ImGui asserts on a time step that is not positive, so a step of 0 is replaced by a sixtieth
    // of a second.
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    // Kept before the division below, so that GetScreenSize reports pixels and not scaled units.
    m_ScreenSize = Vector2(io.DisplaySize.x, io.DisplaySize.y);
    // The scale of the previous frame's last window: ImGui reads its display and mouse at NewFrame.
    m_FrameScale = m_LastWindowScale;
    // Scaling works by shrinking the display ImGui sees and enlarging the framebuffer scale by the
    // same factor. With scale 2, a 1920 x 1080 display becomes 960 x 540, a mouse at 400 becomes
    // 200, and a framebuffer scale of 1 becomes 2, so the pixel size stays 1920 x 1080.
    const float s = m_FrameScale;
    io.DisplaySize = ImVec2(io.DisplaySize.x / s, io.DisplaySize.y / s);
    if (IsValidMouse(io.MousePos))
        io.MousePos = ImVec2(io.MousePos.x / s, io.MousePos.y / s);
    io.DisplayFramebufferScale = ImVec2(io.DisplayFramebufferScale.x * s, io.DisplayFramebufferScale.y * s);
    ImGui::NewFrame();
    // The scale does not carry over between frames; a page that wants one sets it again each
    // frame.
    m_Matrix = 1.0f;
    m_Frames.clear();
    m_InFrame = true;
}

void ImGuiGui::EndFrame()
{
    if (!m_InFrame)
        return;
    ImGui::SetCurrentContext(m_Context);
    // Closes whatever a page left open, since ImGui needs its Begin and End calls balanced before
    // Render.
    CloseFramesTo(0);
    if (m_Background)
        m_Background();
    ImGui::Render();
    // Reset before the render hook runs, so an EndFrame called from there returns at once.
    m_InFrame = false;
    if (m_Render)
        m_Render(ImGui::GetDrawData());
}

// Ends open frames from the innermost outwards until `depth` are left, using the ImGui call that
// matches each kind. It skips the measuring and box drawing of the regular End methods, so a row
// closed here leaves its stored trailing width as it was.
void ImGuiGui::CloseFramesTo(std::size_t depth)
{
    while (m_Frames.size() > depth) {
        const Frame frame = m_Frames.back();
        m_Frames.pop_back();
        switch (frame.Kind) {
        case FrameKind::Window: ImGui::End(); break;
        case FrameKind::ScrollView: ImGui::EndChild(); break;
        case FrameKind::Column:
        case FrameKind::Row: ImGui::EndGroup(); break;
        }
    }
}

// Builds a key from the kind and the next counter value, hashed with ImGui's current ID stack, so
// equal counters in two windows give different keys. The key stays the same between frames as long
// as the calls before it do. It must be taken before a child window is begun, because that changes
// the stack.
unsigned ImGuiGui::NextKey(const char* kind)
{
    char name[32];
    std::snprintf(name, sizeof(name), "##%s%d", kind, m_NextId++);
    return ImGui::GetID(name);
}

// Only the innermost frame counts: inside a column within a row this is null, so the column's
// items stack downwards. The pointer is valid until m_Frames is next changed.
ImGuiGui::Frame* ImGuiGui::CurrentRow()
{
    return !m_Frames.empty() && m_Frames.back().Kind == FrameKind::Row ? &m_Frames.back() : nullptr;
}

// Must run before an item is submitted. Outside a row it does nothing, and ImGui's default of one
// item below the other applies.
void ImGuiGui::PrepareItem()
{
    Frame* row = CurrentRow();
    if (row == nullptr)
        return;
    // The first item already stands at the row's start; SameLine there would put it beside
    // whatever came before the row.
    if (!row->First)
        ImGui::SameLine();
    row->First = false;
    if (row->FlexPending) {
        row->FlexPending = false;
        // The items after the space are measured in the row's first frame and pushed to its end from
        // the next: placed at the end before their width is known, they would overflow the window,
        // which then grows to them for good.
        const auto it = m_TrailingWidths.find(row->Key);
        if (it != m_TrailingWidths.end()) {
            // With a right edge at 392 and trailing items 60 wide last frame, the next item starts
            // at 332. The cursor only moves right, so in a narrow row the items follow on instead
            // of covering earlier ones.
            const float target = ImGui::GetContentRegionMax().x - it->second;
            if (target > ImGui::GetCursorPosX())
                ImGui::SetCursorPosX(target);
        }
        row->MeasurePending = true;
    }
    // Measuring starts at the left edge of the first item after the flexible space or slider.
    // EndHorizontal subtracts this start from the row's furthest right edge.
    if (row->MeasurePending) {
        row->MeasurePending = false;
        row->Measuring = true;
        row->MeasureStart = ImGui::GetCursorScreenPos().x;
    }
}

// Must directly follow the item, since it reads the rectangle of the last one submitted. For
// containers it runs after their frame is popped, so the whole group counts as one item of the
// enclosing row.
void ImGuiGui::AfterItem()
{
    if (Frame* row = CurrentRow())
        row->MaxX = std::max(row->MaxX, ImGui::GetItemRectMax().x);
}

// Bold adds 1 and italic adds 2, so bold italic text uses slot 3.
ImFont* ImGuiGui::FontFor(const RichTextSpan& span) const
{
    return m_Fonts[(span.Bold ? 1 : 0) + (span.Italic ? 2 : 0)];
}

// Returns the width of the widest line and sets `height` to the number of lines times the font
// size. Spans continue on the same line; only a newline starts a new one. At size 15, "a\nb" is 30
// high, and an empty text is still 15. DrawText walks the text in the same way, and the two must
// stay in step or text will not fit the space reserved for it.
float ImGuiGui::TextSize(const std::vector<RichTextSpan>& spans, float& height) const
{
    const float size = ImGui::GetFontSize();
    float x = 0.0f;
    float maxX = 0.0f;
    height = size;
    for (const RichTextSpan& span : spans) {
        ImFont* font = FontFor(span);
        const char* p = span.Text.data();
        const char* end = p + span.Text.size();
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* segEnd = nl != nullptr ? nl : end;
            if (segEnd > p)
                x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, p, segEnd).x;
            maxX = std::max(maxX, x);
            if (nl != nullptr) {
                x = 0.0f;
                height += size;
                p = nl + 1;
            } else {
                p = segEnd;
            }
        }
    }
    return maxX;
}

// Draws straight into the window's draw list, so it takes no layout space and the caller must have
// reserved it. A newline returns to x0, while a new span continues at the current x.
void ImGuiGui::DrawText(const std::vector<RichTextSpan>& spans, float x0, float y0) const
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float size = ImGui::GetFontSize();
    const ImU32 plain = ToImU32(m_Skin.Text);
    float x = x0;
    float y = y0;
    for (const RichTextSpan& span : spans) {
        ImFont* font = FontFor(span);
        const ImU32 color = span.HasColor ? ToImU32(span.Color) : plain;
        const char* p = span.Text.data();
        const char* end = p + span.Text.size();
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* segEnd = nl != nullptr ? nl : end;
            if (segEnd > p) {
                list->AddText(font, size, ImVec2(x, y), color, p, segEnd);
                x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, p, segEnd).x;
            }
            if (nl != nullptr) {
                x = x0;
                y += size;
                p = nl + 1;
            } else {
                p = segEnd;
            }
        }
    }
}

GuiRect ImGuiGui::Window(int id, const GuiRect& rect, std::string_view title, const WindowFunction& content)
{
    // Remembered for the next BeginFrame, which applies it to the whole frame; with several
    // windows the last one begun decides.
    m_LastWindowScale = m_Matrix;
    char name[32];
    // The window's identity is built from the id alone, so a title that changes does not create a
    // new window.
    std::snprintf(name, sizeof(name), "##Window%d", id);
    // Position and size are forced every frame, so the caller's rectangle is what counts. A drag
    // or growth lasts only if the caller passes the returned rectangle back in.
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Always);
    // A size of 0 would ask ImGui to fit that axis to the content, hence the minimum of 1.
    ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, rect.width), std::max(1.0f, rect.height)), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin(name, nullptr, flags);
    const std::size_t depth = m_Frames.size();
    m_Frames.push_back(Frame{FrameKind::Window});
    // Saved because a window's content may open another window; the outer one continues with its
    // own rectangle and counter afterwards. Restarting the counter at 0 keeps a window's item
    // identities independent of what other windows drew before it.
    const GuiRect saved = m_WindowRect;
    const int savedId = m_NextId;
    m_WindowRect = rect;
    m_NextId = 0;

    // The title, centred in the top band; content starts below it.
    const std::vector<RichTextSpan> spans = ParseRichText(title);
    float height = 0.0f;
    const float width = TextSize(spans, height);
    const ImVec2 pos = ImGui::GetWindowPos();
    // A title wider or taller than its band starts at the left or top edge instead of at a
    // negative offset.
    DrawText(spans, pos.x + std::max(0.0f, (rect.width - width) * 0.5f),
             pos.y + std::max(0.0f, (m_Skin.WindowTitleHeight - height) * 0.5f));
    ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), m_Skin.WindowTitleHeight));

    try {
        if (content)
            content(id);
    } catch (...) {
        // Ends the window and everything opened inside it, then restores the outer state, so an
        // exception from the content leaves the ImGui stack balanced for whoever catches it.
        CloseFramesTo(depth);
        m_WindowRect = saved;
        m_NextId = savedId;
        throw;
    }
    // Closes what the content left open but keeps the window itself, whose measurements are read
    // below and must be taken before End.
    CloseFramesTo(depth + 1);
    // Grow to the content.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Starts from m_WindowRect and not from `rect`, because DragWindow may have moved it while the
    // content ran.
    GuiRect result = m_WindowRect;
    // Distance from the window's left edge to the furthest item, plus padding. With the window at
    // 100, items reaching 392 and padding 8, this is 300, so a window given as 280 wide returns
    // 300. A window with room to spare is not shrunk.
    const float usedWidth = window->DC.CursorMaxPos.x - window->Pos.x + window->WindowPadding.x;
    const float usedHeight = window->DC.CursorMaxPos.y - window->Pos.y + window->WindowPadding.y;
    result.width = std::max(result.width, usedWidth);
    result.height = std::max(result.height, usedHeight);
    CloseFramesTo(depth);
    m_WindowRect = saved;
    m_NextId = savedId;
    return result;
}

void ImGuiGui::DragWindow(const GuiRect& area)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Clipped to the window: never hand ImGui a huge item.
    const float x = std::max(0.0f, area.x);
    const float y = std::max(0.0f, area.y);
    // An area from -10 with width 10000 in a window 300 wide becomes 0 to 300.
    const float width = std::min(area.x + area.width, window->Size.x) - x;
    const float height = std::min(area.y + area.height, window->Size.y) - y;
    // Written as a negated test so that NaN sizes are turned down as well as empty areas.
    if (!(width >= 1.0f && height >= 1.0f))
        return;
    // The button below moves the layout cursor and extends the measured content. These values are
    // saved and put back, so later items do not shift and the drag area does not make the window
    // grow.
    const ImVec2 cursor = ImGui::GetCursorPos();
    const ImVec2 maxPos = window->DC.CursorMaxPos;
    const ImVec2 prevLine = window->DC.CursorPosPrevLine;
    const ImVec2 prevSize = window->DC.PrevLineSize;
    const ImVec2 currSize = window->DC.CurrLineSize;
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::InvisibleButton("##drag", ImVec2(width, height));
    if (ImGui::IsItemActive()) {
        const ImVec2 delta = ImGui::GetIO().MouseDelta;
        // The move goes into the rectangle Window returns, so it shows when the caller passes that
        // back on the next frame.
        m_WindowRect.x += delta.x;
        m_WindowRect.y += delta.y;
    }
    ImGui::SetCursorPos(cursor);
    window->DC.CursorMaxPos = maxPos;
    window->DC.CursorPosPrevLine = prevLine;
    window->DC.PrevLineSize = prevSize;
    window->DC.CurrLineSize = currSize;
}

// Reserves the space with a dummy item and then draws the text over it, clipped to the item. With
// Height 40 and one line of 15, the text starts 12.5 below the top.
void ImGuiGui::Label(std::string_view text, const GuiOptions& options)
{
    PrepareItem();
    const std::vector<RichTextSpan> spans = ParseRichText(text);
    float height = 0.0f;
    const float width = TextSize(spans, height);
    // An empty text still takes 1 unit of width and one line of height.
    const ImVec2 size(options.Width > 0.0f ? options.Width : std::max(1.0f, width),
                      options.Height > 0.0f ? options.Height : height);
    ImGui::Dummy(size);
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->PushClipRect(min, max, true);
    DrawText(spans, min.x, min.y + std::max(0.0f, (size.y - height) * 0.5f));
    ImGui::GetWindowDrawList()->PopClipRect();
    AfterItem();
}

// Shared by the buttons and the grid. It leaves PrepareItem and AfterItem to the caller, because a
// grid places its buttons itself and counts as one item of a row.
bool ImGuiGui::ButtonItem(std::string_view text, const GuiOptions& options, ButtonLook look, bool repeat)
{
    const std::vector<RichTextSpan> spans = ParseRichText(text);
    float height = 0.0f;
    const float width = TextSize(spans, height);
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float padX = look == ButtonLook::Label ? 0.0f : padding.x;
    const ImVec2 size(options.Width > 0.0f ? options.Width : std::max(1.0f, width + 2.0f * padX),
                      options.Height > 0.0f ? options.Height : height + 2.0f * padding.y);
    // The identity is the call counter, so two buttons with the same text do not clash. The ImGui
    // button gets no visible text; the rich text is drawn over it afterwards.
    ImGui::PushID(m_NextId++);
    bool pressed = false;
    if (look == ButtonLook::Label) {
        pressed = ImGui::InvisibleButton("##b", size);
        if (ImGui::IsItemHovered())
            ImGui::GetWindowDrawList()->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                      ImGui::GetColorU32(ImGuiCol_ButtonHovered, 0.35f));
    } else {
        if (look == ButtonLook::Selected)
            ImGui::PushStyleColor(ImGuiCol_Button, ToImVec4(m_Skin.ButtonActive));
        pressed = ImGui::Button("##b", size);
        if (look == ButtonLook::Selected)
            ImGui::PopStyleColor();
    }
    // Read right after the button, because these queries refer to the last item submitted.
    const bool held = ImGui::IsItemActive();
    ImGui::PopID();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    // In a button 100 wide, a text of 40 starts 30 from the left. A text too long for the button
    // starts at the padding and is clipped on the right.
    const float textX = look == ButtonLook::Label ? min.x : min.x + std::max(padX, (size.x - width) * 0.5f);
    ImGui::GetWindowDrawList()->PushClipRect(min, max, true);
    DrawText(spans, textX, min.y + std::max(0.0f, (size.y - height) * 0.5f));
    ImGui::GetWindowDrawList()->PopClipRect();
    return repeat ? held : pressed;
}

bool ImGuiGui::Button(std::string_view text, const GuiOptions& options)
{
    PrepareItem();
    const bool pressed = ButtonItem(text, options, ButtonLook::Normal, false);
    AfterItem();
    return pressed;
}

bool ImGuiGui::LabelButton(std::string_view text, const GuiOptions& options)
{
    PrepareItem();
    const bool pressed = ButtonItem(text, options, ButtonLook::Label, false);
    AfterItem();
    return pressed;
}

bool ImGuiGui::RepeatButton(std::string_view text, const GuiOptions& options)
{
    PrepareItem();
    const bool held = ButtonItem(text, options, ButtonLook::Normal, true);
    AfterItem();
    return held;
}

bool ImGuiGui::Toggle(bool value, std::string_view text, const GuiOptions& options)
{
    PrepareItem();
    const std::vector<RichTextSpan> spans = ParseRichText(text);
    float height = 0.0f;
    const float width = TextSize(spans, height);
    const float box = ImGui::GetFontSize();
    const float gap = ImGui::GetStyle().ItemInnerSpacing.x;
    const ImVec2 size(options.Width > 0.0f ? options.Width : box + gap + width,
                      options.Height > 0.0f ? options.Height : std::max(box, height));
    ImGui::PushID(m_NextId++);
    const bool pressed = ImGui::InvisibleButton("##t", size);
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    // Flipped before the box is drawn, so the mark already shows the new state on the frame of the
    // click.
    if (pressed)
        value = !value;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(min, max, true);
    const float boxY = min.y + (size.y - box) * 0.5f;
    list->AddRectFilled(ImVec2(min.x, boxY), ImVec2(min.x + box, boxY + box),
                        ImGui::GetColorU32(hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg), 2.0f);
    if (value) {
        // The mark keeps a margin of a quarter of the box, at least 2: a box of 16 has a margin of
        // 4 and a mark of 8.
        const float inset = std::max(2.0f, box * 0.25f);
        list->AddRectFilled(ImVec2(min.x + inset, boxY + inset), ImVec2(min.x + box - inset, boxY + box - inset),
                            ImGui::GetColorU32(ImGuiCol_CheckMark), 1.0f);
    }
    DrawText(spans, min.x + box + gap, min.y + std::max(0.0f, (size.y - height) * 0.5f));
    list->PopClipRect();
    AfterItem();
    return value;
}

int ImGuiGui::Toolbar(int selected, std::span<const std::string> texts, const GuiOptions& options)
{
    // One row of buttons.
    return SelectionGrid(selected, texts, static_cast<int>(std::min<std::size_t>(texts.size(), INT_MAX)), options);
}

// Returns the clicked index, or `selected` unchanged, even if that is outside the list; then no
// button is shown pressed. An empty list draws nothing and takes no space.
int ImGuiGui::SelectionGrid(int selected, std::span<const std::string> texts, int xCount, const GuiOptions& options)
{
    if (texts.empty())
        return selected;
    PrepareItem();
    // At least one column, which keeps the divisions below away from zero.
    const std::size_t columns = static_cast<std::size_t>(std::max(1, xCount));
    const float avail = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const float total = options.Width > 0.0f ? std::min(options.Width, avail) : avail;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float count = static_cast<float>(columns);
    // The gaps between columns are taken off before the width is shared: 4 columns in 324 with a
    // spacing of 8 get (324 - 24) / 4 = 75 each.
    const GuiOptions each{std::max(1.0f, (total - spacing * (count - 1.0f)) / count), options.Height};
    int result = selected;
    // The group makes the whole grid one item, so it fits into a row and AfterItem reads its full
    // extent.
    ImGui::BeginGroup();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i % columns != 0)
            ImGui::SameLine();
        const ButtonLook look = static_cast<int>(i) == selected ? ButtonLook::Selected : ButtonLook::Normal;
        if (ButtonItem(texts[i], each, look, false))
            result = static_cast<int>(i);
    }
    ImGui::EndGroup();
    AfterItem();
    return result;
}

float ImGuiGui::HorizontalSlider(float value, float min, float max, const GuiOptions& options)
{
    PrepareItem();
    Frame* row = CurrentRow();
    float width = options.Width;
    if (width <= 0.0f) {
        // Fills the row up to the items after it (as wide as they were last frame).
        width = ImGui::GetContentRegionAvail().x;
        if (row != nullptr) {
            // With 300 available, trailing items of 60 and a spacing of 8, the slider gets 232.
            // The width comes from the previous frame, because the items after it have not been
            // submitted yet.
            const auto it = m_TrailingWidths.find(row->Key);
            if (it != m_TrailingWidths.end())
                width -= it->second + ImGui::GetStyle().ItemSpacing.x;
        }
    }
    ImGui::SetNextItemWidth(std::max(1.0f, width));
    ImGui::PushID(m_NextId++);
    // NaN and infinite values are replaced by `min` before ImGui sees them.
    float v = std::isfinite(value) ? value : min;
    ImGui::SliderFloat("##v", &v, min, max, "%.2f");
    ImGui::PopID();
    AfterItem();
    // Makes the next item in the row start the measurement that this slider uses on the next
    // frame. A slider with a fixed width does not need it.
    if (row != nullptr && options.Width <= 0.0f)
        row->MeasurePending = true;
    return v;
}

// Tells a scroll request by the caller from a position that was merely passed back. If the caller
// returns what it got last time, ImGui's own position wins, including mouse wheel movement since
// then; any other value is taken as a request. Each axis is decided separately.
Vector2 ImGuiGui::BeginScrollView(Vector2 scrollPosition, const GuiOptions& options, bool boxed)
{
    PrepareItem();
    const unsigned key = NextKey("scroll");
    ImGui::BeginChild(key, ImVec2(options.Width, options.Height), boxed, ImGuiWindowFlags_HorizontalScrollbar);
    // Pushed whatever BeginChild reports, since ImGui needs EndChild even for a child that is not
    // visible.
    m_Frames.push_back(Frame{FrameKind::ScrollView});
    // Positions handed out are never negative, so the -1 entry makes the caller's first position
    // count as a request, including 0.
    auto [it, added] = m_ScrollPositions.try_emplace(key, Vector2(-1.0f, -1.0f));
    Vector2 result(ImGui::GetScrollX(), ImGui::GetScrollY());
    // A position other than the one handed out last time is a request to scroll there.
    if (scrollPosition.x != it->second.x) {
        // NaN differs from every stored value and so gets here, where it becomes 0. With a maximum
        // of 400, a request for the largest float gives 400.
        result.x = std::clamp(std::isnan(scrollPosition.x) ? 0.0f : scrollPosition.x, 0.0f, ImGui::GetScrollMaxX());
        ImGui::SetScrollX(result.x);
    }
    if (scrollPosition.y != it->second.y) {
        result.y = std::clamp(std::isnan(scrollPosition.y) ? 0.0f : scrollPosition.y, 0.0f, ImGui::GetScrollMaxY());
        ImGui::SetScrollY(result.y);
    }
    (void)added;
    it->second = result;
    return result;
}

void ImGuiGui::EndScrollView()
{
    // A call that does not match the innermost open frame is ignored, because an unmatched
    // EndChild would trip ImGui's checks.
    if (m_Frames.empty() || m_Frames.back().Kind != FrameKind::ScrollView)
        return;
    m_Frames.pop_back();
    ImGui::EndChild();
    AfterItem();
}

void ImGuiGui::BeginVertical(bool boxed, const GuiOptions& options)
{
    (void)options;
    // Runs before the group and frame are opened, so that the column takes its own place in an
    // enclosing row.
    PrepareItem();
    ImGui::BeginGroup();
    Frame frame{FrameKind::Column};
    frame.Boxed = boxed;
    m_Frames.push_back(frame);
    if (boxed) {
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        ImGui::Dummy(ImVec2(0.0f, padding.y));
        // Needs no matching Unindent: EndGroup restores the indent that was in force when the
        // group began.
        ImGui::Indent(padding.x);
    }
}

void ImGuiGui::EndVertical()
{
    if (m_Frames.empty() || m_Frames.back().Kind != FrameKind::Column)
        return;
    const Frame frame = m_Frames.back();
    m_Frames.pop_back();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    // The lower padding goes in before the group ends, so it counts towards the height of the box.
    if (frame.Boxed)
        ImGui::Dummy(ImVec2(0.0f, padding.y));
    ImGui::EndGroup();
    if (frame.Boxed) {
        ImVec2 min = ImGui::GetItemRectMin();
        ImVec2 max = ImGui::GetItemRectMax();
        // The frame is already popped, so this asks about the enclosing one. A box on its own
        // stretches to the window's right content edge; one inside a row stays close to its
        // content, leaving room for the next items.
        if (CurrentRow() == nullptr)
            max.x = std::max(max.x, ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x);
        else
            max.x += padding.x;
        ImGui::GetWindowDrawList()->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), 3.0f);
    }
    AfterItem();
}

// The key links this row to the trailing width measured for it in the previous frame.
void ImGuiGui::BeginHorizontal(const GuiOptions& options)
{
    (void)options;
    PrepareItem();
    const unsigned key = NextKey("row");
    ImGui::BeginGroup();
    Frame frame{FrameKind::Row};
    frame.Key = key;
    // Starts at the row's left edge, in the same screen coordinates as the item rectangles it is
    // compared with.
    frame.MaxX = ImGui::GetCursorScreenPos().x;
    m_Frames.push_back(frame);
}

void ImGuiGui::EndHorizontal()
{
    if (m_Frames.empty() || m_Frames.back().Kind != FrameKind::Row)
        return;
    const Frame frame = m_Frames.back();
    m_Frames.pop_back();
    // If the items after a flexible space run from 332 to 392, 60 is stored. A row that measured
    // nothing drops its entry, so an old width is not applied when a flexible space or slider
    // returns later.
    if (frame.Measuring)
        m_TrailingWidths[frame.Key] = std::max(0.0f, frame.MaxX - frame.MeasureStart);
    else
        m_TrailingWidths.erase(frame.Key);
    ImGui::EndGroup();
    AfterItem();
}

void ImGuiGui::Space(float pixels)
{
    // Zero, negative and NaN sizes add no item, and so no item spacing either.
    if (!(pixels > 0.0f))
        return;
    PrepareItem();
    ImGui::Dummy(CurrentRow() != nullptr ? ImVec2(pixels, 1.0f) : ImVec2(1.0f, pixels));
    AfterItem();
}

// Sets only a flag that the next item acts on, so several calls in succession count as one.
// Outside a row it has no effect.
void ImGuiGui::FlexibleSpace()
{
    if (Frame* row = CurrentRow())
        row->FlexPending = true;
}

void ImGuiGui::SetClipboardText(std::string_view text)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_Context);
    // The copy supplies the terminating zero that ImGui needs and a string view need not have.
    // Text after an embedded zero is not passed on.
    ImGui::SetClipboardText(std::string(text).c_str());
    ImGui::SetCurrentContext(previous);
}

std::string ImGuiGui::GetClipboardText() const
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_Context);
    const char* text = ImGui::GetClipboardText();
    // Copied at once, because the buffer belongs to ImGui and may be reused by a later clipboard
    // call. A null result becomes an empty string.
    std::string result = text != nullptr ? text : "";
    ImGui::SetCurrentContext(previous);
    return result;
}

} // namespace Corvel
