/*
 * Checks the render layer through its public calls: values go into property blocks, materials and
 * textures and are read back through getters, and blits run shader passes written as plain C++
 * callables. Materials, blits and shader lookups depend on one process-wide shader registry, while
 * temporary render textures come from one process-wide pool. The pool tests compare live and
 * pooled counts with absolute numbers, so they need the pool to be empty when they start. Two
 * tests call the engine reset midway to show which of this shared state it drops and which it
 * keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Render/ComputeBuffer.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MaterialPropertyBlock.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture2D.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

class RenderTest : public EngineFixture
{
};

// Scales only the first two diagonal elements; the third stays 1 from the identity. The lone
// off-diagonal 7 makes the matrix differ from its transpose, so storage that swapped rows and
// columns would not compare equal on the way back.
Matrix4x4 Scale(float s)
{
    Matrix4x4 m = Matrix4x4::Identity();
    m.Set(0, 0, s);
    m.Set(1, 1, s);
    m.Set(2, 3, 7.0f);
    return m;
}

TEST_F(RenderTest, PropertyBlockTypedValuesByNameAndId)
{
    MaterialPropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    // Ids are interned: the same name gives the same id again, another name gives a different one,
    // and this id is not 0.
    const int colorId = Shader::PropertyToID("_Color");
    EXPECT_EQ(colorId, Shader::PropertyToID("_Color"));
    EXPECT_NE(colorId, Shader::PropertyToID("_MainTex"));
    EXPECT_NE(colorId, 0);

    auto texture = std::make_shared<Texture2D>(2, 2);
    auto buffer = std::make_shared<ComputeBuffer>(4, 16);
    // The arrays stay in locals so the getters can be compared with exactly what was passed in.
    // Their elements differ, so a wrong order or a repeated element would show.
    const std::vector<float> floats{1.0f, 2.5f};
    const std::vector<Vector4> vectors{{1, 2, 3, 4}, {5, 6, 7, 8}};
    const std::vector<Matrix4x4> matrices{Scale(2.0f), Scale(3.0f)};
    // Setters are called partly by name and partly by id, and below most values are read back the
    // other way or by name, which works only if both forms lead to one entry.
    block.SetFloat("_Spread", 0.75f);
    block.SetInt(Shader::PropertyToID("_Count"), 3);
    block.SetColor(colorId, Color(0.1f, 0.2f, 0.3f, 0.4f));
    block.SetVector("_Offset", Vector4(1, -2, 3, -4));
    block.SetMatrix("_Transform", Scale(2.0f));
    block.SetTexture("_MainTex", texture);
    block.SetBuffer("_Items", buffer);
    block.SetFloatArray("_Weights", floats);
    block.SetVectorArray("_Points", vectors);
    block.SetMatrixArray("_Bones", matrices);

    // Name and id reach the same value.
    EXPECT_EQ(block.GetFloat(Shader::PropertyToID("_Spread")), 0.75f);
    EXPECT_EQ(block.GetInt("_Count"), 3);
    EXPECT_EQ(block.GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(block.GetVector("_Offset"), Vector4(1, -2, 3, -4));
    EXPECT_EQ(block.GetMatrix("_Transform"), Scale(2.0f));
    EXPECT_EQ(block.GetTexture("_MainTex"), texture);
    EXPECT_EQ(block.GetBuffer("_Items"), buffer);
    EXPECT_EQ(block.GetFloatArray("_Weights"), floats);
    EXPECT_EQ(block.GetVectorArray("_Points"), vectors);
    EXPECT_EQ(block.GetMatrixArray("_Bones"), matrices);
    // The output vector starts longer than the stored array. Three 9s must become {1, 2.5}, so the
    // getter has to resize the vector and not merely overwrite its front. For a missing name it
    // empties the vector, leaving no values from the previous call.
    std::vector<float> filled{9.0f, 9.0f, 9.0f};
    block.GetFloatArray("_Weights", filled);
    EXPECT_EQ(filled, floats);
    block.GetFloatArray("_Missing", filled);
    EXPECT_TRUE(filled.empty());

    // Conversions between related kinds, and defaults for absent or unrelated ones.
    EXPECT_EQ(block.GetFloat("_Count"), 3.0f);
    // 0.75 truncates to 0, which is also the default for a missing value. The next test uses
    // larger floats to tell the two apart.
    EXPECT_EQ(block.GetInt("_Spread"), 0);
    EXPECT_EQ(block.GetVector("_Color"), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    // A texture has no numeric reading, so asking for a float gives the same 0 as an absent name.
    EXPECT_EQ(block.GetFloat("_MainTex"), 0.0f);
    EXPECT_EQ(block.GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(block.GetColor("_Missing"), Color::Clear());
    EXPECT_EQ(block.GetMatrix("_Missing"), Matrix4x4::Identity());
    EXPECT_EQ(block.GetTexture("_Spread"), nullptr);

    // Setting again replaces the value and its kind.
    block.SetTexture("_Spread", texture);
    // A name holds one value of one kind. Once the texture is stored, the float reads as the
    // default 0 and no longer as the earlier 0.75.
    EXPECT_EQ(block.GetFloat("_Spread"), 0.0f);
    EXPECT_EQ(block.GetTexture("_Spread"), texture);

    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(block.HasProperty("_Color"));
}

// Converting a float outside the int range, or NaN, with a plain cast is undefined behaviour in
// C++, so GetInt has to handle these values before casting. In-range values truncate toward zero
// (-2.9 gives -2), values beyond the range stop at the nearest int limit (1e20 gives the maximum),
// and NaN gives 0.
TEST_F(RenderTest, FloatReadAsIntIsDefinedForEveryValue)
{
    struct Case
    {
        float Value;
        int Expected;
    };
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e20f, std::numeric_limits<int>::max()},
        {-1e20f, std::numeric_limits<int>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
    };
    MaterialPropertyBlock block;
    // One block serves every case because each SetFloat replaces the value before it. The streamed
    // value tells which case failed.
    for (const auto& c : cases) {
        block.SetFloat("_Value", c.Value);
        EXPECT_EQ(block.GetInt("_Value"), c.Expected) << c.Value;
    }
}

TEST_F(RenderTest, RendererKeepsCopiesOfPropertyBlocks)
{
    auto* renderer = GameObject::Create("Quad")->AddComponent<Renderer>();
    MaterialPropertyBlock block;
    // A renderer that was never given a block hands back an empty one instead of failing.
    renderer->GetPropertyBlock(block);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(renderer->HasPropertyBlock());

    block.SetFloat("_Alpha", 0.5f);
    renderer->SetPropertyBlock(&block);
    block.SetFloat("_Alpha", 0.9f); // the renderer holds its own copy
    MaterialPropertyBlock read;
    // The output block starts with a property the renderer never had. Its absence afterwards shows
    // that GetPropertyBlock replaces the whole content and does not merge into it.
    read.SetInt("_Stale", 1);
    renderer->GetPropertyBlock(read);
    EXPECT_EQ(read.GetFloat("_Alpha"), 0.5f);
    EXPECT_FALSE(read.HasProperty("_Stale"));

    // Passing null removes the block, which differs from setting an empty one in that the call
    // needs no block object at all.
    renderer->SetPropertyBlock(nullptr);
    EXPECT_FALSE(renderer->HasPropertyBlock());
}

TEST_F(RenderTest, MaterialInstancesAreIndependentCopies)
{
    auto shader = Shader::Find("UI/UIGaussianBlurLayer");
    ASSERT_NE(shader, nullptr);
    auto shared = std::make_shared<Material>(shader);
    // A material built from a shader takes the shader's name; the instance made later adds a
    // suffix to it.
    EXPECT_EQ(shared->GetName(), "UI/UIGaussianBlurLayer");
    shared->SetFloat("_DownSampleValue", 1.0f);
    shared->EnableKeyword("SHARED_ON");

    auto* renderer = GameObject::Create("Quad")->AddComponent<Renderer>();
    EXPECT_EQ(renderer->GetMaterial(), nullptr); // no shared material: no instance either
    renderer->SetSharedMaterial(shared);

    // The first GetMaterial call clones the shared material and puts the clone in the renderer's
    // shared slot. That is why GetSharedMaterial returns the instance from then on, and why a
    // second GetMaterial finds it there and makes no further clone.
    auto instance = renderer->GetMaterial();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, shared);
    EXPECT_EQ(instance->GetName(), "UI/UIGaussianBlurLayer (Instance)");
    EXPECT_EQ(instance->GetShader(), shader);
    EXPECT_EQ(renderer->GetSharedMaterial(), instance);
    EXPECT_EQ(renderer->GetMaterial(), instance); // made once
    EXPECT_EQ(instance->GetFloat("_DownSampleValue"), 1.0f);
    EXPECT_TRUE(instance->IsKeywordEnabled("SHARED_ON"));

    // The float and the keyword set are both changed on the instance only. The shared material
    // must still read 1 and list just SHARED_ON, which fails if the clone shares storage with its
    // source.
    instance->SetFloat("_DownSampleValue", 2.0f);
    instance->DisableKeyword("SHARED_ON");
    instance->EnableKeyword("INSTANCE_ON");
    EXPECT_EQ(shared->GetFloat("_DownSampleValue"), 1.0f);
    EXPECT_EQ(shared->GetShaderKeywords(), std::vector<std::string>{"SHARED_ON"});
    EXPECT_EQ(instance->GetShaderKeywords(), std::vector<std::string>{"INSTANCE_ON"});

    // A newly assigned shared material gets a new instance.
    renderer->SetSharedMaterial(shared);
    auto second = renderer->GetMaterial();
    EXPECT_NE(second, instance);
    // The value is 1 and not 2 because the new instance is cloned from the shared material, which
    // the edits to the first instance never reached.
    EXPECT_EQ(second->GetFloat("_DownSampleValue"), 1.0f);

    // An explicit null shader is refused. A material without a shader comes only from the default
    // constructor, as the blit test below uses it.
    EXPECT_THROW(Material(nullptr), ArgumentNullException);
}

TEST_F(RenderTest, ShaderRegistryAndKeywordsResetWithTheEngine)
{
    auto blur = Shader::Find("UI/UIGaussianBlurLayer");
    ASSERT_NE(blur, nullptr);
    // Pass indices count from 0, so with three passes the last valid index is 2, which is where
    // BlurHorizontal sits.
    EXPECT_EQ(blur->GetPassCount(), 3);
    EXPECT_EQ(blur->FindPass("BlurHorizontal"), 2);
    // Unknown and empty names give null rather than an exception, so callers have to check the
    // result.
    EXPECT_EQ(Shader::Find("UI/Missing"), nullptr);
    EXPECT_EQ(Shader::Find(""), nullptr);

    // The pass does nothing: registration needs a callable kernel, not one that draws.
    auto custom = std::make_shared<Shader>("Test/Custom", std::vector<ShaderPass>{{"Only", [](auto&&...) {}}});
    Shader::Internal::Register(custom);
    Shader::EnableKeyword("GLOBAL_ON");
    EXPECT_EQ(Shader::Find("Test/Custom"), custom);
    EXPECT_TRUE(Shader::IsKeywordEnabled("GLOBAL_ON"));
    const int id = Shader::PropertyToID("_KeptAcrossReset");

    // The reset drops the registered test shader and the global keyword, yet the blur shader can
    // still be found. Property ids survive as well, so an id that code has cached keeps naming the
    // same property after a reset.
    Application::Internal::Reset();
    EXPECT_EQ(Shader::Find("Test/Custom"), nullptr);
    EXPECT_NE(Shader::Find("UI/UIGaussianBlurLayer"), nullptr);
    EXPECT_FALSE(Shader::IsKeywordEnabled("GLOBAL_ON"));
    EXPECT_EQ(Shader::PropertyToID("_KeptAcrossReset"), id);

    // A shader needs at least one pass, and a pass needs a kernel that can be called. Both are
    // checked at construction, before a blit could reach them.
    EXPECT_THROW(Shader("Test/NoPass", {}), ArgumentException);
    EXPECT_THROW(Shader("Test/NoKernel", {{"Empty", nullptr}}), ArgumentException);
}

TEST_F(RenderTest, TemporaryPoolReusesReleasedTexturesOfTheSameKind)
{
    // The first texture is still in use when the second is requested, so the pool must create
    // another even though size, depth and format are equal.
    auto a = RenderTexture::GetTemporary(270, 600, 0, RenderTextureFormat::RGB111110Float);
    auto b = RenderTexture::GetTemporary(270, 600, 0, RenderTextureFormat::RGB111110Float);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 2);
    EXPECT_TRUE(a->IsTemporaryInUse());
    EXPECT_EQ(a->GetFilterMode(), FilterMode::Bilinear);

    // The filter mode is changed before the release so that the later reuse can show it was put
    // back to Bilinear.
    a->SetFilterMode(FilterMode::Point);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 1);
    EXPECT_EQ(RenderTexture::GetPooledTemporaryCount(), 1);

    // Another size, format or depth is not served by the released one.
    auto otherFormat = RenderTexture::GetTemporary(270, 600, RenderTextureFormat::Default);
    auto otherSize = RenderTexture::GetTemporary(600, 270, 0, RenderTextureFormat::RGB111110Float);
    auto otherDepth = RenderTexture::GetTemporary(270, 600, 24, RenderTextureFormat::RGB111110Float);
    EXPECT_EQ(otherFormat->GetFormat(), RenderTextureFormat::ARGB32);
    EXPECT_NE(otherFormat, a);
    EXPECT_NE(otherSize, a);
    EXPECT_NE(otherDepth, a);
    // This request matches the released texture in full and gets the same object back, with its
    // filter mode reset. Live textures are now b, the three others and this one, five in all, and
    // the pool is empty.
    auto again = RenderTexture::GetTemporary(270, 600, 0, RenderTextureFormat::RGB111110Float);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->GetFilterMode(), FilterMode::Bilinear);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 5);
    EXPECT_EQ(RenderTexture::GetPooledTemporaryCount(), 0);

    for (const auto& t : {again, b, otherFormat, otherSize, otherDepth})
        RenderTexture::ReleaseTemporary(t);
    // Releasing null is ignored: it changes no count and logs no error.
    RenderTexture::ReleaseTemporary(nullptr);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 0);
    EXPECT_TRUE(Errors().empty());
}

// Two releases are wrong here: the second one of the same texture, and one of a texture that did
// not come from the pool. Each logs an error and changes nothing, so the live count stays at 0
// instead of going negative.
TEST_F(RenderTest, ReleasingTwiceNeverHandsOneTextureOutTwice)
{
    auto a = RenderTexture::GetTemporary(8, 8);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(a);
    auto own = std::make_shared<RenderTexture>(8, 8);
    RenderTexture::ReleaseTemporary(own);
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 0);

    // Had the double release stored the texture twice, both requests would receive it and two
    // users would draw into one target. The privately owned texture must not be handed out either.
    auto first = RenderTexture::GetTemporary(8, 8);
    auto second = RenderTexture::GetTemporary(8, 8);
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
    EXPECT_NE(second, own);

    // A reset forgets live temporaries; releasing one afterwards leaves the count alone.
    Application::Internal::Reset();
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 0);
    // The texture was taken before the reset, so the pool no longer knows it. Its release neither
    // lowers the live count below 0 nor adds it to the pool.
    RenderTexture::ReleaseTemporary(first);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 0);
    EXPECT_EQ(RenderTexture::GetPooledTemporaryCount(), 0);
}

TEST_F(RenderTest, PoolKeepsABoundedNumberOfReleasedTextures)
{
    std::vector<std::shared_ptr<RenderTexture>> textures;
    // Each texture has its own width, from 4 up to 4 + MaxPooled + 3, so no request can be met by
    // another's texture. Releasing them in order puts four more into the pool than it keeps.
    for (int i = 0; i < RenderTexture::MaxPooled + 4; ++i)
        textures.push_back(RenderTexture::GetTemporary(4 + i, 4));
    for (const auto& t : textures)
        RenderTexture::ReleaseTemporary(t);
    EXPECT_EQ(RenderTexture::GetPooledTemporaryCount(), RenderTexture::MaxPooled);
    // The vector still owns the dropped textures, so a new one cannot land at an old address and
    // make this comparison misleading.
    EXPECT_NE(RenderTexture::GetTemporary(4, 4), textures.front());           // the oldest were dropped
    EXPECT_EQ(RenderTexture::GetTemporary(4 + RenderTexture::MaxPooled + 3, 4), textures.back());
}

TEST_F(RenderTest, ZeroOrOversizedTexturesAreRefusedWithTheSize)
{
    struct Case
    {
        int Width, Height;
        const char* Param;
    };
    // The cases cover zero on either side, a negative size and one just past the upper limit.
    // Param is the argument the exception must blame.
    const Case cases[] = {{0, 600, "width"}, {270, 0, "height"}, {-4, 4, "width"}, {4, Texture::MaxSize + 1, "height"}};
    for (const auto& c : cases) {
        const std::string message = "Texture size " + std::to_string(c.Width) + " x " + std::to_string(c.Height) +
                                    " is invalid: width and height must be from 1 to 16384.";
        // A plain try block is used because both the message and the parameter name are checked,
        // which EXPECT_THROW alone cannot do. The explicit failure after the call catches the case
        // where nothing is thrown.
        try {
            (void)RenderTexture::GetTemporary(c.Width, c.Height, 0, RenderTextureFormat::RGB111110Float);
            ADD_FAILURE() << "no exception for " << c.Width << " x " << c.Height;
        } catch (const ArgumentException& e) {
            EXPECT_EQ(e.Message(), message);
            EXPECT_EQ(e.ParamName(), c.Param);
        }
        EXPECT_THROW(Texture2D(c.Width, c.Height), ArgumentException);
    }
    // A depth of 8 is refused although the size is valid. No refused request may count as live.
    EXPECT_THROW((void)RenderTexture::GetTemporary(4, 4, 8), ArgumentOutOfRangeException);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 0);
}

// The result is the size shifted right by the exponent, so 1080 with 2 gives 270. A negative
// exponent counts as 0. Shifting a 32-bit int by 32 or more is undefined, so an exponent like 64
// has to be limited first. The result never falls below 1 here: 3 shifted by 2 would be 0, which
// is no valid texture size.
TEST_F(RenderTest, DownSampleSizeClampsTheShift)
{
    struct Case
    {
        int Size, Exponent, Expected;
    };
    const Case cases[] = {
        {1080, 2, 270}, {2400, 2, 600}, {1080, 0, 1080}, {1080, -1, 1080}, {1080, -40, 1080},
        {1080, 31, 1}, {1080, 64, 1}, {3, 2, 1}, {0, 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Graphics::DownSampleSize(c.Size, c.Exponent), c.Expected) << c.Size << " >> " << c.Exponent;
}

TEST_F(RenderTest, BlitRefusesBadArgumentsBeforeDrawing)
{
    auto source = std::make_shared<Texture2D>(4, 4);
    source->Fill(Color::White());
    RenderTexture dest(4, 4);
    Material blur(Shader::Find("UI/UIGaussianBlurLayer"));
    // The blur shader has passes 0 to 2, so 3 is the first index past the end.
    EXPECT_THROW(Graphics::Blit(source.get(), &dest, &blur, 3), ArgumentOutOfRangeException);
    EXPECT_THROW(Graphics::Blit(source.get(), &dest, &blur, -2), ArgumentOutOfRangeException);
    // The target still has its initial clear colour, which shows that the pass index is checked
    // before anything is drawn. The white source would have made a partial draw visible.
    EXPECT_EQ(dest.GetPixel(1, 1), Color::Clear());
    EXPECT_THROW(Graphics::Blit(nullptr, &dest), ArgumentNullException);
    EXPECT_THROW(Graphics::Blit(source.get(), nullptr), ArgumentNullException);
    // A material without a shader has no pass to run, so even index 0 is refused, with a different
    // exception from that for a bad index.
    Material shaderless;
    EXPECT_THROW(Graphics::Blit(source.get(), &dest, &shaderless, 0), InvalidOperationException);

    // Without a material the blit is a plain copy.
    Graphics::Blit(source.get(), &dest);
    EXPECT_EQ(dest.GetPixel(1, 1), Color::White());
}

TEST_F(RenderTest, BlitRunsTheRequestedPassOrEveryPassInTurn)
{
    std::vector<std::string> calls;
    // Builds a pass that logs its name with the material's _Tag and adds a fixed amount to red.
    // The kernel outlives this call, so name and add are captured by value; only the log, which
    // lives as long as the test, is captured by reference.
    auto pass = [&](std::string name, float add) {
        return ShaderPass{name, [&calls, name, add](const Texture& src, RenderTexture& dst, const Material& m) {
                              calls.push_back(name + ":" + std::to_string(m.GetInt("_Tag")));
                              for (int y = 0; y < dst.GetHeight(); ++y)
                                  for (int x = 0; x < dst.GetWidth(); ++x) {
                                      Color c = src.GetPixel(x, y);
                                      dst.SetPixel(x, y, {c.r + add, c.g, c.b, 1.0f});
                                  }
                          }};
    };
    Material material(std::make_shared<Shader>("Test/Add", std::vector<ShaderPass>{pass("a", 0.25f), pass("b", 0.5f)}));
    material.SetInt("_Tag", 7);
    // A float format is needed because red ends at 1.25, which a format limited to 0 to 1 could
    // not hold.
    auto dest = RenderTexture::GetTemporary(2, 2, 0, RenderTextureFormat::ARGBFloat);
    dest->Fill(Color::Black());

    // Index 1 selects only pass b: red goes from 0 to 0.5.
    Graphics::Blit(dest.get(), dest.get(), &material, 1); // in place
    EXPECT_EQ(dest->GetPixel(0, 0).r, 0.5f);
    // Without an index both passes run, each reading the result of the one before: 0.5 + 0.25 =
    // 0.75, then + 0.5 = 1.25. If b read the original source instead, red would be 1.0.
    Graphics::Blit(dest.get(), dest.get(), &material);
    EXPECT_EQ(dest->GetPixel(1, 1).r, 1.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:7", "a:7", "b:7"}));
    RenderTexture::ReleaseTemporary(dest);
}

} // namespace
} // namespace CorvelTest
