/*
 * Checks how a TShader finds its shader, by engine name or out of a resource package, and what it
 * does to a renderer's material. The first two tests need no resource module; the last starts one
 * over the test package and follows the asset handle from load through move to release. A factory
 * registered for text assets turns a package entry into a shader there, so no real shader file is
 * needed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Packages/PackageAssets.h"
#include "Engine/Packages/PackageSystem.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ShaderAsset.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Log/GameFrameworkLog.h"
#include "GameFramework/Log/QELLogHelper.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Shader/TShader.h"
#include "GameModule.h"
#include "Tests/Runtime/GameFramework/Resource/ResourceTestSupport.h"

using namespace QEL;

namespace {

// Builds a shader whose single pass draws nothing, since these tests look at names, keywords and
// lifetime but not at pixels.
std::shared_ptr<Corvel::Shader> OnePass(const std::string& name)
{
    return std::make_shared<Corvel::Shader>(
        name, std::vector<Corvel::ShaderPass>{{"Copy", [](const Corvel::Texture&, Corvel::RenderTexture&, const Corvel::Material&) {}}});
}

class TShaderTests : public QELTest::ResourceManagerFixture
{
protected:
    void TearDown() override
    {
        // The factory set by the package test captures a local variable of that test by reference,
        // so it must be gone before another test loads a text asset.
        Corvel::RegisterAssetFactory("TextAsset", nullptr);
        GameFrameworkLog::SetLogHelper(nullptr);
        ResourceManagerFixture::TearDown();
    }

    /// The facade and the resource module over the initialised test package.
    void StartResources()
    {
        Corvel::GameObject::Create("Facade")->AddComponent<GameModule>();
        auto* go = Corvel::GameObject::Create("Framework");
        go->AddComponent<RootModule>();
        go->AddComponent<ResourceModule>()->packageName = CorvelTest::TestPackage::Name;
        Corvel::Application::RunFrames(1);
        // A failed ASSERT leaves just this function, not the test that called it, so a caller has
        // to check what it goes on to use.
        ASSERT_NE(::GameModule::Resource(), nullptr);
        ASSERT_TRUE(RunUntilDone(*::GameModule::Resource()->InitPackage()));
    }
};

TEST_F(TShaderTests, UnknownPathLogsOnceAndStaysNull)
{
    GameFrameworkLog::SetLogHelper(std::make_shared<QELLogHelper>());
    TShader missing("Shaders/Missing");
    EXPECT_EQ(missing.Shader(), nullptr);
    EXPECT_EQ(missing.Shader(), nullptr);
    const auto errors = Errors();
    // Two lookups gave one entry: the second returns null without reporting the path again.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("invalid shader path: Shaders/Missing"), std::string::npos) << errors[0];

    // Engine shaders resolve without a resource module.
    TShader blur("UI/UIGaussianBlurLayer");
    EXPECT_EQ(blur.Shader(), Corvel::Shader::Find("UI/UIGaussianBlurLayer"));
}

TEST_F(TShaderTests, ApplyAndClearSwitchKeywordsOnTheRenderersOwnMaterial)
{
    TShader outline("UI/UIGaussianBlurLayer", std::vector<std::string>{"ON_A", "ON_B"}, std::vector<std::string>{"OFF"});
    auto* renderer = Corvel::GameObject::Create("Hero")->AddComponent<Corvel::Renderer>();
    outline.ApplyRender(renderer); // no shared material: nothing
    EXPECT_EQ(renderer->GetSharedMaterial(), nullptr);

    auto shared = std::make_shared<Corvel::Material>(OnePass("Standard"));
    shared->EnableKeyword("OFF");
    renderer->SetSharedMaterial(shared);
    outline.ApplyRender(renderer);
    // Applying gave the renderer a material of its own. The shared one keeps its shader and
    // keywords, so other renderers using it would look the same as before.
    const auto own = renderer->GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->GetShader(), outline.Shader());
    EXPECT_EQ(own->GetShaderKeywords(), (std::vector<std::string>{"ON_A", "ON_B"}));
    EXPECT_EQ(shared->GetShaderKeywords(), std::vector<std::string>{"OFF"});

    outline.ClearRender(renderer);
    // Clearing is the reverse switch: both "on" keywords go and "OFF" comes back. The shader
    // stays, so the material does not return to the one it had before ApplyRender.
    EXPECT_EQ(own->GetShaderKeywords(), std::vector<std::string>{"OFF"});
    EXPECT_EQ(own->GetShader(), outline.Shader());
}

TEST_F(TShaderTests, PackageShaderStaysLoadedWhileInUse)
{
    // The test package's "Title" becomes a shader asset.
    std::shared_ptr<Corvel::ShaderAsset> made;
    Corvel::RegisterAssetFactory("TextAsset", [&](const std::string& name, const std::string&, std::vector<std::uint8_t>) {
        // The extra reference keeps the C++ object alive after the package unloads it, which is
        // what allows IsDestroyed to be asked at the end.
        made = std::make_shared<Corvel::ShaderAsset>(name, "TextAsset", OnePass("Game/" + name));
        return made;
    });
    StartResources();
    auto package = Corvel::PackageSystem::GetPackage(CorvelTest::TestPackage::Name);
    ASSERT_NE(package, nullptr);
    {
        TShader title("Title");
        ASSERT_NE(title.Shader(), nullptr);
        EXPECT_EQ(title.Shader()->GetName(), "Game/Title");
        // An unload of unused assets leaves the shader in use alone.
        package->UnloadUnusedAssets();
        EXPECT_FALSE(made->IsDestroyed());
        EXPECT_NE(made->GetShader(), nullptr);
        // One handle is held, although Shader() was called more than once.
        EXPECT_EQ(Outstanding(), 1);

        // A moved TShader hands the handle on.
        TShader moved(std::move(title));
        // Still one: the move neither took a second handle nor gave up the first.
        EXPECT_EQ(Outstanding(), 1);
    }
    // Both objects are gone by now, and the count is 0, so the moved-from one released nothing of
    // its own.
    EXPECT_EQ(Outstanding(), 0);
    package->UnloadUnusedAssets();
    // The same unload that spared the shader above now destroys it, so the handle was what kept
    // it.
    EXPECT_TRUE(made->IsDestroyed());
}

} // namespace
