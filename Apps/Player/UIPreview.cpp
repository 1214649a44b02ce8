// A stand-in painter for the window: the player has no renderer for the UI toolkit, so this component
// instantiates a UI template under its own object and paints the template's images as flat rectangles
// and its texts as plain text behind the GUI pass. For looking at screens in the window (and its
// screenshots) only.

#include <imgui.h>

#include <cfloat>
#include <string>

#include "Engine/Console/Console.h"
#include "Engine/Gui/Gui.h"
#include "Engine/Gui/ImGuiGui.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

namespace Corvel::Demo {

class UIPreview final : public Component
{
    CORVEL_REFLECT(UIPreview)

protected:
    void OnBegin() override
    {
        const Ref<GameObject> prototype = Resources::LoadTemplate(m_Template);
        if (prototype.Get() == nullptr) {
            Console::LogWarning("UIPreview: no template '" + m_Template + "'");
            return;
        }
        Instantiate(prototype.Get(), transform());
    }

    void OnDrawOverlay() override
    {
        auto* gui = dynamic_cast<ImGuiGui*>(Gui::GetCurrent());
        if (gui == nullptr)
            return;
        Paint(*gameObject(), *ImGui::GetBackgroundDrawList(), gui->GetFrameScale());
    }

private:
    static ImU32 ColorOf(const Graphic& graphic)
    {
        const Color c = graphic.GetColor();
        return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
    }

    void Paint(GameObject& object, ImDrawList& list, float scale) const
    {
        if (!object.activeInHierarchy())
            return;
        if (auto* rect = object.GetComponent<RectTransform>()) {
            const auto corners = rect->GetWorldCorners();
            // World corners are pixels from the bottom left; the draw list counts GUI units from the top.
            const float height = static_cast<float>(Screen::GetHeight());
            const ImVec2 min(corners[0].x / scale, (height - corners[2].y) / scale);
            const ImVec2 max(corners[2].x / scale, (height - corners[0].y) / scale);
            if (const auto* image = object.GetComponent<Image>(); image != nullptr && image->GetEnabled())
                list.AddRectFilled(min, max, ColorOf(*image));
            if (const auto* text = object.GetComponent<Text>(); text != nullptr && text->GetEnabled() &&
                                                               !text->GetText().empty()) {
                const float size = static_cast<float>(text->GetFontSize()) / scale;
                const std::string& content = text->GetText();
                const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, content.c_str());
                const ImVec2 at((min.x + max.x - extent.x) * 0.5f, (min.y + max.y - extent.y) * 0.5f);
                list.AddText(ImGui::GetFont(), size, at, ColorOf(*text), content.c_str());
            }
        }
        Transform* t = object.transform();
        for (int i = 0; i < t->childCount(); ++i)
            Paint(*t->GetChild(i)->gameObject(), list, scale);
    }

    std::string m_Template = "Load/UILoad";
};

} // namespace Corvel::Demo

CORVEL_TYPE_FIELDS(Corvel::Demo::UIPreview, "Corvel.Demo.UIPreview", Corvel::Component)
{
    fields.Add("m_Template", &Corvel::Demo::UIPreview::m_Template);
}
