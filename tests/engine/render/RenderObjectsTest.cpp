/*
 * Shaders, materials and textures are tested for their stored values and for who may end their
 * lives. Objects made through the static makers belong to the running Player and go with it, while
 * objects a test constructs itself stay with the test. The lifetime tests therefore start and end
 * a Player by hand and watch its objects through weak references, and the others use the fixture's
 * Player or need none. Render textures can also come from a pool of temporaries, which have to be
 * handed back before the Player ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Object;
using engine::Ref;
using engine::RenderTexture;
using engine::Shader;
using engine::Texture2D;

// One way of making an engine-held render object, by kind.
struct HeldKind {
    const char* name;
    // Makes a new object at the time of the call, because a Player must be running by then.
    std::function<Object*()> create;
};

using RenderObjectsTest = stg_test::PlayerTest;

// The list is built once and outlives the Players of the test, so it holds functions that make
// objects and not the objects themselves.
const std::vector<HeldKind>& HeldKinds() {
    static const std::vector<HeldKind> kinds = {
        {"Material", [] { return Material::Create(Shader::Add("Test/Held")); }},
        {"Texture2D", [] { return Texture2D::Create(4, 4); }},
        {"RenderTexture", [] { return RenderTexture::Create(4, 4); }},
    };
    return kinds;
}

// Each makes and ends its own Players.
TEST(RenderLifetimeTest, HeldObjectsGoAtTheEndOfTheFrameOrAtOnce) {
    for (const HeldKind& kind : HeldKinds()) {
        SCOPED_TRACE(kind.name);
        // Held in an optional so that reset() can end the Player in the middle of the test, while
        // the references below live on to be read afterwards.
        std::optional<engine::Player> player(std::in_place);
        // Three objects of the same kind meet three ends: a deferred destroy, an immediate one and
        // the end of the Player. A Ref reads null once its object is gone, where a plain pointer
        // would dangle.
        const Ref<Object> deferred(kind.create());
        const Ref<Object> immediate(kind.create());
        const Ref<Object> kept(kind.create());
        ASSERT_NE(deferred.Get(), nullptr);

        Object::Destroy(deferred.Get());
        Object::Destroy(deferred.Get());  // twice: still one destroy
        Object::DestroyImmediate(immediate.Get());
        EXPECT_NE(deferred.Get(), nullptr);  // alive until the end of the frame
        EXPECT_EQ(immediate.Get(), nullptr);
        player->StepFrames(1);
        EXPECT_EQ(deferred.Get(), nullptr);
        EXPECT_NE(kept.Get(), nullptr);
        player.reset();
        EXPECT_EQ(kept.Get(), nullptr);  // the Player's end lets everything it held go
    }
}

TEST(RenderLifetimeTest, WhatAMakerOwnsAndWhatNeedsAPlayerIsRefused) {
    engine::ScopedLogCapture log;
    {
        engine::Player player;
        Shader* shader = Shader::Add("Test/Owned");
        Material material(*shader);
        Texture2D texture(2, 2);
        RenderTexture target(2, 2);
        // These three are locals whose scope ends them, so a destroy that went through would end
        // them twice. The three refusals and the one for the shader make the 4 errors counted
        // below.
        Object::Destroy(&material);
        Object::DestroyImmediate(&texture);
        Object::Destroy(&target);
        Object::Destroy(shader);  // an asset
        player.StepFrames(1);
        EXPECT_EQ(log->Count(engine::LogLevel::Error), 4u);
        EXPECT_EQ(Shader::Find("Test/Owned"), shader);
        // Starts the count afresh, so the 4 errors expected after the block come from the calls
        // made without a Player.
        log->Clear();
    }
    // With the Player gone the four makers return null and log one error each. Find returns null
    // too but logs nothing, which is why five calls give 4 errors.
    EXPECT_EQ(Shader::Add("Test/NoPlayer"), nullptr);
    EXPECT_EQ(Texture2D::Create(1, 1), nullptr);
    EXPECT_EQ(RenderTexture::Create(1, 1), nullptr);
    EXPECT_EQ(RenderTexture::GetTemporary(1, 1), nullptr);
    EXPECT_EQ(Shader::Find("Test/Owned"), nullptr);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 4u);
}

TEST_F(RenderObjectsTest, ShadersAreFoundByNameAndAddedOnce) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(Shader::Find("Lumo/UIEffect"), nullptr);
    Shader* effect = Shader::Add("Lumo/UIEffect");
    Shader* blur = Shader::Add("Blur", 2);
    EXPECT_EQ(Shader::Find("Lumo/UIEffect"), effect);
    EXPECT_EQ(Shader::Find("Blur"), blur);
    EXPECT_EQ(effect->passCount(), 1);
    EXPECT_EQ(blur->passCount(), 2);
    EXPECT_EQ(Shader::Add("Blur", 3), blur);  // refused: the first stays
    EXPECT_EQ(blur->passCount(), 2);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
    // A pass count of 0 is raised to 1, so a shader has at least one pass to draw.
    EXPECT_EQ(Shader::Add("Zero", 0)->passCount(), 1);
}

TEST_F(RenderObjectsTest, MaterialsKeepTypedPropertiesAndKeywordsAndAreThemselves) {
    Shader* shader = Shader::Add("Test/Material");
    Material* material = Material::Create(shader);
    Material* twin = Material::Create(shader);
    Texture2D* texture = Texture2D::Create(1, 1);
    EXPECT_EQ(material->shader(), shader);
    EXPECT_EQ(material->name(), "Test/Material");
    EXPECT_NE(material, twin);  // equal values, two materials

    material->SetFloat("_BlurSize", 1.5f);
    material->SetInt("_Mode", 3);
    material->SetColor("_Tint", Color::red);
    material->SetVector("_Offset", {1.0f, 2.0f, 0.0f, 0.0f});
    material->SetTexture("_Tex", texture);
    EXPECT_EQ(material->GetFloat("_BlurSize"), 1.5f);
    EXPECT_EQ(material->GetInt("_Mode"), 3);
    EXPECT_EQ(material->GetColor("_Tint"), Color::red);
    EXPECT_EQ(material->GetVector("_Offset"), engine::Vector4(1.0f, 2.0f));
    EXPECT_EQ(material->GetTexture("_Tex"), texture);
    // Another kind, or nothing set, reads neutral.
    EXPECT_EQ(material->GetFloat("_Mode"), 0.0f);
    EXPECT_EQ(material->GetInt("_BlurSize"), 0);
    EXPECT_EQ(material->GetFloat("_Missing"), 0.0f);
    EXPECT_FALSE(material->HasProperty("_Missing"));
    EXPECT_FALSE(twin->HasProperty("_BlurSize"));
    // A name holds one value of one kind: setting the integer replaces the float 1.5, and the
    // float then reads 0.
    material->SetInt("_BlurSize", 2);  // the last kind set holds
    EXPECT_EQ(material->GetInt("_BlurSize"), 2);
    EXPECT_EQ(material->GetFloat("_BlurSize"), 0.0f);
    // The material does not keep the texture alive; once the texture is destroyed the property
    // reads null instead of dangling.
    Object::DestroyImmediate(texture);
    EXPECT_EQ(material->GetTexture("_Tex"), nullptr);

    material->EnableKeyword("UIEFFECT_GRAYSCALE");
    material->EnableKeyword("UIEFFECT_BLUR");
    material->EnableKeyword("UIEFFECT_BLUR");
    // Keywords come back sorted and without duplicates: GRAYSCALE was enabled first and BLUR
    // twice, yet BLUR is listed once and in front.
    EXPECT_EQ(material->shaderKeywords(),
              (std::vector<std::string>{"UIEFFECT_BLUR", "UIEFFECT_GRAYSCALE"}));
    material->DisableKeyword("UIEFFECT_BLUR");
    // Disabling a keyword that was not enabled changes nothing.
    material->DisableKeyword("UIEFFECT_NEVER");
    EXPECT_FALSE(material->IsKeywordEnabled("UIEFFECT_BLUR"));
    EXPECT_TRUE(material->IsKeywordEnabled("UIEFFECT_GRAYSCALE"));
}

TEST(TextureTest, PixelsAreKeptToEightBitsPerChannel) {
    struct Case {
        Color set;
        Color read;
    };
    // A channel is clamped to 0..1 and rounded to the nearest of 255 steps. So 0.5 * 255 = 127.5
    // is kept as 128, 0.25 * 255 = 63.75 as 64, and 0.999 * 255 = 254.745 as 255, which reads back
    // as 1. Not-a-number is kept as 0.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 128.0f / 255.0f, 1.0f}},
        {{2.0f, -1.0f, 0.25f, 0.5f}, {1.0f, 0.0f, 64.0f / 255.0f, 128.0f / 255.0f}},
        {{std::nanf(""), 1.0f / 255.0f, 0.999f, 0.0f}, {0.0f, 1.0f / 255.0f, 1.0f, 0.0f}},
    };
    Texture2D texture(3, 2);
    EXPECT_EQ(texture.GetPixel(1, 1), Color::clear);  // new textures are clear
    for (const Case& c : cases) {
        texture.SetPixel(2, 1, c.set);
        const Color read = texture.GetPixel(2, 1);
        EXPECT_FLOAT_EQ(read.r, c.read.r);
        EXPECT_FLOAT_EQ(read.g, c.read.g);
        EXPECT_FLOAT_EQ(read.b, c.read.b);
        EXPECT_FLOAT_EQ(read.a, c.read.a);
    }
    // Outside: reads clamp to the edge, writes are ignored.
    texture.SetPixel(2, 1, Color::red);
    // In a 3 by 2 texture (9, 9) clamps to the last pixel, (2, 1), which was just made red.
    EXPECT_EQ(texture.GetPixel(9, 9), Color::red);
    // If writes clamped as reads do, this one would land on (0, 0) and turn it blue.
    texture.SetPixel(-1, 0, Color::blue);
    texture.SetPixel(3, 0, Color::blue);
    EXPECT_EQ(texture.GetPixel(0, 0), Color::clear);
}

TEST(TextureTest, PixelsGoUpOnApplyAndWholeSetsMustFit) {
    engine::ScopedLogCapture log;
    Texture2D texture(2, 2);
    EXPECT_FALSE(texture.isUploaded());
    // A whole set needs width times height colours, here 2 * 2 = 4.
    const std::vector<Color> four(4, Color::green);
    texture.SetPixels(four);
    texture.Apply();
    EXPECT_TRUE(texture.isUploaded());
    EXPECT_EQ(texture.GetPixels(), four);
    const std::vector<Color> three(3, Color::red);
    texture.SetPixels(three);  // refused: the texture keeps its pixels
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
    // A refused set leaves the upload flag alone as well as the pixels.
    EXPECT_TRUE(texture.isUploaded());
    EXPECT_EQ(texture.GetPixel(1, 1), Color::green);
    // Changing one pixel after Apply makes the uploaded image out of date, so the flag drops until
    // the next Apply.
    texture.SetPixel(0, 0, Color::red);
    EXPECT_FALSE(texture.isUploaded());
}

TEST_F(RenderObjectsTest, TemporariesAreReusedBySizeAndDepthAndOnlyThoseAreReleased) {
    engine::ScopedLogCapture log;
    RenderTexture* first = RenderTexture::GetTemporary(64, 32);
    first->SetContents(7);
    first->SetFilterMode(engine::FilterMode::Point);
    RenderTexture::ReleaseTemporary(first);
    // Width, height and depth must all match for reuse, so neither the swapped size nor the same
    // size with a depth of 24 may take the released texture.
    RenderTexture* other = RenderTexture::GetTemporary(32, 64);
    RenderTexture* deep = RenderTexture::GetTemporary(64, 32, 24);
    EXPECT_NE(other, first);
    EXPECT_NE(deep, first);
    RenderTexture* again = RenderTexture::GetTemporary(64, 32);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->contents(), 7u);  // kept until handed out again
    // The old contents survive reuse but the settings do not: the Point filter set before the
    // release is back to Bilinear for the next user.
    EXPECT_EQ(again->filterMode(), engine::FilterMode::Bilinear);
    // The three in use are other, deep and again; first is the same texture as again and counts
    // once.
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 3u);
    RenderTexture::ReleaseTemporary(again);
    RenderTexture::ReleaseTemporary(again);  // twice: refused
    RenderTexture owned(64, 32);
    RenderTexture::ReleaseTemporary(&owned);  // not a temporary: refused
    RenderTexture::ReleaseTemporary(nullptr);
    // The second release and the texture the test owns log one error each; releasing null is
    // accepted silently.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 2u);
    RenderTexture::ReleaseTemporary(other);
    RenderTexture::ReleaseTemporary(deep);
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 0u);
}

TEST_F(RenderObjectsTest, ThePoolLetsTheOldestReleasedTexturesGo) {
    std::vector<RenderTexture*> textures;
    // The widths run from 8 to 19, so no request can reuse another's texture and the pool receives
    // 12 different ones. That is more than it keeps, and the first released is let go while the
    // last stays.
    for (int i = 0; i < 12; ++i) textures.push_back(RenderTexture::GetTemporary(8 + i, 8));
    const Ref<RenderTexture> oldest(textures.front());
    const Ref<RenderTexture> newest(textures.back());
    for (RenderTexture* t : textures) RenderTexture::ReleaseTemporary(t);
    EXPECT_EQ(oldest.Get(), nullptr);
    EXPECT_NE(newest.Get(), nullptr);
}

TEST(RenderLifetimeTest, ThePlayersEndReportsTemporariesNeverReleased) {
    engine::ScopedLogCapture log;
    std::optional<engine::Player> player(std::in_place);
    const Ref<RenderTexture> leaked(RenderTexture::GetTemporary(4, 4));
    // This one is handed back at once, so the report at the Player's end counts 1 temporary, not
    // 2.
    RenderTexture::ReleaseTemporary(RenderTexture::GetTemporary(8, 8));
    player.reset();
    EXPECT_EQ(leaked.Get(), nullptr);
    EXPECT_TRUE(
        log->Has(engine::LogLevel::Warning, "1 temporary render textures were never released"));
}

}  // namespace
