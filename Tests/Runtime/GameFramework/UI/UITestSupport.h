#pragma once
// The window tests' world: a package of window and widget templates, set up by the resource module as
// the default package; a UI root with a root canvas; the root, resource and window modules and the
// facade; and a recorder of the shown and hidden events.

#include <gtest/gtest.h>

#include <filesystem>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Packages/PackageSystem.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/Storage.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "GameFramework/GameEvent/GameEvent.h"
#include "GameFramework/GameEvent/QELEventDefine.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/UI/UIModule.h"
#include "GameSettings/SettingsUtils.h"
#include "GameFramework/UI/UIWidget.h"
#include "GameModule.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/PackageFixture.h"

namespace UITest {

/// The package "UIPackage":
///   Window      root canvas + input receiver; nested canvases "Top/Nested1" and "Inactive" (inactive);
///               "Slot" (a rectangle with a canvas of order 203) and "Plain" (a rectangle, no canvas)
///   Shown       as Window, its root authored on render layer 5
///   FullScreen  as Window, in a bundle of its own (so that its first load takes frames)
///   NoCanvas    a rectangle without a canvas
///   Item        a widget template: root canvas of order -203, child canvas "Inner" of order 7
///   ItemWidget  a widget template found by the class's short name (no canvas)
struct UIPackage
{
    static constexpr const char* Name = "UIPackage";
    static const CorvelTest::BuiltPackage& Get();
};

/// A rectangle that stretches over its parent.
inline const char* kStretch = R"({"class": "Corvel.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})";

inline std::string WindowTemplate(const std::string& name, int layer)
{
    const std::string rect = kStretch;
    return R"({"name": ")" + name + R"(", "layer": )" + std::to_string(layer) + R"(, "components": [)" + rect +
           R"(, {"class": "Corvel.Canvas", "fields": {"sortingOrder": 42}}, {"class": "Corvel.GraphicRaycaster"}],
  "children": [
    {"name": "Top", "components": [)" + rect + R"(], "children": [
      {"name": "Nested1", "components": [)" + rect + R"(, {"class": "Corvel.Canvas", "fields": {"overrideSorting": true}}]}]},
    {"name": "Inactive", "active": false, "components": [)" + rect + R"(, {"class": "Corvel.Canvas"}]},
    {"name": "Slot", "components": [)" + rect + R"(, {"class": "Corvel.Canvas", "fields": {"sortingOrder": 203}}]},
    {"name": "Plain", "components": [)" + rect + R"(]}
  ]})";
}

inline const CorvelTest::BuiltPackage& UIPackage::Get()
{
    static const CorvelTest::BuiltPackage package = [] {
        const std::string rect = kStretch;
        return CorvelTest::BuildPackage(
            {
                {"Window.template.json", WindowTemplate("Window", 0)},
                {"Shown.template.json", WindowTemplate("Shown", QEL::UIWindow::WINDOW_SHOW_LAYER)},
                {"FullScreen.template.json", WindowTemplate("FullScreen", 0)},
                {"NoCanvas.template.json", R"({"name": "NoCanvas", "components": [)" + rect + "]}"},
                {"Item.template.json", R"({"name": "Item", "components": [)" + rect +
                                           R"(, {"class": "Corvel.Canvas", "fields": {"sortingOrder": -203}}],
                   "children": [{"name": "Inner", "components": [)" + rect +
                                           R"(, {"class": "Corvel.Canvas", "fields": {"sortingOrder": 7}}]}]})"},
                {"ItemWidget.template.json", R"({"name": "ItemWidget", "components": [)" + rect + "]}"},
            },
            R"({"packageName": "UIPackage", "packageVersion": "1.0.0", "bundles": [
                 {"name": "windows", "buildin": true, "assets": [
                   {"file": "Window.template.json", "address": "Window"},
                   {"file": "Shown.template.json", "address": "Shown"},
                   {"file": "NoCanvas.template.json", "address": "NoCanvas"}]},
                 {"name": "fullscreen", "buildin": true, "assets": [
                   {"file": "FullScreen.template.json", "address": "FullScreen"}]},
                 {"name": "widgets", "buildin": true, "assets": [
                   {"file": "Item.template.json", "address": "Item"},
                   {"file": "ItemWidget.template.json", "address": "ItemWidget"}]}]})");
    }();
    return package;
}

