/*
 * Renders a camera into a small texture and checks what arrives there, directly or through a chain
 * of image effects. An image is known by the number that contents() returns, where 0 means no
 * image, so the tests can follow it from Render through each effect to the target. The recording
 * effect notes what it was given, then passes the image on, drops it or throws, as the test sets
 * it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Camera.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Camera;
using engine::RenderTexture;
using engine::SceneObject;

// What an effect saw of each image, and how it passes it on.
struct Seen {
    // Copied as a number during the call, so it can be compared after rendering without touching
    // the source again.
    std::uint64_t source = 0;
    // Used only to compare addresses, to tell the camera's target from another texture.
    const RenderTexture* destination = nullptr;
};

class RecordingEffect : public engine::ImageEffect {
public:
    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override {
        // Recorded before the throw below, so a failing effect still shows that it was called.
        seen.push_back({source.contents(), destination});
        if (fail) throw std::runtime_error("effect failed");
        if (passOn) engine::Graphics::Blit(&source, destination);
    }
    std::vector<Seen> seen;
    bool passOn = true;
    bool fail = false;
};

class CameraTest : public stg_test::PlayerTest {
protected:
    engine::ScopedLogCapture log;
    // Declared before the camera because members are initialized in this order and the camera is
    // added to this object.
    SceneObject* object = SceneObject::Create("UICamera");
    Camera* camera = object->AddComponent<Camera>();
    RenderTexture target{256, 128};
};

TEST_F(CameraTest, WithoutEffectsTheImageGoesStraightToTheTarget) {
    camera->SetTargetTexture(&target);
    const std::uint64_t image = camera->Render();
    EXPECT_NE(image, 0u);
    EXPECT_EQ(target.contents(), image);
    player.StepFrames(1);  // cameras render every frame by themselves
    // Each render makes a new number, so a different value shows that the frame drew again without
    // a call to Render.
    EXPECT_NE(target.contents(), image);
}

TEST_F(CameraTest, EffectsRunInOrderAndTheLastOneWritesTheTarget) {
    camera->SetTargetTexture(&target);
    auto* first = object->AddComponent<RecordingEffect>();
    auto* skipped = object->AddComponent<RecordingEffect>();
    auto* last = object->AddComponent<RecordingEffect>();
    skipped->SetEnabled(false);

    const std::uint64_t image = camera->Render();
    ASSERT_EQ(first->seen.size(), 1u);
    ASSERT_EQ(last->seen.size(), 1u);
    EXPECT_TRUE(skipped->seen.empty());
    EXPECT_EQ(first->seen[0].source, image);
    EXPECT_NE(first->seen[0].destination, &target);  // a temporary between the two
    // Blit carries the number along, so the last effect sees the image the camera drew although it
    // reads from another texture.
    EXPECT_EQ(last->seen[0].source, image);
    EXPECT_EQ(last->seen[0].destination, &target);
    EXPECT_EQ(target.contents(), image);
}

TEST_F(CameraTest, AnEffectThatDoesNotBlitLosesTheImage) {
    camera->SetTargetTexture(&target);
    auto* effect = object->AddComponent<RecordingEffect>();
    effect->passOn = false;
    camera->Render();
    // The effect ran but wrote nothing to its destination, and the camera does not copy the image
    // there in its place.
    EXPECT_EQ(target.contents(), 0u);
}

TEST_F(CameraTest, AFailingEffectIsLoggedAndTheChainGoesOn) {
    camera->SetTargetTexture(&target);
    auto* broken = object->AddComponent<RecordingEffect>();
    broken->fail = true;
    auto* last = object->AddComponent<RecordingEffect>();
    camera->Render();
    EXPECT_TRUE(log->Contains("effect failed"));
    EXPECT_EQ(last->seen.size(), 1u);
}

TEST_F(CameraTest, AnEmptyViewportRendersNothing) {
    camera->SetTargetTexture(&target);
    auto* effect = object->AddComponent<RecordingEffect>();
    // A width of 0 leaves no pixels, so Render returns 0 and the effects are not called at all.
    camera->SetRect({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(camera->Render(), 0u);
    EXPECT_TRUE(effect->seen.empty());
}

TEST_F(CameraTest, PixelRectIsTheViewportOfTheTarget) {
    // From -1 with height 3 the rectangle spans -1 to 2 and is cut to 0 to 1. On the 1080 x 1920
    // screen x is 0.25 * 1080 = 270 and the width 540; on the 256 x 128 target they are 64 and
    // 128.
    camera->SetRect({0.25f, -1.0f, 0.5f, 3.0f});  // cut to the target
    EXPECT_EQ(camera->pixelRect(), engine::Rect(270.0f, 0.0f, 540.0f, 1920.0f));
    camera->SetTargetTexture(&target);
    EXPECT_EQ(camera->pixelRect(), engine::Rect(64.0f, 0.0f, 128.0f, 128.0f));
}

}  // namespace
