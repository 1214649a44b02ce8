/*
 * Creates an object with the stretch component for a given screen size and design aspect, runs one
 * frame and checks the local scale. A usable ratio replaces x and y by the same factor and sets z
 * to 1; otherwise the scale set beforehand stays.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Extension/UI/ImageBackGroundStretch.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using QEL::ImageBackGroundStretch;

namespace {
class ImageBackGroundStretchTests : public CorvelTest::EngineFixture
{
};
} // namespace

TEST_F(ImageBackGroundStretchTests, ScalesByTheRatioOfDesignAndScreenAspect)
{
    const Vector3 preset(2, 3, 4); // left alone when nothing changes
    struct Case
    {
        const char* Name;
        int Width, Height;
        float Standard; // NaN: the default
        Vector3 Scale;
    };
    // The factor is the larger aspect divided by the smaller, so it is never below 1. The default
    // design is 0.5625, and 1080 / 2400 is 0.45: 0.5625 / 0.45 = 1.25. With a design of 0.3 the
    // screen is the wider one: 0.45 / 0.3 = 1.5.
    const Case cases[] = {
        {"taller screen, default design", 1080, 2400, NAN, {1.25f, 1.25f, 1}},
        {"same aspect", 1080, 1920, NAN, preset},
        {"wider screen", 1920, 1080, NAN, {1920.0f / 1080.0f / 0.5625f, 1920.0f / 1080.0f / 0.5625f, 1}},
        {"narrower design", 1080, 2400, 0.3f, {1.5f, 1.5f, 1}},
        {"no screen height", 1080, 0, NAN, preset},
        {"no screen width", 0, 1920, NAN, preset},
        {"no size at all", 0, 0, NAN, preset},
        {"zero design", 1080, 2400, 0.0f, preset},
        {"negative design", 1080, 2400, -0.5f, preset},
        {"infinite design", 1080, 2400, INFINITY, preset},
    };
    for (const Case& c : cases) {
        Screen::Internal::SetSize(c.Width, c.Height);
        GameObject* go = GameObject::Create(c.Name);
        go->transform()->SetLocalScale(preset);
        auto* stretch = go->AddComponent<ImageBackGroundStretch>();
        if (!std::isnan(c.Standard))
            stretch->SetStandardAspectValue(c.Standard);
        Application::RunFrames(1);
        const Vector3 s = go->transform()->GetLocalScale();
        EXPECT_NEAR(s.x, c.Scale.x, 1e-5f) << c.Name;
        EXPECT_NEAR(s.y, c.Scale.y, 1e-5f) << c.Name;
        EXPECT_EQ(s.z, c.Scale.z) << c.Name;
        DestroyImmediate(go);
    }
}
