/*
 * Keeps one installed GUI and makes it current only from the end of BeginFrame until EndPass, so
 * callers of GetCurrent get null at other times.
 */
#include "Engine/Gui/Gui.h"

namespace Corvel {
namespace {

Gui* g_Installed = nullptr;
Gui* g_Current = nullptr;

} // namespace

Gui* Gui::GetCurrent() noexcept
{
    return g_Current;
}

void Gui::Internal::Install(Gui* gui) noexcept
{
    g_Installed = gui;
    g_Current = nullptr;
}

Gui* Gui::Internal::GetInstalled() noexcept
{
    return g_Installed;
}

void Gui::Internal::BeginPass()
{
    if (g_Installed == nullptr)
        return;
    g_Installed->BeginFrame();
    g_Current = g_Installed;
}

void Gui::Internal::EndPass()
{
    if (g_Current == nullptr)
        return;
    Gui* gui = g_Current;
    // Cleared before EndFrame runs, so code called from there already sees no current GUI.
    g_Current = nullptr;
    gui->EndFrame();
}

} // namespace Corvel
