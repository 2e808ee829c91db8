// The input widgets: the long-press bind, the press-scale feedback, the pass-through of pointer
// events, the polygon input block, and keeping an object across scene loads.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PolygonCollider2D.h"
#include "engine/ui/TestPointer.h"
#include "foundation/CountDownMgr.h"
#include "foundation/MgrCenter.h"
#include "foundation/Singleton.h"
#include "tests/foundation/FoundationTestSupport.h"
#include "tests/support/UIHits.h"
#include "ui/binding/UIEvent.h"
#include "ui/binding/UIEventBaseHelper.h"
#include "ui/widgets/KeepOnSceneLoadSelf.h"
#include "ui/widgets/LumoClickEffect.h"
#include "ui/widgets/LumoClickEventPenetration.h"
#include "ui/widgets/UIBlock.h"
#include "ui/widgets/UIEventBindPress.h"

namespace {

using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using LumoBind::UIEventBindPress;
using LumoFramework::CountDownMgr;
using LumoFramework::SingletonMgr;
using stg_test::HitsAt;

// A 1000 x 500 screen, an event system and an overlay canvas.
// With the singleton registry closed, as at start-up, and a log capture.
class InputWidgetsTest : public foundationtest::PlayerTest {
protected:
    InputWidgetsTest() {
        // The size fixes the canvas centre at (500, 250), the point at which most tests press.
        engine::Screen::SetResolution(1000, 500);
        SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = SceneObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
    }
    // The texts logged as errors, oldest first.
    std::vector<std::string> Errors() const {
        // Keeps error records and leaves out other levels, so a test that expects an empty list is
        // not disturbed by warnings or information.
        std::vector<std::string> lines;
        for (const engine::LogRecord& record : capture->Records()) {
            if (record.level == engine::LogLevel::Error) lines.push_back(record.text);
        }
        return lines;
    }

    // An image of `size` at `position` from the canvas's centre.
    SceneObject* NewImage(const std::string& name, Vector2 size, Vector2 position = {},
                          engine::Transform* parent = nullptr) {
        // Without a parent the image goes directly under the canvas. Among siblings the later one
        // is drawn on top and is hit first, so the order of creation matters to the tests that
        // stack images.
        SceneObject* object =
            SceneObject::CreateUI(name, parent != nullptr ? parent : canvas->transform());
        auto* rect = object->GetComponent<RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        object->AddComponent<engine::Image>();
        return object;
    }

    SceneObject* canvas = nullptr;
};

// ---- The long-press bind
// --------------------------------------------------------------------------

// A 400 x 400 button at the screen's centre (x 300 to 700) with an event table and a press bind.
const char* const kPressButton = R"({"objects": [
  {"name": "Press", "rectTransform": {"sizeDelta": [400, 400]}, "components": [
    {"type": "engine.Image"},
    {"type": "engine.Button"},
    {"type": "LumoBind.UIBindEventTable", "fields": {"m_EventDic": {
      "u_EventPress": {"m_EventName": "u_EventPress", "AllEventParamType": []}}}},
    {"type": "LumoBind.UIEventBindPress", "fields": {"m_EventName": "u_EventPress",
      "m_PressTime": 1.0}}]}
]})";

class PressBindTest : public InputWidgetsTest {
protected:
    // The work is done here and not in a constructor because the fatal assertions need a function
    // returning void. The singleton registry is opened first, then the timer manager is
    // registered, and only then is the button created whose bind will start timers.
    void SetUp() override {
        SingletonMgr::Initialize();
        timers = CountDownMgr::Inst();
        engine::Task<bool> registered = LumoFramework::MgrCenter::Inst()->Register(timers.get());
        // The registration has to finish without a frame. The short circuit keeps Result() from
        // being called on a pending task.
        ASSERT_TRUE(registered.IsCompleted() && registered.Result());

        asset = engine::TemplateAsset::FromJson(nlohmann::ordered_json::parse(kPressButton),
                                                "Press", {}, "Press.json");
        ASSERT_NE(asset, nullptr);
        button = engine::Instantiate(*asset, canvas->transform());
        ASSERT_NE(button, nullptr);
        bind = button->GetComponent<UIEventBindPress>();
        ASSERT_NE(bind->UIEvent(), nullptr);
        // Counts how often the bind raises its event, which is what these tests compare.
        LumoBind::UIEventBaseHelper::AddEvent(*bind->UIEvent(),
                                              LumoBind::UIEventDelegate<>([this] { ++raised; }));
        player.StepFrames(1);
    }

