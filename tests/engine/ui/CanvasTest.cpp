/*
 * Checks how a canvas gets its pixel area, its rectangle and its scale factor from the screen, a
 * camera or its root canvas. A test changes the resolution, the viewport or a scaler and then
 * steps the player, because most of these changes reach the rectangle only in the next frame. The
 * size in canvas units is the pixel size divided by the scale factor, and the object's local scale
 * makes up for it. Rectangles and scalers matter for root canvases only; nested ones follow their
 * root.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Canvas;
using engine::CanvasScaler;
using engine::Rect;
using engine::RenderMode;
using engine::SceneObject;
using engine::Screen;
using engine::Vector2;

class CanvasTest : public stg_test::PlayerTest {
protected:
    engine::ScopedLogCapture log;
};

// A canvas is a root when no enabled canvas stands above it, so the answer can change when an
// ancestor is disabled, without any change to the canvas itself.
TEST_F(CanvasTest, PixelRectFollowsTheScreenAndNestedCanvasesTheirRoot) {
    Screen::SetResolution(1080, 2340);
    SceneObject* root = SceneObject::CreateUI("Root");
    auto* rootCanvas = root->AddComponent<Canvas>();
    SceneObject* layer = SceneObject::CreateUI("Layer", root->transform());
    auto* nested = layer->AddComponent<Canvas>();
    nested->SetRenderMode(RenderMode::WorldSpace);  // a nested canvas's own mode does not count

    EXPECT_TRUE(rootCanvas->isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), rootCanvas);
    EXPECT_EQ(rootCanvas->pixelRect(), Rect(0.0f, 0.0f, 1080.0f, 2340.0f));
    EXPECT_EQ(nested->pixelRect(), Rect(0.0f, 0.0f, 1080.0f, 2340.0f));

    rootCanvas->SetEnabled(false);  // a disabled canvas above is no root
    EXPECT_TRUE(nested->isRootCanvas());
}

TEST_F(CanvasTest, ACameraCanvasTakesItsCamerasPixels) {
    Screen::SetResolution(1000, 500);
    auto* camera = SceneObject::Create("UICamera")->AddComponent<engine::Camera>();
    camera->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
    auto* canvas = SceneObject::CreateUI("Root")->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    // Without a camera the canvas uses the whole screen, although its mode asks for one.
    EXPECT_EQ(canvas->pixelRect(), Rect(0.0f, 0.0f, 1000.0f, 500.0f));  // no camera yet
    canvas->SetWorldCamera(camera);
    // The camera covers the right half: x is 0.5 * 1000 = 500 and the width is 500.
    EXPECT_EQ(canvas->pixelRect(), Rect(500.0f, 0.0f, 500.0f, 500.0f));
}

TEST_F(CanvasTest, ARootCanvasIsTheScreenInCanvasUnits) {
    Screen::SetResolution(1080, 2340);
    SceneObject* root = SceneObject::CreateUI("Root");
    auto* canvas = root->AddComponent<Canvas>();
    auto* rect = root->GetComponent<engine::RectTransform>();
    // The rectangle is already right when the canvas has been added, before any frame.
    EXPECT_EQ(rect->sizeDelta(), Vector2(1080.0f, 2340.0f));

    canvas->SetScaleFactor(2.0f);
    Screen::SetResolution(2340, 1080);
    player.StepFrames(1);
    // In canvas units the new screen is 2340 / 2 = 1170 by 1080 / 2 = 540; the local scale of 2
    // brings it back to its pixels.
    EXPECT_EQ(rect->sizeDelta(), Vector2(1170.0f, 540.0f));
    EXPECT_FLOAT_EQ(rect->localScale().x, 2.0f);

    // The pixel size is divided by this factor, so zero is turned away with one error and the
    // former value stays.
    canvas->SetScaleFactor(0.0f);  // refused
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
}

// Every factor comes from two ratios, screen width / 1080 and screen height / 1920. Match 0 takes
// the first and match 1 the second. At 2160 x 960 they are 2 and 0.5, whose logarithms cancel out
// at match 0.5, giving 1. Expand takes the smaller ratio and Shrink the larger: for 1080 x 3840
// these are 1 and 2. An empty screen would give a factor of 0, which becomes 1.
TEST_F(CanvasTest, ScaleFactorFromTheScreenAndTheDesignResolution) {
    using Mode = CanvasScaler::ScreenMatchMode;
    struct Case {
        const char* name;
        int width, height;
        Mode mode;
        float match;
        float factor;
    };
    // Design resolution 1080 x 1920.
    const Case cases[] = {
        {"same size", 1080, 1920, Mode::MatchWidthOrHeight, 0.0f, 1.0f},
        {"follows the width", 540, 2340, Mode::MatchWidthOrHeight, 0.0f, 0.5f},
        {"follows the height", 540, 2340, Mode::MatchWidthOrHeight, 1.0f, 2340.0f / 1920.0f},
        {"halfway between on a log scale", 2160, 960, Mode::MatchWidthOrHeight, 0.5f, 1.0f},
        {"expand: the whole design fits", 1080, 3840, Mode::Expand, 0.0f, 1.0f},
        {"shrink: the design fills the screen", 1080, 3840, Mode::Shrink, 0.0f, 2.0f},
        {"an empty screen", 0, 0, Mode::Expand, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Screen::SetResolution(c.width, c.height);
        SceneObject* root = SceneObject::CreateUI("Root");
        auto* canvas = root->AddComponent<Canvas>();
        auto* scaler = root->AddComponent<CanvasScaler>();
        scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({1080.0f, 1920.0f});
        scaler->SetScreenMatchMode(c.mode);
        scaler->SetMatchWidthOrHeight(c.match);
        // The scaler writes its factor to the canvas during the frame, so the factor is read only
        // after this step.
        player.StepFrames(1);
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-5f) << c.name;
        // Removes this case's canvas, so that the next change of resolution meets only the canvas
        // made for it.
        engine::Object::DestroyImmediate(root);
    }
}

// Counts the screen changes it is told.
class CountingCanvas : public Canvas {
public:
    // Counts first and then hands on to the base class, so that the canvas still reacts to the
    // change as usual.
    void OnScreenChanged() override {
        ++screenChanges;
        Canvas::OnScreenChanged();
    }
    int screenChanges = 0;
};

TEST_F(CanvasTest, AScreenChangeReachesACanvasOnceInAFrameAndItsScalerFollows) {
    Screen::SetResolution(1080, 1920);
    SceneObject* root = SceneObject::CreateUI("Root");
    auto* canvas = root->AddComponent<CountingCanvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    auto* rect = root->GetComponent<engine::RectTransform>();
    player.StepFrames(1);
    // The resolution was set before the canvas existed, so the canvas is not told of it as a
    // change.
    EXPECT_EQ(canvas->screenChanges, 0);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);

    // Three changes in one frame are told once, at the start of the next.
    Screen::SetResolution(540, 960);
    Screen::SetOrientation(engine::ScreenOrientation::PortraitUpsideDown);
    Screen::SetSafeArea({0.0f, 40.0f, 540.0f, 880.0f});
    // Until the next frame starts the rectangle still has the old size.
    EXPECT_EQ(rect->sizeDelta(), Vector2(1080.0f, 1920.0f));
    player.StepFrames(1);
    EXPECT_EQ(canvas->screenChanges, 1);
    // 540 / 1080 and 960 / 1920 are both 0.5, so the result does not depend on how width and
    // height are matched.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(rect->sizeDelta(), Vector2(1080.0f, 1920.0f));  // 540 x 960 pixels at 0.5
    EXPECT_FLOAT_EQ(rect->localScale().x, 0.5f);

    // Frames without a new change must not repeat the notification.
    player.StepFrames(2);
    EXPECT_EQ(canvas->screenChanges, 1);
}

TEST_F(CanvasTest, ACameraCanvasFollowsItsCamerasViewport) {
    Screen::SetResolution(1000, 500);
    auto* camera = SceneObject::Create("UICamera")->AddComponent<engine::Camera>();
    SceneObject* root = SceneObject::CreateUI("Root");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    auto* rect = root->GetComponent<engine::RectTransform>();
    player.StepFrames(1);
    EXPECT_EQ(rect->sizeDelta(), Vector2(1000.0f, 500.0f));
    // The screen stays as it is and only the camera's viewport changes; the canvas has to notice
    // that by itself in the next frame.
    camera->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
    player.StepFrames(1);
    EXPECT_EQ(rect->sizeDelta(), Vector2(500.0f, 500.0f));
    engine::Object::DestroyImmediate(camera->sceneObject());  // no camera: the screen again
    player.StepFrames(1);
    EXPECT_EQ(rect->sizeDelta(), Vector2(1000.0f, 500.0f));
}

TEST_F(CanvasTest, ARootCanvasTakesItsRectangleBackFromWhoeverSetIt) {
    SceneObject* root = SceneObject::CreateUI("Root");
    root->AddComponent<Canvas>();
    auto* rect = root->GetComponent<engine::RectTransform>();
    // A root canvas owns its size: a value set from outside lasts only until the next frame, when
    // the screen's size is written again.
    rect->SetSizeDelta({10.0f, 10.0f});
    player.StepFrames(1);
    EXPECT_EQ(rect->sizeDelta(), Vector2(1080.0f, 1920.0f));
}

TEST_F(CanvasTest, AScalerLeavesNestedCanvasesAlone) {
    SceneObject* root = SceneObject::CreateUI("Root");
    root->AddComponent<Canvas>();
    SceneObject* layer = SceneObject::CreateUI("Layer", root->transform());
    auto* nested = layer->AddComponent<Canvas>();
    auto* scaler = layer->AddComponent<CanvasScaler>();
    // A factor set through the scaler of a nested canvas has no effect; the canvas keeps its 1.
    scaler->SetScaleFactor(3.0f);
    player.StepFrames(1);
    EXPECT_FLOAT_EQ(nested->scaleFactor(), 1.0f);
}

}  // namespace
