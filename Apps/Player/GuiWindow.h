#pragma once
// The player's window (--window): SDL2 with an OpenGL 3 context, showing the scene's UI canvases (see
// CanvasView.h) under the engine's GUI pass through Dear ImGui's SDL2 and OpenGL 3 backends; optionally
// writes a PNG of one frame (--screenshot).

#include <memory>
#include <string>

namespace Corvel {
class ImGuiGui;
}

struct SDL_Window;

class GuiWindow
{
public:
    GuiWindow();
    ~GuiWindow();
    GuiWindow(const GuiWindow&) = delete;
    GuiWindow& operator=(const GuiWindow&) = delete;

    /// Opens the window and installs its GUI; false (with a message on stderr) when there is no display.
    bool Open(int width, int height);
    /// Writes the frame drawn at `frame` (1 = the first) to `path` as PNG.
    void SetScreenshot(std::string path, long long frame);
    /// False when a screenshot was asked for and not written.
    [[nodiscard]] bool ScreenshotDone() const noexcept { return m_ScreenshotPath.empty() || m_ScreenshotWritten; }

private:
    void NewFrame();
    /// Tells the engine what the graphics context and the display report.
    void DescribeDevice();
    void Render(void* drawData);
    bool WriteScreenshot(int width, int height);

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    std::unique_ptr<Corvel::ImGuiGui> m_Gui;
    bool m_VideoStarted = false;
    bool m_BackendsStarted = false;
    long long m_Frames = 0;
    std::string m_ScreenshotPath;
    long long m_ScreenshotFrame = 0;
    bool m_ScreenshotWritten = false;
};
