#pragma once
/// The annotation of a game window class: its layer, its template's location in the asset package and
/// whether it covers the whole screen. A window class carries it by one line in its .cpp, after the
/// class's registration:
///
///     CORVEL_TYPE(GameLogic::UILogin, "GameLogic.UILogin", QEL::UIWindow)
///     QEL_WINDOW_ATTRIBUTE(GameLogic::UILogin, QEL::UILayer::UI, true)        // full screen, "UILogin"
///     QEL_WINDOW_ATTRIBUTE(GameLogic::UITips, 3, "Tips/UITips")              // layer 3, a location

#include <string>

#include "Engine/Core/Type.h"
#include "GameFramework/UI/UILayer.h"

namespace QEL {

struct WindowAttribute
{
    /// A `UILayer` value.
    int WindowLayer = 0;
    /// The template's location; empty means the class's short name.
    std::string Location;
    /// A prepared full-screen window hides every window below it.
    bool FullScreen = false;

    explicit WindowAttribute(int windowLayer, std::string location = "", bool fullScreen = false)
        : WindowLayer(windowLayer), Location(std::move(location)), FullScreen(fullScreen)
    {
    }
    explicit WindowAttribute(UILayer windowLayer, bool fullScreen = false, std::string location = "")
        : WindowLayer(static_cast<int>(windowLayer)), Location(std::move(location)), FullScreen(fullScreen)
    {
    }

    /// Puts the annotation on a class (a later one replaces an earlier one).
    static void Register(const Corvel::Type* type, WindowAttribute attribute);
    /// The annotation of a class, or null when it carries none.
    [[nodiscard]] static const WindowAttribute* Of(const Corvel::Type* type);
};

} // namespace QEL

#define QEL_WINDOW_ATTRIBUTE(T, ...)                                                                  \
    static const bool CORVEL_UNIQUE(qel_window_attribute_) =                                          \
        (::QEL::WindowAttribute::Register(::Corvel::TypeOf<T>(), ::QEL::WindowAttribute(__VA_ARGS__)), true);