/// One shown (-1) or hidden (-2) event and the class it carried.
struct UIEvent
{
    int Id;
    std::string Window;
    friend bool operator==(const UIEvent&, const UIEvent&) = default;
    friend void PrintTo(const UIEvent& e, std::ostream* os) { *os << "(" << e.Id << ", " << e.Window << ")"; }
};

class UIFixture : public CorvelTest::PackageFixture
{
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        QELTest::ResetFramework();
        Corvel::Screen::Internal::SetSize(1080, 1920);
        // The package's built-in files where the resource module's package looks for them, its key in the
        // settings asset.
        QEL::SettingsUtils::Internal::Reset();
        const auto& built = UIPackage::Get();
        CorvelTest::InstallBuildinPackage(UIPackage::Name, built.BuildinDir);
        QEL::SettingsUtils::GlobalSettings().SetPackagePublicKey(Corvel::PackageSignature::ToText(built.PublicKey));

        Corvel::GameObject* top = Corvel::GameObject::Create("UI");
        Corvel::GameObject* root = Corvel::GameObject::Create("UIRoot", top->transform());
        root->AddComponent<Corvel::RectTransform>();
        root->AddComponent<Corvel::Canvas>();
        m_Root = root->transform();
        Corvel::GameObject* framework = Corvel::GameObject::Create("Framework");
        framework->AddComponent<QEL::RootModule>();
        m_Resource = framework->AddComponent<QEL::ResourceModule>();
        m_Resource->packageName = UIPackage::Name;
        m_Module = framework->AddComponent<QEL::UIModule>();
        m_Module->SetUIRoot(m_Root);
        framework->AddComponent<::GameModule>();
        Corvel::Application::RunFrames(1);
        ASSERT_EQ(::GameModule::UI(), m_Module);
        auto init = m_Resource->InitPackage();
        ASSERT_TRUE(RunUntilDone(*init));
        ASSERT_EQ(init->Status(), Corvel::OperationStatus::Succeed) << init->Error();

        for (int id : {QEL::QELEventDefine::OnUIShow, QEL::QELEventDefine::OnUIHide}) {
            m_Listeners.emplace_back(id, Listener(this, static_cast<std::uint64_t>(-id), [this, id](const Corvel::Type* type) {
                                         m_Events.push_back({id, type->FullName()});
                                     }));
            QEL::GameEvent::AddEventListener(id, m_Listeners.back().second);
        }
    }
    void TearDown() override
    {
        for (const auto& [id, listener] : m_Listeners)
            QEL::GameEvent::RemoveEventListener(id, listener);
        QELTest::ResetFramework();
        QEL::SettingsUtils::Internal::Reset();
        Corvel::PackageSystem::Destroy();
        PackageFixture::TearDown();
    }

    [[nodiscard]] QEL::UIModule& UI() const { return *m_Module; }
    /// The events since the last call.
    std::vector<UIEvent> TakeEvents() { return std::exchange(m_Events, {}); }
    /// Runs frames until the operation is done.
    static void Finish(const Corvel::AsyncOperationBase& op) { ASSERT_TRUE(RunUntilDone(op)); }
    [[nodiscard]] static int Outstanding()
    {
        auto package = Corvel::PackageSystem::GetPackage(UIPackage::Name);
        return package ? package->GetOutstandingReferenceCount() : -1;
    }
    /// Names of the stack, bottom first.
    [[nodiscard]] std::vector<std::string> StackNames() const
    {
        std::vector<std::string> names;
        for (const auto& window : m_Module->GetStack())
            names.push_back(window->GetWindowName());
        return names;
    }

    using Listener = QEL::Action<const Corvel::Type*>;
    std::vector<std::pair<int, Listener>> m_Listeners;
    QEL::UIModule* m_Module = nullptr;
    QEL::ResourceModule* m_Resource = nullptr;
    Corvel::Transform* m_Root = nullptr;
    std::vector<UIEvent> m_Events;
};

} // namespace UITest
