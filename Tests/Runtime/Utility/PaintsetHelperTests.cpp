/*
 * Carries property values from one renderer to another through the static paintset helper.
 * CopyPaintset loads A's block into the shared one, the test reads and extends it there, and Done
 * hands the result to B. The shared block is not owned by the fixture, so TearDown clears it
 * before the engine fixture closes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Shader.h"
#include "Engine/Scene/GameObject.h"
#include "Tests/Support/EngineFixture.h"
#include "Utility/PaintsetHelper.h"

using QEL::PaintsetHelper;

namespace {

class PaintsetHelperTests : public CorvelTest::EngineFixture
{
protected:
    void TearDown() override
    {
        PaintsetHelper::Clear();
        EngineFixture::TearDown();
    }
};

TEST_F(PaintsetHelperTests, CopySetDoneMovesValuesBetweenRenderers)
{
    auto* a = Corvel::GameObject::Create("A")->AddComponent<Corvel::Renderer>();
    auto* b = Corvel::GameObject::Create("B")->AddComponent<Corvel::Renderer>();
    Corvel::MaterialPropertyBlock block;
    block.SetFloat("_Alpha", 0.5f);
    a->SetPropertyBlock(&block);

    // Copying replaces what the shared block held; names and ids reach the same value.
    PaintsetHelper::SetInt("_Stale", 3);
    PaintsetHelper::CopyPaintset(a);
    EXPECT_FALSE(PaintsetHelper::GetPaintset().HasProperty("_Stale"));
    EXPECT_EQ(PaintsetHelper::GetFloat(Corvel::Shader::PropertyToID("_Alpha")), 0.5f);
    const std::vector<float> weights{1, 2, 3};
    PaintsetHelper::SetFloatArray("_Weights", weights);
    // Starts with one stale element, so the comparison also shows that reading replaces the
    // vector's contents instead of appending: {9} becomes {1, 2, 3}.
    std::vector<float> read{9};
    PaintsetHelper::GetFloatArray("_Weights", read);
    EXPECT_EQ(read, weights);
    PaintsetHelper::Done(b);

    Corvel::MaterialPropertyBlock onB;
    b->GetPropertyBlock(onB);
    EXPECT_EQ(onB.GetFloat("_Alpha"), 0.5f);
    EXPECT_EQ(onB.GetFloatArray("_Weights"), weights);
    EXPECT_THROW(PaintsetHelper::CopyPaintset(nullptr), Corvel::ArgumentNullException);
}

} // namespace
