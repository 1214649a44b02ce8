/*
 * Runs the player's SDL2 window and shows the engine's GUI in it through Dear ImGui and OpenGL.
 * Open starts video, window, context, GUI object and backends in that order, since each step needs
 * the one before, then hands NewFrame and Render to the GUI object as hooks. NewFrame takes in
 * events and the window size, the background hook draws the canvases, and Render draws the result,
 * writes the screenshot when it is due and swaps the buffers. The destructor undoes Open in
 * reverse, using the members to tell how far it got.
 */
#include "GuiWindow.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Apps/Player/CanvasView.h"
#include "Engine/Gui/ImGuiGui.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/DeviceInfo.h"
#include "Engine/Runtime/Display.h"

namespace {

// The few GL 1.1 entry points the player calls itself, fetched through SDL.
using GlViewport = void (*)(int, int, int, int);
using GlClearColor = void (*)(float, float, float, float);
using GlClear = void (*)(unsigned);
using GlPixelStorei = void (*)(unsigned, int);
using GlReadBuffer = void (*)(unsigned);
using GlReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
using GlGetString = const unsigned char* (*)(unsigned);
using GlGetIntegerv = void (*)(unsigned, int*);
// OpenGL's own values for the constants of these names, such as GL_VENDOR for kVendor; they are
// part of its interface and must not be changed.
constexpr unsigned kVendor = 0x1F00;
constexpr unsigned kRenderer = 0x1F01;
constexpr unsigned kVersion = 0x1F02;
constexpr unsigned kMaxTextureSize = 0x0D33;
constexpr unsigned kColorBufferBit = 0x00004000;
constexpr unsigned kPackAlignment = 0x0D05;
constexpr unsigned kBack = 0x0405;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;

// Looks the function up on each call, so the GL context must be current. The cast is unchecked: F
// has to match the signature of the named function.
template <class F>
F Gl(const char* name)
{
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

} // namespace

GuiWindow::GuiWindow() = default;

GuiWindow::~GuiWindow()
{
    if (m_Gui != nullptr) {
        // Uninstalled first, so the engine no longer holds a GUI that is being taken apart.
        Corvel::Gui::Internal::Install(nullptr);
        // The backends' shutdown calls work on the current ImGui context, so it has to be this
        // GUI's.
        ImGui::SetCurrentContext(m_Gui->GetContext());
        if (m_BackendsStarted) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
        }
        m_Gui.reset();
    }
    // Deleted only after the OpenGL backend has shut down, because that frees GL objects and needs
    // the context alive; the window goes after its context.
    if (m_Context != nullptr)
        SDL_GL_DeleteContext(m_Context);
    if (m_Window != nullptr)
        SDL_DestroyWindow(m_Window);
    if (m_VideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GuiWindow::Open(int width, int height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "qel-player: no window: %s\n", SDL_GetError());
        return false;
    }
    // Set at once, so that the destructor stops the video subsystem even when a later step of Open
    // fails.
    m_VideoStarted = true;
    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_Window = SDL_CreateWindow("qel-player", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (m_Window == nullptr) {
        std::fprintf(stderr, "qel-player: no window: %s\n", SDL_GetError());
        return false;
    }
    m_Context = SDL_GL_CreateContext(m_Window);
    if (m_Context == nullptr) {
        std::fprintf(stderr, "qel-player: no OpenGL 3 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    // With interval 0 the swap does not wait for the display's refresh, so it does not set the
    // pace of the frame loop.
    SDL_GL_SetSwapInterval(0);

    m_Gui = std::make_unique<Corvel::ImGuiGui>();
    ImGui::SetCurrentContext(m_Gui->GetContext());
    // GLSL 1.30 is the shader language of OpenGL 3.0, the version requested above; change the two
    // together.
    if (!ImGui_ImplSDL2_InitForOpenGL(m_Window, m_Context) || !ImGui_ImplOpenGL3_Init("#version 130")) {
        std::fprintf(stderr, "qel-player: the GUI cannot use this OpenGL context\n");
        return false;
    }
    m_BackendsStarted = true;
    DescribeDevice();
    // The hooks capture this, which stays valid because the window owns the GUI object and can be
    // neither copied nor moved.
    m_Gui->SetPlatformHooks([this] { NewFrame(); }, [this](ImDrawData* data) { Render(data); });
    m_Gui->SetBackgroundHook([this] {
        // Items are collected anew on each call, so no item outlives a scene change. ImGui's
        // background list lies beneath its windows.
        Player::DrawCanvasItems(Player::CollectCanvasItems(), *ImGui::GetBackgroundDrawList(), m_Gui->GetFrameScale());
    });
    Corvel::Screen::Internal::SetSize(width, height);
    // Installed last, once the hooks and the screen size are in place.
    Corvel::Gui::Internal::Install(m_Gui.get());
    return true;
}

void GuiWindow::DescribeDevice()
{
    // What the context and the display report, for the debugger's information pages.
    Corvel::GraphicsDeviceInfo device;
    const auto text = [](unsigned name) {
        const unsigned char* value = Gl<GlGetString>("glGetString")(name);
        // glGetString gives null on an error, and a std::string must not be built from null.
        return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    device.Name = text(kRenderer);
    device.Vendor = text(kVendor);
    device.Version = text(kVersion);
    device.Type = "OpenGLCore";
    device.ShaderLevel = 30;
    int maxTexture = 0;
    Gl<GlGetIntegerv>("glGetIntegerv")(kMaxTextureSize, &maxTexture);
    device.MaxTextureSize = maxTexture;
    Corvel::DeviceInfo::Internal::SetGraphicsDevice(std::move(device));
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(m_Window), &mode) == 0)
        Corvel::Display::Internal::SetRefreshRate(mode.refresh_rate);
    std::vector<Corvel::Resolution> resolutions;
    const int display = SDL_GetWindowDisplayIndex(m_Window);
    // SDL returns a negative count on failure; the loop then does not run and an empty list is
    // set.
    for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i)
        if (SDL_GetDisplayMode(display, i, &mode) == 0)
            resolutions.push_back({mode.w, mode.h, mode.refresh_rate});
    Corvel::Display::Internal::SetResolutions(std::move(resolutions));
}

void GuiWindow::SetScreenshot(std::string path, long long frame)
{
    // Set this before the wanted frame is drawn: Render compares for equality, so a frame already
    // passed is not captured and ScreenshotDone stays false.
    m_ScreenshotPath = std::move(path);
    m_ScreenshotFrame = frame;
}

void GuiWindow::NewFrame()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        // Closing the only window can send both events, so Quit may be called twice in one pass.
        // The loop still empties the queue.
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            Corvel::Application::Quit(0);
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    // This is the window's size, not the drawable's; CollectCanvasItems uses the height to flip y.
    Corvel::Screen::Internal::SetSize(w, h);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
}