    std::shared_ptr<CountDownMgr> timers;
    std::unique_ptr<engine::TemplateAsset> asset;
    SceneObject* button = nullptr;
    UIEventBindPress* bind = nullptr;
    int raised = 0;
    engine::TestPointer finger;
};

TEST_F(PressBindTest, RaisesOnceThePointerWasHeldLongEnoughWithinRange) {
    struct Case {
        const char* what;
        double releaseAfter;  // seconds held before the release
        float moveX;          // pixels moved right while held
        int raised;
    };
    // The template's press time is 1 second, so 0.5 s is too short and 1.1 s is enough. A drift of
    // 50 pixels is accepted and 60 is refused in either direction. The button covers x 300 to 700,
    // so 560 and 440 are still on it: the distance refuses the press, not an exit.
    const Case cases[] = {
        {"released after 0.5 s", 0.5, 0, 0},     {"held 1.1 s", 1.1, 0, 1},
        {"held, moved 50 px", 1.1, 50, 1},       {"held, moved 60 px", 1.1, 60, 0},
        {"held, moved 60 px left", 1.1, -60, 0},
    };
    for (const Case& c : cases) {
        raised = 0;
        finger.Press({500, 250});
        finger.MoveTo({500 + c.moveX, 250});
        player.AdvanceSeconds(c.releaseAfter);
        finger.Release();
        // Goes on past the press time after the release. For the 0.5 s case that makes 1.5 s in
        // all, so a timer that the release failed to cancel would raise the event here.
        player.AdvanceSeconds(1.0);
        EXPECT_EQ(raised, c.raised) << c.what;
        // The stored position is that of the pointer down; the moves do not change it.
        EXPECT_EQ(bind->lastPos(), (Vector2{500, 250})) << c.what;
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(PressBindTest, APressTimeOfZeroRaisesOnPointerDownUnlessNotInteractable) {
    bind->m_PressTime = 0.0f;
    finger.Press({500, 250});
    // Raised during the press itself, before any time passes and before the release.
    EXPECT_EQ(raised, 1);
    finger.Release();

    button->GetComponent<engine::Button>()->SetInteractable(false);
    finger.Press({500, 250});
    // The count stays at 1: a button that is not interactable refuses the immediate path too.
    EXPECT_EQ(raised, 1);
    finger.Release();
}

TEST_F(PressBindTest, SkipExitIgnoresAPressDuringWhichThePointerLeft) {
    for (const bool skipExit : {true, false}) {
        raised = 0;
        bind->m_SkipExit = skipExit;
        finger.Press({500, 250});
        finger.MoveTo({900, 250});  // out of the button
        // Coming back to the exact starting point rules out the distance check as a reason for
        // refusal. The exit flag stays set after the return, and m_SkipExit decides whether it
        // counts.
        finger.MoveTo({500, 250});  // and back
        EXPECT_TRUE(bind->pointerExit());
        player.AdvanceSeconds(1.1);
        finger.Release();
        EXPECT_EQ(raised, skipExit ? 0 : 1) << "m_SkipExit " << skipExit;
    }
}

TEST_F(PressBindTest, APressWhosePointerUpNeverCameDoesNotRefuseTheNextOne) {
    // The finger is lifted somewhere that never tells the button: a pointer down alone.
    engine::PointerEventData lost;
    lost.position = {500, 250};
    // Calls the handler directly, with no raycast and no pointer tracking, so no pointer up will
    // follow. The event is still raised once the press time is over.
    engine::ExecuteEvents::Execute<engine::IPointerDownHandler>(button, lost);
    player.AdvanceSeconds(1.1);
    EXPECT_EQ(raised, 1);

    // The second press must start its own timer although the first one had no release. The empty
    // error list shows that the timer manager did not refuse it as a duplicate.
    finger.Press({500, 250});
    player.AdvanceSeconds(1.1);
    finger.Release();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(Errors(), std::vector<std::string>{}) << "no duplicate-callback refusal";
}

TEST_F(PressBindTest, DisablingTheBindMidPressCancelsIt) {
    finger.Press({500, 250});
    player.StepFrames(5);
    // Confirms that a timer is really running before the bind is disabled; otherwise the count of
    // 0 further down would prove nothing.
    EXPECT_EQ(timers->AtCount(), 1);
    bind->SetEnabled(false);
    player.AdvanceSeconds(1.1);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(timers->AtCount(), 0);
    finger.Release();

    // Enabled again so that the second half tests destruction and not the disabled state. A frame
    // is stepped after Destroy before the next press.
    bind->SetEnabled(true);
    engine::Object::Destroy(bind);
    player.StepFrames(1);
    finger.Press({500, 250});
    player.AdvanceSeconds(1.1);
    EXPECT_EQ(raised, 0) << "a destroyed bind raises nothing";
}

// ---- Press feedback
// -------------------------------------------------------------------------------

TEST_F(InputWidgetsTest, AClickEffectShrinksOnlyAUsableButtonButAlwaysTweensBack) {
    SceneObject* object = NewImage("Button", {200, 200});
    auto* button = object->AddComponent<engine::Button>();
    auto* effect = object->AddComponent<LumoFramework::LumoClickEffect>();
    // Both tweens take 0.1 s and the test advances 0.2 s after each pointer event, so the scale is
    // read once the tween has come to rest.
    effect->scaleTime = 0.1f;
    effect->popTime = 0.1f;
    auto* rect = object->GetComponent<RectTransform>();
    EXPECT_EQ(effect->atScale(), (Vector3{1, 1, 1}));
    EXPECT_NEAR(effect->targetScale().x, 0.9f, 1e-6f);

    engine::TestPointer finger;
    finger.Press({500, 250});
    player.AdvanceSeconds(0.2);
    EXPECT_NEAR(rect->localScale().x, 0.9f, 1e-5f);
    finger.Release();
    player.AdvanceSeconds(0.2);
    EXPECT_NEAR(rect->localScale().x, 1.0f, 1e-5f);

    button->SetInteractable(false);
    finger.Press({500, 250});
    player.AdvanceSeconds(0.2);
    EXPECT_EQ(rect->localScale(), (Vector3{1, 1, 1})) << "not interactable: no shrink";
    // The scale is moved away from 1 by hand. The refused press left it at exactly 1, so without
    // this step a release that did nothing would look the same as one that tweens back.
    rect->SetLocalScale({0.5f, 0.5f, 0.5f});
    finger.Release();
    player.AdvanceSeconds(0.2);
    EXPECT_NEAR(rect->localScale().x, 1.0f, 1e-5f) << "the release tweens back anyway";
}

// ---- Pass-through -------------------------------------------------------------------------------

// Records the pointer events it gets as "<object>.<event>".
class PointerLog : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerClickHandler {
public:
    // Holds the bare event names in order of arrival, so a test can compare the whole sequence of
    // a click.
    std::vector<std::string> events;
    void OnPointerDown(engine::PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(engine::PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(engine::PointerEventData&) override { events.push_back("click"); }
};

TEST_F(InputWidgetsTest, APassThroughHandsItsEventsToTheObjectBelow) {
    SceneObject* below = NewImage("Below", {200, 200});
    auto* record = below->AddComponent<PointerLog>();
    SceneObject* top = NewImage("Top", {200, 200});
    auto* pass = top->AddComponent<LumoFramework::LumoClickEventPenetration>();
    player.StepFrames(1);
    // Establishes the stacking that the test relies on: the pass-through is the first hit and the
    // logging image is directly behind it.
    ASSERT_EQ(HitsAt({500, 250}), (std::vector<std::string>{"Top", "Below"}));

    engine::TestPointer finger;
    finger.Click({500, 250});
    EXPECT_EQ(record->events, (std::vector<std::string>{"down", "up", "click"}));

    record->events.clear();
    // Turns off the passing of one kind of event; down and click still reach the object below.
    pass->Up = false;
    finger.Click({500, 250});
    EXPECT_EQ(record->events, (std::vector<std::string>{"down", "click"}));

    // As the last hit it has nothing to pass on to.
    record->events.clear();
    // The image is 200 wide, so at 300 right of the centre it covers x 700 to 900 and is no longer
    // under the click at 500.
    below->GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
    finger.Click({500, 250});
    EXPECT_TRUE(record->events.empty());
}

TEST_F(InputWidgetsTest, APassThroughThatGetsItsOwnEventBackStops) {
    // Its child draws behind it (a canvas sorted lower) and handles nothing: the event passed to
    // the child's hierarchy comes back to the pass-through itself.
    SceneObject* top = NewImage("Top", {200, 200});
    top->AddComponent<LumoFramework::LumoClickEventPenetration>();
    SceneObject* child = NewImage("Child", {200, 200}, {}, top->transform());
    auto* childCanvas = child->AddComponent<engine::Canvas>();
    // A child normally draws over its parent. Overriding the sorting with -1 puts it behind, and
    // its nested canvas needs a raycaster of its own to be hit.
    childCanvas->SetOverrideSorting(true);
    childCanvas->SetSortingOrder(-1);
    child->AddComponent<engine::GraphicRaycaster>();
    player.StepFrames(1);
    ASSERT_EQ(HitsAt({500, 250}), (std::vector<std::string>{"Top", "Child"}));

    engine::TestPointer finger;
    finger.Click({500, 250});
    const std::string back =
        "LumoClickEventPenetration: Top got back the event it passed on; not passed again";
    // One click sends three events, and each comes back and is reported once. Without the stop,
    // the pass-through would keep handing the event to itself.
    EXPECT_EQ(Errors(), (std::vector<std::string>{back, back, back})) << "down, up and click";
}

// ---- The polygon block
// ----------------------------------------------------------------------------

TEST_F(InputWidgetsTest, APolygonBlockCatchesPointsInsideItsColliderOnly) {
    // The overlay pass has to come first, because the second pass switches the shared canvas to
    // camera mode and does not switch it back. The same screen points are expected to behave alike
    // in both.
    for (const bool withCamera : {false, true}) {
        if (withCamera) {
            SceneObject* cameraObject = SceneObject::Create("UICamera", canvas->transform());
            auto* camera = cameraObject->AddComponent<engine::Camera>();
            camera->SetOrthographic(true);
            cameraObject->transform()->SetLocalPosition({0, 0, -1000});
            auto* render = canvas->GetComponent<engine::Canvas>();
            render->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
            render->SetWorldCamera(camera);
        }
        SceneObject* object = SceneObject::CreateUI("Poly", canvas->transform());
        object->GetComponent<RectTransform>()->SetSizeDelta({400, 400});
        auto* collider = object->AddComponent<engine::PolygonCollider2D>();
        // The object's centre is at (500, 250), so the screen point (350, 100) is (-150, -150)
        // locally and lies inside the triangle. (650, 400) is (150, 150): within the 400 x 400
        // rectangle but beyond the slanted edge x + y = 0, so it must miss.
        collider->SetPoints({{-200, -200}, {200, -200}, {-200, 200}});  // the lower-left half
        object->AddComponent<LumoFramework::UIBlockPolygon>();
        player.StepFrames(1);
        EXPECT_EQ(HitsAt({350, 100}), std::vector<std::string>{"Poly"}) << withCamera;
        EXPECT_TRUE(HitsAt({650, 400}).empty()) << withCamera;
        // Destroyed immediately so that the next check, made in the same frame, already finds the
        // block without its collider.
        engine::Object::DestroyImmediate(collider);
        EXPECT_TRUE(HitsAt({350, 100}).empty()) << "no collider, no hit";
        engine::Object::DestroyImmediate(object);
    }
}

// ---- Kept across scene loads
// ----------------------------------------------------------------------

TEST_F(InputWidgetsTest, AKeptObjectOutlivesASceneLoad) {
    SceneObject* kept = SceneObject::Create("Kept");
    kept->AddComponent<LumoFramework::KeepOnSceneLoadSelf>();
    // The raw pointers must not be used once a load may have destroyed their objects. A Ref can
    // still be tested then, and is false when its object is gone.
    const engine::Ref<SceneObject> keptRef(kept);
    // The control: it has no keeping component, and its disappearance proves that the load really
    // clears the old scene.
    const engine::Ref<SceneObject> other(SceneObject::Create("Other"));
    engine::SceneManager::LoadScene("Next");
    player.StepFrames(2);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(other);
}

}  // namespace
