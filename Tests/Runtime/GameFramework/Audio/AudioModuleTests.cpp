/*
 * Checks that the GameModule facade hands out the audio module added to the scene, and that the
 * type registry finds that module by its dotted name.
 */
#include <gtest/gtest.h>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameModule.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {
namespace {

using AudioFacadeTests = FrameworkFixture;

TEST_F(AudioFacadeTests, FacadeReferenceIsTheRegisteredModule)
{
    auto* audio = Corvel::GameObject::Create("Framework")->AddComponent<QEL::AudioModule>();
    Corvel::GameObject::Create("Host")->AddComponent<::GameModule>();
    // Both components get one frame before the facade is asked.
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(::GameModule::Audio(), audio);
    EXPECT_EQ(Corvel::Type::Find("QEL.AudioModule"), Corvel::TypeOf<QEL::AudioModule>());
}

} // namespace
} // namespace QELTest
