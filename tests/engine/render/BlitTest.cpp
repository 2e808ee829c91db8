/*
 * Blits are checked by image number instead of by pixel: a texture's contents are one integer, a
 * plain copy hands that number on, and a draw with a material gives the destination a new one. The
 * fixture's recorder keeps a record of the blits that took place, in call order, and the tests
 * compare those records with the textures. The last test sends an image through a camera's effects
 * for several frames and counts the temporaries still in use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::BlitRecorder;
using engine::Material;
using engine::RenderTexture;
using engine::Shader;
namespace Graphics = engine::Graphics;

// The members are built in the order written, after the base fixture: Shader::Add needs a living
// Player, and the material needs the shader.
class BlitTest : public stg_test::PlayerTest {
protected:
    engine::ScopedLogCapture log;
    Shader* shader = Shader::Add("Test/TwoPasses", 2);
    Material* material = Material::Create(shader);
    RenderTexture source{16, 16};
    RenderTexture destination{16, 16};
    BlitRecorder blits;

    // Gives the source an image of its own, so a destination that holds the same number must have
    // got it from a blit.
    void SetUp() override { source.SetContents(RenderTexture::NewImage()); }
};

TEST_F(BlitTest, ACopyPassesTheImageAndADrawMakesANewOne) {
    Graphics::Blit(&source, &destination);
    EXPECT_EQ(destination.contents(), source.contents());

    material->SetFloat("_BlurSize", 1.0f);
    material->EnableKeyword("BLUR");
    Graphics::Blit(&source, &destination, material, 1);
    material->SetFloat("_BlurSize", 2.0f);  // after the draw: not in its record
    const std::uint64_t drawn = destination.contents();
    EXPECT_NE(drawn, source.contents());
    EXPECT_NE(drawn, 0u);

    Graphics::Blit(&destination, nullptr);  // to the screen

    // The records follow the calls: 0 is the copy, 1 the draw and 2 the blit to the screen. A
    // wrong count stops the test here, before the indexing below.
    ASSERT_EQ(blits.records().size(), 3u);
    const engine::BlitRecord& copy = blits.records()[0];
    EXPECT_EQ(copy.material.Get(), nullptr);
    EXPECT_TRUE(copy.shader.empty());
    EXPECT_EQ(copy.image, source.contents());
    const engine::BlitRecord& draw = blits.records()[1];
    EXPECT_EQ(draw.source.Get(), &source);
    EXPECT_EQ(draw.sourceImage, source.contents());
    EXPECT_EQ(draw.destination.Get(), &destination);
    EXPECT_EQ(draw.material.Get(), material);
    EXPECT_EQ(draw.shader, "Test/TwoPasses");
    EXPECT_EQ(draw.pass, 1);
    EXPECT_EQ(draw.values.GetFloat("_BlurSize"), 1.0f);
    EXPECT_TRUE(draw.values.IsKeywordEnabled("BLUR"));
    EXPECT_EQ(draw.image, drawn);
    const engine::BlitRecord& shown = blits.records()[2];
    EXPECT_TRUE(shown.toScreen);
    EXPECT_EQ(shown.sourceImage, drawn);
}

TEST_F(BlitTest, APassTheShaderLacksOrNoSourceDrawsNothing) {
    const std::uint64_t before = destination.contents();
    // The shader has 2 passes, so 0 and 1 exist and -1 means every pass; 2 and -2 lie just outside
    // that range. They log one error each, the 2 counted below, while the two null sources add
    // none.
    for (int pass : {2, -2}) Graphics::Blit(&source, &destination, material, pass);
    Graphics::Blit(nullptr, &destination, material, 0);
    Graphics::Blit(nullptr, &destination);
    EXPECT_EQ(destination.contents(), before);
    EXPECT_TRUE(blits.records().empty());
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 2u);
    Graphics::Blit(&source, &destination, material, -1);  // every pass
    // Drawing both passes in one call leaves one record, not one for each pass.
    EXPECT_EQ(blits.records().size(), 1u);
}

// Passes the image on; optionally keeps one more temporary each time.
class PassOn : public engine::ImageEffect {
public:
    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override {
        if (keepTemporary) kept.push_back(RenderTexture::GetTemporary(4, 4));
        Graphics::Blit(&source, destination);
    }
    bool keepTemporary = false;
    std::vector<RenderTexture*> kept;
};

TEST_F(BlitTest, EffectsGetTheImageAndThoseThatKeepTemporariesAreReportedOnce) {
    engine::SceneObject* camera = engine::SceneObject::Create("Camera");
    camera->AddComponent<PassOn>();
    auto* leaking = camera->AddComponent<PassOn>();
    leaking->keepTemporary = true;

    for (int frame = 0; frame < 3; ++frame) {
        const std::uint64_t image =
            engine::ImageEffect::RenderThroughEffects(*camera, 16, 16, &destination);
        EXPECT_EQ(destination.contents(), image);
    }
    // One effect keeps a temporary in each of 3 frames, so 3 stay in use, yet the warning comes
    // once and is not repeated per frame.
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 3u);  // the chain's own were released
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u);
    for (RenderTexture* t : leaking->kept) RenderTexture::ReleaseTemporary(t);
}

}  // namespace
