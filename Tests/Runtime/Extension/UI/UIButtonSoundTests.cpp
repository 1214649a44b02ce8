/*
 * Presses and releases a UIButtonSuper and checks which clips the audio module's sound voices
 * picked up. MakeButton builds a button with given sound cells under its own canvas, EventSystem
 * sends the pointer events, and Played reads the clip addresses back from the voices. A test has
 * to start the module into m_Audio before calling Played.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Extension/UI/UIButtonSuper.h"
#include "GameFramework/Audio/AudioCategory.h"
#include "GameModule.h"
#include "Tests/Runtime/GameFramework/Audio/AudioTestSupport.h"

using namespace Corvel;

namespace {

class UIButtonSoundTests : public QELTest::AudioModuleFixture
{
protected:
    /// The clips the sound category's voices took, sorted.
    std::vector<std::string> Played() const
    {
        std::vector<std::string> out;
        for (const auto& agent : m_Audio->GetAudioCategory(QEL::AudioType::Sound)->AudioAgents)
            if (agent->assetHandle())
                out.push_back(agent->assetHandle()->GetAssetInfo().Address);
        // Sorting frees the expected lists from voice order: Low starts before High below, yet
        // High is listed first.
        std::sort(out.begin(), out.end());
        return out;
    }

    UIButtonSuper* MakeButton(std::vector<ButtonSoundCell> cells)
    {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("btnS-Sound", canvas->transform());
        go->AddComponent<RectTransform>();
        go->AddComponent<Image>();
        auto* button = go->AddComponent<UIButtonSuper>();
        button->m_ButtonUISounds = std::move(cells);
        return button;
    }

    QEL::AudioModule* m_Audio = nullptr;
};

TEST_F(UIButtonSoundTests, PhasesPlayTheirCellsInTheSoundCategory)
{
    // Four voices leave room for Low and High to be held at the same time.
    m_Audio = StartModule(4);
    GameObject::Create("Facade")->AddComponent<::GameModule>();
    Application::RunFrames(1);
    // Played looks at m_Audio, so the facade has to hand out that same module.
    ASSERT_EQ(::GameModule::Audio(), m_Audio);

    // The default cell is a click sound, which no phase plays.
    UIButtonSuper* plain = MakeButton({ButtonSoundCell()});
    EventSystem::Tap(plain->gameObject());
    EXPECT_EQ(Played(), std::vector<std::string>{});
    // MakeButton creates a canvas per button, so the parent is destroyed to take both away.
    DestroyImmediate(plain->gameObject()->transform()->GetParent()->gameObject());

    // Down and up cells play at press and release; the first cell of a type counts.
    UIButtonSuper* button = MakeButton({{ButtonSoundType::Down, "Low"}, {ButtonSoundType::Up, "High"},
                                        {ButtonSoundType::Down, "Blip"}});
    // Two cells share the Down type; the lookup returns Low, the earlier one, and gives null for a
    // type without a cell.
    EXPECT_EQ(button->GetButtonSound(ButtonSoundType::Down)->ButtonUISoundName, "Low");
    EXPECT_EQ(button->GetButtonSound(ButtonSoundType::Exit), nullptr);
    EventSystem::PointerDown(button->gameObject(), 0);
    EXPECT_EQ(Played(), std::vector<std::string>{"Low"});
    EventSystem::PointerUp(button->gameObject(), 0);
    // Low still holds its voice at release, so High joins it rather than replacing it.
    EXPECT_EQ(Played(), (std::vector<std::string>{"High", "Low"}));
}

} // namespace
