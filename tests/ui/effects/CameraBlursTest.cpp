/*
 * Checks two camera blur effects by the blits they issue, not by pixels. A test adds an effect to
 * the fixture's camera, renders, then reads the recorded blits for their images, materials, passes
 * and shader values. Images are compared by number, so one blit is shown to feed the next when its
 * result number turns up as the other's source. Shaders are registered before an effect starts,
 * because starting without one logs an error and leaves the picture unblurred.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/ui/Camera.h"
#include "tests/support/PlayerTest.h"
#include "ui/effects/LumoCameraGaussianBlur.h"
#include "ui/effects/LumoCameraMotionBlur.h"

namespace {

using engine::BlitRecord;
using engine::RenderTexture;
using LumoFramework::LumoCameraGaussianBlur;
using LumoFramework::LumoCameraMotionBlur;

class CameraBlursTest : public stg_test::PlayerTest {
protected:
    engine::ScopedLogCapture log;
    engine::SceneObject* object = engine::SceneObject::Create("BlurCamera");
    // Members are initialised in declaration order, so object has to stay above camera, which is
    // added to it.
    engine::Camera* camera = object->AddComponent<engine::Camera>();
    RenderTexture target{200, 100};
    engine::BlitRecorder blits;

    CameraBlursTest() { camera->SetTargetTexture(&target); }

    // Adds the effect and lets it start.
    template <class T>
    T* AddEffect() {
        T* effect = object->AddComponent<T>();
        player.StepFrames(1);
        // The frame that starts the effect may render too. Dropping its blits lets a test count
        // those of its own Render call alone.
        blits.Clear();
        return effect;
    }
};

TEST_F(CameraBlursTest, TheGaussianBlurDrawsEachIterationsPassesAndKeepsNoTemporary) {
    engine::Shader::Add("LumoShader/LumoCameraGaussianBlur", 2);
    auto* blur = AddEffect<LumoCameraGaussianBlur>();
    ASSERT_NE(blur->material.Get(), nullptr);
    EXPECT_EQ(blur->material->hideFlags(), engine::HideFlags::DontSave);

    const std::uint64_t image = camera->Render();
    const std::vector<BlitRecord>& records = blits.records();
    ASSERT_EQ(records.size(), 8u);  // copy down, 3 × two passes, copy out
    EXPECT_EQ(records.front().sourceImage, image);
    EXPECT_EQ(records.front().material.Get(), nullptr);
    // With the default settings the copy down halves the 200 by 100 target to 100 by 50, and the
    // blur passes then work at that size.
    const RenderTexture* small = records.front().destination.Get();
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width(), 100);
    EXPECT_EQ(small->height(), 50);
    EXPECT_EQ(small->filterMode(), engine::FilterMode::Bilinear);
    struct Pass {
        int pass;
        float blurSize;
    };
    // The blur size starts at 1.0 and grows by 0.6 with each iteration, giving 1.0, 1.6 and 2.2.
    // Both passes of an iteration use the same size.
    const Pass passes[] = {{0, 1.0f}, {1, 1.0f}, {0, 1.6f}, {1, 1.6f}, {0, 2.2f}, {1, 2.2f}};
    for (std::size_t i = 0; i < std::size(passes); ++i) {
        SCOPED_TRACE(i);
        // Record 0 is the copy down, so entry i of the table is record i + 1 and its source is the
        // result of record i.
        const BlitRecord& draw = records[i + 1];
        EXPECT_EQ(draw.material.Get(), blur->material.Get());
        EXPECT_EQ(draw.pass, passes[i].pass);
        EXPECT_FLOAT_EQ(draw.values.GetFloat("_BlurSize"), passes[i].blurSize);
        EXPECT_EQ(draw.sourceImage, records[i].image);  // each reads the one before
        EXPECT_EQ(draw.destination->width(), 100);
    }
    EXPECT_EQ(records.back().destination.Get(), &target);
    // Record 6 is the last blur pass. The copy out after it, record 7, hands that image on
    // unchanged.
    EXPECT_EQ(target.contents(), records[6].image);
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 0u);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u);
}

TEST_F(CameraBlursTest, AGaussianBlurThatDownSamplesByNothingBlursAtFullSize) {
    engine::Shader::Add("LumoShader/LumoCameraGaussianBlur", 2);
    auto* blur = AddEffect<LumoCameraGaussianBlur>();
    blur->downSample = 0;
    blur->iterations = 1;
    camera->Render();
    // One iteration makes 1 copy down + 2 passes + 1 copy out.
    ASSERT_EQ(blits.records().size(), 4u);
    EXPECT_EQ(blits.records()[0].destination->width(), 200);
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 0u);
}

TEST_F(CameraBlursTest, WithoutTheirShadersTheBlursPassTheImageThrough) {
    AddEffect<LumoCameraGaussianBlur>();
    AddEffect<LumoCameraMotionBlur>();
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "Can not found shader: 'LumoShader/LumoCameraGaussianBlur'"));
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "Can not found shader: 'LumoShader/LumoCameraMotionBlur'"));
    const std::uint64_t image = camera->Render();
    // The same image number at both ends means that neither effect altered the picture, even with
    // the two of them on one camera.
    EXPECT_EQ(target.contents(), image);
}

TEST_F(CameraBlursTest, TheMotionBlurAccumulatesAndRestartsItsHistoryWhenTheSizeChanges) {
    engine::Shader::Add("LumoShader/LumoCameraMotionBlur");
    // AddEffect is not used here because it would clear the blits of the first frame, which are
    // checked below, and would start the effect before blurAmount is set.
    auto* blur = object->AddComponent<LumoCameraMotionBlur>();
    blur->blurAmount = 0.25f;
    player.StepFrames(1);  // starts, then renders its first frame
    // This reference reads as null once the texture is destroyed, which is how the checks below
    // see the old history go.
    const engine::Ref<RenderTexture> history = blur->historyTexture;
    ASSERT_NE(history.Get(), nullptr);
    EXPECT_EQ(history->hideFlags(), engine::HideFlags::HideAndDontSave);
    ASSERT_EQ(blits.records().size(), 3u);  // start the history, draw onto it, show it
    EXPECT_EQ(blits.records()[0].destination.Get(), history.Get());
    // The shader receives 1 - blurAmount, here 1 - 0.25 = 0.75.
    EXPECT_EQ(blits.records()[1].values.GetFloat("_BlurAmount"), 0.75f);
    EXPECT_EQ(target.contents(), history->contents());

    blits.Clear();
    camera->Render();  // same size: the history goes on
    EXPECT_EQ(blits.records().size(), 2u);
    EXPECT_EQ(blur->historyTexture.Get(), history.Get());

    blits.Clear();
    // Only the width differs from the first target, and that is enough to restart the history.
    RenderTexture larger(400, 100);
    camera->SetTargetTexture(&larger);
    const std::uint64_t resized = camera->Render();
    EXPECT_EQ(history.Get(), nullptr);  // the old history is gone at once
    ASSERT_NE(blur->historyTexture.Get(), nullptr);
    EXPECT_EQ(blur->historyTexture->width(), 400);
    ASSERT_EQ(blits.records().size(), 3u);
    EXPECT_EQ(blits.records()[0].sourceImage, resized);  // from the current frame
    EXPECT_EQ(larger.contents(), blur->historyTexture->contents());

    const engine::Ref<RenderTexture> last = blur->historyTexture;
    blur->SetEnabled(false);
    EXPECT_EQ(last.Get(), nullptr);
    // The local texture dies at the end of this body, before the fixture is torn down, so the
    // camera is first pointed back at the fixture's own target.
    camera->SetTargetTexture(&target);
}

}  // namespace