void GuiWindow::Render(void* drawData)
{
    // Counted before the test below, so the first frame is number 1.
    ++m_Frames;
    int width = 0;
    int height = 0;
    // On a high-density display the drawable can have more pixels than the window, and the
    // viewport and screenshot need the real pixel count.
    SDL_GL_GetDrawableSize(m_Window, &width, &height);
    Gl<GlViewport>("glViewport")(0, 0, width, height);
    Gl<GlClearColor>("glClearColor")(0.0f, 0.0f, 0.0f, 1.0f);
    Gl<GlClear>("glClear")(kColorBufferBit);
    ImGui_ImplOpenGL3_RenderDrawData(static_cast<ImDrawData*>(drawData));
    // Has to sit between drawing and swapping, as the back buffer's content is undefined after a
    // swap. The frame number matches once, so a failed write is not tried again.
    if (!m_ScreenshotPath.empty() && !m_ScreenshotWritten && m_Frames == m_ScreenshotFrame) {
        m_ScreenshotWritten = WriteScreenshot(width, height);
        if (!m_ScreenshotWritten)
            std::fprintf(stderr, "qel-player: cannot write the screenshot '%s'\n", m_ScreenshotPath.c_str());
    }
    SDL_GL_SwapWindow(m_Window);
}

bool GuiWindow::WriteScreenshot(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // Four bytes per pixel: 800 by 600 gives a stride of 3200 and a buffer of 1,920,000 bytes.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> pixels(stride * static_cast<std::size_t>(height));
    Gl<GlReadBuffer>("glReadBuffer")(kBack);
    // Makes GL write rows without padding, as the stride assumes.
    Gl<GlPixelStorei>("glPixelStorei")(kPackAlignment, 1);
    Gl<GlReadPixels>("glReadPixels")(0, 0, width, height, kRgba, kUnsignedByte, pixels.data());
    // GL's rows run bottom up; PNG's top down.
    std::vector<unsigned char> row(stride);
    // Swaps rows from the outside in. With height 5, rows 0 and 4 and rows 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* top = pixels.data() + stride * static_cast<std::size_t>(y);
        unsigned char* bottom = pixels.data() + stride * static_cast<std::size_t>(height - 1 - y);
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
    return stbi_write_png(m_ScreenshotPath.c_str(), width, height, 4, pixels.data(), static_cast<int>(stride)) != 0;
}
