/*
 * Runs the launcher's screen code against a simulated player and reads back what it did. A test
 * sets the platform and screen values, adds components to a new scene object, steps frames so that
 * they start and update, then checks anchors, event counts, log lines or flags. Some answers are
 * read straight after AddComponent and others only after a frame, so the place of each StepFrames
 * call matters. The orientation and resolution events and the simulated device are static and
 * outlive a player, which is why the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "launcher/FixedSizeCamera.h"
#include "launcher/SafeArea.h"
#include "launcher/UICameraPostProcess.h"
#include "launcher/UIScaler.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Application;
using engine::Rect;
using engine::RuntimePlatform;
using engine::SceneObject;
using engine::Screen;
using engine::ScreenOrientation;
using engine::Vector2;

// A fresh player: its screen, its application values and the scalers' shared state start anew.
// The events and the simulated device are the program's, cleared here.
class ScreenAdaptationTest : public stg_test::PlayerTest {
protected:
    // Cleared at both ends: the constructor guards against state left by earlier code in the
    // process, the destructor keeps this test's handlers from reaching the next one.
    ScreenAdaptationTest() { ClearProgramState(); }
    ~ScreenAdaptationTest() override { ClearProgramState(); }

    static void ClearProgramState() {
        // The handlers that tests add point at a Changes object on the test's own stack. One left
        // behind would be called on a dead object at the next raise.
        UIScaler::onOrientationChange().Clear();
        UIScaler::onResolutionChange().Clear();
        // The reset value is the iPhoneXsMax device, not None. A test that wants no simulation
        // beside a SafeArea component has to set Sim itself.
        SafeArea::Sim = SafeArea::SimDevice::iPhoneXsMax;
    }
    // Each case of a table as a new run of the program.
    void Reset() {
        // The restart comes first, so whatever the ending player did to the static state is wiped
        // too.
        RestartPlayer();
        ClearProgramState();
    }

    // A canvas that fits itself to the safe area, anchored once it has started.
    UIScaler* AddScaledCanvas(const std::string& name, bool withSafeArea = false) {
        // The scaler goes on last, so the canvas and the optional SafeArea are already beside it
        // when it is added. Callers may ask for GetSafeArea() before any frame has run.
        SceneObject* object = SceneObject::CreateUI(name);
        object->AddComponent<engine::Canvas>();
        if (withSafeArea) object->AddComponent<SafeArea>();
        return object->AddComponent<UIScaler>();
    }
    // Dereferences the scaler's own transform, so the object must have a RectTransform; the
    // callers build theirs with CreateUI. One test calls this before the first frame, which needs
    // the transform to be set as soon as the scaler is added.
    static engine::RectTransform& RectOf(UIScaler* scaler) { return *scaler->safeAreaTransform; }

    engine::ScopedLogCapture log;
};

void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    // The tolerance absorbs float rounding of quotients such as 90 / 2340. It stays far below one
    // pixel, which on a 2688 high screen is about 0.00037.
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
}

TEST_F(ScreenAdaptationTest, CanvasesAreAnchoredToTheSafeArea) {
    using O = ScreenOrientation;
    // Rects are x, y, width, height in pixels, and anchors are fractions of the screen: the
    // minimum is x / width and y / height, the maximum is the far edge over the same size. In the
    // first case y runs from 90 to 90 + 2160 = 2250, so the anchors are 90 / 2340 = 0.03846154 and
    // 2250 / 2340 = 0.96153846.
    struct Case {
        const char* name;
        RuntimePlatform platform;
        int width, height;
        O orientation;
        // Without a value the player's own default after the restart is used, and the expected
        // area is then the full screen, unless the editor simulation replaces it.
        std::optional<Rect> screenSafeArea;
        bool simulator;  // a SafeArea component beside the scaler
        // Has an effect only when the platform is the editor, a SafeArea sits beside the scaler
        // and the screen is 1242 x 2688. The last three cases each break one of these conditions
        // or choose None, and then the screen's own area is used.
        SafeArea::SimDevice sim;
        // What GetSafeArea() returns, in pixels. In landscape the bottom inset is added back while
        // the top edge stays: y 60 and height 1000 become y 0 and height 1060.
        Rect applied;
        Vector2 anchorMin, anchorMax;
    };
    const auto phone = RuntimePlatform::Android;
    const auto editor = RuntimePlatform::LinuxEditor;
    const auto none = SafeArea::SimDevice::None;
    const auto xsMax = SafeArea::SimDevice::iPhoneXsMax;
    // The simulated phone is given as fractions of the height: 0.03794643 * 2688 is about 102
    // pixels at the bottom and 0.9129464 * 2688 about 2454 pixels of usable height, so the upper
    // anchor is 2556 / 2688, about 0.9509.
    const Case cases[] = {
        {"portrait notch and home bar",
         phone,
         1080,
         2340,
         O::Portrait,
         Rect(0, 90, 1080, 2160),
         false,
         none,
         Rect(0, 90, 1080, 2160),
         {0.0f, 0.03846154f},
         {1.0f, 0.96153846f}},
        {"landscape gives the bottom inset back",
         phone,
         2340,
         1080,
         O::LandscapeLeft,
         Rect(90, 60, 2160, 1000),
         false,
         none,
         Rect(90, 0, 2160, 1060),
         {90.0f / 2340.0f, 0.0f},
         {2250.0f / 2340.0f, 1060.0f / 1080.0f}},
        {"landscape without a bottom inset",
         phone,
         2340,
         1080,
         O::LandscapeRight,
         Rect(0, 0, 2250, 1080),
         false,
         none,
         Rect(0, 0, 2250, 1080),
         {0.0f, 0.0f},
         {2250.0f / 2340.0f, 1.0f}},
        {"landscape-left counts as landscape even when tall",
         phone,
         1080,
         2340,
         O::LandscapeLeft,
         Rect(0, 90, 1080, 2160),
         false,
         none,
         Rect(0, 0, 1080, 2250),
         {0.0f, 0.0f},
         {1.0f, 2250.0f / 2340.0f}},
        {"a wide window in portrait counts as landscape",
         RuntimePlatform::LinuxPlayer,
         2340,
         1080,
         O::Portrait,
         Rect(90, 60, 2160, 1000),
         false,
         none,
         Rect(90, 0, 2160, 1060),
         {90.0f / 2340.0f, 0.0f},
         {2250.0f / 2340.0f, 1060.0f / 1080.0f}},
        {"no notch: the whole canvas",
         phone,
         1080,
         1920,
         O::Portrait,
         std::nullopt,
         false,
         none,
         Rect(0, 0, 1080, 1920),
         {0.0f, 0.0f},
         {1.0f, 1.0f}},
        {"editor simulates the phone of that screen",
         editor,
         1242,
         2688,
         O::Portrait,
         std::nullopt,
         true,
         xsMax,
         Rect(0, 2688 * 0.03794643f, 1242, 2688 * 0.9129464f),
         {0.0f, 0.03794643f},
         {1.0f, 0.03794643f + 0.9129464f}},
        {"editor simulation switched off",
         editor,
         1242,
         2688,
         O::Portrait,
         Rect(0, 100, 1242, 2500),
         true,
         none,
         Rect(0, 100, 1242, 2500),
         {0.0f, 100.0f / 2688.0f},
         {1.0f, 2600.0f / 2688.0f}},
        {"editor with another screen size",
         editor,
         1080,
         1920,
         O::Portrait,
         Rect(0, 100, 1080, 1720),
         true,
         xsMax,
         Rect(0, 100, 1080, 1720),
         {0.0f, 100.0f / 1920.0f},
         {1.0f, 1820.0f / 1920.0f}},
        {"that screen size on a phone is not simulated",
         phone,
         1242,
         2688,
         O::Portrait,
         Rect(0, 100, 1242, 2500),
         true,
         xsMax,
         Rect(0, 100, 1242, 2500),
         {0.0f, 100.0f / 2688.0f},
         {1.0f, 2600.0f / 2688.0f}},
    };
    for (const Case& c : cases) {
        // Without a new run, a case that sets no safe area would inherit the one of the case
        // before.
        Reset();
        Application::SetPlatform(c.platform);
        Screen::SetResolution(c.width, c.height);
        Screen::SetOrientation(c.orientation);
        if (c.screenSafeArea) Screen::SetSafeArea(*c.screenSafeArea);
        // Set after Reset(), which puts the simulated device back to its default.
        SafeArea::Sim = c.sim;
        UIScaler* scaler = AddScaledCanvas("Canvas", c.simulator);
        // The area can be read at once, while the anchors are written only when the scaler has
        // started, hence the frame before the next checks.
        EXPECT_EQ(scaler->GetSafeArea(), c.applied) << c.name;
        player.StepFrames(1);
        ExpectNear(RectOf(scaler).anchorMin(), c.anchorMin, c.name);
        ExpectNear(RectOf(scaler).anchorMax(), c.anchorMax, c.name);
        // Removed at once rather than at a later frame, so no live scaler is carried into the next
        // case's restart.
        engine::Object::DestroyImmediate(scaler->sceneObject());
    }
}

TEST_F(ScreenAdaptationTest, AnchorsStayWhenTheCanvasCannotBeMeasured) {
    // A screen of 0 x 0 gives the anchor quotients nothing to divide by. The scaler must then
    // leave the anchors as they are and log a warning that names the object.
    Screen::SetResolution(0, 0);
    UIScaler* empty = AddScaledCanvas("Empty");
    SceneObject* bare = SceneObject::CreateUI("NoCanvas");
    auto* noCanvas = bare->AddComponent<UIScaler>();
    // Taken before the frame in which the scaler starts, so it holds the anchor the object was
    // created with.
    const Vector2 before = RectOf(empty).anchorMin();
    player.StepFrames(1);
    EXPECT_EQ(RectOf(empty).anchorMin(), before);
    // Half and half is the anchor a new UI object has, so this shows that the scaler wrote
    // nothing.
    EXPECT_EQ(RectOf(noCanvas).anchorMax(), Vector2(0.5f, 0.5f));
    EXPECT_TRUE(log->Has(engine::LogLevel::Warning,
                         "UIScaler.ApplySafeArea: the canvas of Empty has no pixels"));
    EXPECT_TRUE(
        log->Has(engine::LogLevel::Warning, "UIScaler.ApplySafeArea: no canvas on NoCanvas"));
}

// Counts the change events.
struct Changes {
    int orientation = 0;
    int resolution = 0;
    // Holds the answer of the latest raise, read from inside the handler. It proves that the
    // shared landscape flag is already up to date when the event reaches its listeners.
    bool landscapeSeen = false;
    void Orientation() {
        ++orientation;
        landscapeSeen = UIScaler::isLandscape();
    }
    void Resolution() {
        ++resolution;
        landscapeSeen = UIScaler::isLandscape();
    }
};

TEST_F(ScreenAdaptationTest, OnlyTheFirstLiveInstanceWatchesTheResolution) {
    Changes changes;
    UIScaler::onResolutionChange().Add({&changes, &Changes::Resolution});
    UIScaler* first = AddScaledCanvas("First");
    // Lets the first instance start and record the present size; the change below is measured
    // against that record.
    player.StepFrames(1);
    // Changed before the second instance exists. Had its creation overwritten the shared record
    // with 1920 x 1080, the next frame would find no difference and the count would stay 0.
    Screen::SetResolution(1920, 1080);
    UIScaler* second = AddScaledCanvas("Second");  // created later: keeps the first's record
    player.StepFrames(1);
    EXPECT_EQ(changes.resolution, 1);  // one raise, though two instances run
    EXPECT_TRUE(changes.landscapeSeen);
    EXPECT_TRUE(UIScaler::isLandscape());

    player.StepFrames(2);  // nothing changed since
    EXPECT_EQ(changes.resolution, 1);

    engine::Object::Destroy(first->sceneObject());
    // This frame completes the destruction before the size changes, so the next raise can only
    // come from the second instance.
    player.StepFrames(1);
    Screen::SetResolution(1080, 1920);
    player.StepFrames(1);
    EXPECT_EQ(changes.resolution, 2);  // the second one watches now
    EXPECT_FALSE(UIScaler::isLandscape());
    EXPECT_NE(second, nullptr);
}

TEST_F(ScreenAdaptationTest, APhoneFollowsOrientationAndSafeAreaChanges) {
    Application::SetPlatform(RuntimePlatform::Android);
    Screen::SetResolution(1080, 2340);
    Screen::SetSafeArea({0, 90, 1080, 2160});
    // Both events are counted, since the test must also show that the resolution event stays
    // silent on a phone.
    Changes changes;
    UIScaler::onOrientationChange().Add({&changes, &Changes::Orientation});
    UIScaler::onResolutionChange().Add({&changes, &Changes::Resolution});
    UIScaler* first = AddScaledCanvas("First");
    UIScaler* second = AddScaledCanvas("Second");
    // Starts both scalers in portrait, so that the turn below is a change and not their first
    // reading.
    player.StepFrames(1);

    // All three screen values change before the next frame, as in a real turn, so the scalers see
    // a single change and raise one event.
    Screen::SetResolution(2340, 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    Screen::SetSafeArea({90, 60, 2160, 1020});
    player.StepFrames(1);
    EXPECT_EQ(changes.orientation, 1);
    EXPECT_EQ(changes.resolution, 0);  // a phone reports the turn, not the new size
    EXPECT_TRUE(changes.landscapeSeen);
    for (UIScaler* scaler : {first, second}) {  // every instance re-anchored
        // The area x 90, y 60, 2160 x 1020 gives its bottom inset back and becomes y 0, height
        // 1080. The anchors therefore run from 90 / 2340 to 2250 / 2340 across and over the full
        // height.
        ExpectNear(RectOf(scaler).anchorMin(), {90.0f / 2340.0f, 0.0f}, scaler->name().c_str());
        ExpectNear(RectOf(scaler).anchorMax(), {2250.0f / 2340.0f, 1.0f}, scaler->name().c_str());
    }

    // The bottom inset makes the per-frame check differ every frame, but re-anchoring happens
    // only when the screen's own safe area changed.
    RectOf(second).SetAnchorMin({0.0f, 0.0f});
    // The anchor just written by hand is a marker: a re-anchoring in one of these frames would put
    // x back to 90 / 2340.
    player.StepFrames(3);
    EXPECT_EQ(RectOf(second).anchorMin(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(changes.orientation, 1);
}

TEST_F(ScreenAdaptationTest, CanvasAndSafeAreaSizes) {
    // Asked before any scaler exists, because these static queries answer from live instances.
    EXPECT_EQ(UIScaler::GetCanvasSize(), Vector2(0.0f, 0.0f));  // no instance: zero, no crash
    EXPECT_EQ(UIScaler::GetSafeAreaSize(), Vector2(0.0f, 0.0f));

    SceneObject* plain = SceneObject::Create("Plain");  // no rect transform
    plain->AddComponent<engine::Canvas>();
    plain->AddComponent<UIScaler>();
    EXPECT_EQ(UIScaler::GetCanvasSize(), Vector2(0.0f, 0.0f));

    SceneObject* parent = SceneObject::CreateUI("Parent");
    parent->GetComponent<engine::RectTransform>()->SetSizeDelta({1000.0f, 2000.0f});
    SceneObject* child = SceneObject::CreateUI("Safe", parent->transform());
    auto* rect = child->GetComponent<engine::RectTransform>();
    // With anchors stretched over the whole parent, the size delta is added to the parent's size:
    // 1000 - 40 = 960 and 2000 - 100 = 1900.
    rect->SetSizeDelta({-40.0f, -100.0f});
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    child->AddComponent<UIScaler>();
    EXPECT_EQ(UIScaler::GetCanvasSize(), Vector2(0.0f, 0.0f));  // the first, plain instance
    // The safe area's size comes from the child although the plain scaler was added first, so the
    // two queries need not answer from the same instance.
    EXPECT_EQ(UIScaler::GetSafeAreaSize(), Vector2(960.0f, 1900.0f));
}

TEST_F(ScreenAdaptationTest, FullSceneMeansAtLeastTwiceAsTallAsWide) {
    struct Case {
        int width, height;
        bool full;
    };
    // Height over width decides: 2340 / 1080 is about 2.17 and counts, 1920 / 1080 about 1.78 does
    // not. A width of 0 must give false rather than an endless ratio.
    const Case cases[] = {
        {1080, 2340, true},  {1080, 1920, false}, {1080, 3240, true},
        {2340, 1080, false}, {0, 1920, false},
    };
    for (const Case& c : cases) {
        Screen::SetResolution(c.width, c.height);
        EXPECT_EQ(SafeArea::isFullScene(), c.full) << c.width << " x " << c.height;
    }
}

TEST_F(ScreenAdaptationTest, ASafeAreaWithoutARectTransformRemovesItsObject) {
    SceneObject* plain = SceneObject::Create("Plain");
    // The component has its own object destroyed, after which the raw pointer dangles. The Ref
    // turns null instead and can still be asked.
    const engine::Ref<SceneObject> ref(plain);
    plain->AddComponent<SafeArea>();
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "SafeArea: cannot apply a safe area, the object has no RectTransform: "
                         "Plain"));
    // The error is logged as soon as the component is added, but the object is gone only after a
    // frame.
    player.StepFrames(1);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(ScreenAdaptationTest, FixedSizeCameraRecordsATabletShapedScreen) {
    // 2048 / 1536 is 4:3, about 1.33, against about 2.17 for the second screen. The flag is read
    // with no frame in between, so it has to be set while the component is added.
    Screen::SetResolution(1536, 2048);
    EXPECT_TRUE(SceneObject::Create("Tablet")->AddComponent<FixedSizeCamera>()->m_isIpad);
    Screen::SetResolution(2340, 1080);
    EXPECT_FALSE(SceneObject::Create("Phone")->AddComponent<FixedSizeCamera>()->m_isIpad);
}

TEST_F(ScreenAdaptationTest, PostProcessKeepsTheLastImageAndPassesItOn) {
    SceneObject* object = SceneObject::Create("UICamera");
    auto* camera = object->AddComponent<engine::Camera>();
    engine::RenderTexture target(540, 960);
    camera->SetTargetTexture(&target);
    auto* post = object->AddComponent<UICameraPostProcess>();
    // Nothing is kept until the camera has rendered once, so users of CurrentRt must expect null.
    EXPECT_EQ(post->CurrentRt.Get(), nullptr);
    // Render() returns a value that identifies the image. Finding it in both the kept texture and
    // the camera's target shows that the effect copies the image and still passes it on.
    const std::uint64_t image = camera->Render();
    ASSERT_NE(post->CurrentRt.Get(), nullptr);
    EXPECT_EQ(post->CurrentRt->contents(), image);
    EXPECT_EQ(target.contents(), image);
}

}  // namespace
