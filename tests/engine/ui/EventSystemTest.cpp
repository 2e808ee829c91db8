// Pointer ray casts, the events a pointer raises, screen points on rectangles, camera projections
// and 2D polygon point tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PolygonCollider2D.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/TestPointer.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/Trace.h"
#include "tests/support/UIHits.h"

namespace {

using engine::Camera;
using engine::Canvas;
using engine::Image;
using engine::PointerEventData;
using engine::RectTransform;
using engine::RenderMode;
using engine::SceneObject;
using engine::Screen;
using engine::TestPointer;
using engine::Vector2;
using engine::Vector3;
using stg_test::HitsAt;
using stg_test::TakeTrace;
using stg_test::Trace;

// Shared setup for the tests below: a player from the base class, a 1000 x 500 screen and one
// event system. An overlay canvas without a scaler uses one unit per pixel, so a graphic at offset
// (0, 0) is centred on (500, 250), and the test points are worked out from there.
class EventSystemTest : public stg_test::PlayerTest {
protected:
    EventSystemTest() {
        Screen::SetResolution(1000, 500);
        SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }

    // A root canvas that pointers can hit.
    SceneObject* NewCanvas(const char* name = "Canvas") {
        SceneObject* object = SceneObject::CreateUI(name);
        object->AddComponent<Canvas>();
        object->AddComponent<engine::GraphicRaycaster>();
        return object;
    }
    // An image of `size` whose centre is `offset` from its parent's centre.
    static SceneObject* NewImage(SceneObject* parent, const char* name, Vector2 size,
                                 Vector2 offset = {}) {
        SceneObject* object = SceneObject::CreateUI(name, parent->transform());
        auto* rect = object->GetComponent<RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(offset);
        object->AddComponent<Image>();
        return object;
    }

    // As a member it is constructed before the constructor's body runs, so the capture spans the
    // scene setup as well as the test, and it ends before the base class is torn down.
    engine::ScopedLogCapture log;
};

// Hits are ordered by canvas sorting order first and by drawing order within a canvas. A child is
// drawn after its parent, so it comes ahead of it in the list.
TEST_F(EventSystemTest, ARayCastListsEverythingUnderThePointFrontFirst) {
    SceneObject* canvas = NewCanvas();
    NewImage(canvas, "Back", {400, 400});
    SceneObject* front = NewImage(canvas, "Front", {100, 100});  // a later sibling is drawn later
    // Centred on (540, 290) and 20 wide, so it fills the upper right corner of Front, which spans
    // 450 to 550 by 200 to 300.
    NewImage(front, "Badge", {20, 20}, {40, 40});
    SceneObject* popup = SceneObject::CreateUI("Popup", canvas->transform());
    auto* popupCanvas = popup->AddComponent<Canvas>();
    popupCanvas->SetOverrideSorting(true);
    popupCanvas->SetSortingOrder(10);
    NewImage(popup, "Unreached", {50, 50});  // a nested canvas needs its own raycaster
    // Only the first casts follow a frame. The raycaster and the sorting order changed further
    // down must count in the very next cast, with no frame between.
    player.StepFrames(1);

    struct Case {
        const char* what;
        Vector2 point;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {"the centre", {500, 250}, {"Front", "Back"}},
        {"the badge on top of its parent", {540, 290}, {"Badge", "Front", "Back"}},
        {"only the back", {350, 250}, {"Back"}},
        {"outside everything", {10, 10}, {}},
        {"outside the screen", {1500, 250}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(HitsAt(c.point), c.hits) << c.what;

    popup->AddComponent<engine::GraphicRaycaster>();
    EXPECT_EQ(HitsAt({500, 250}), (std::vector<std::string>{"Unreached", "Front", "Back"}));
    popupCanvas->SetSortingOrder(-1);  // now behind the root canvas's order 0
    EXPECT_EQ(HitsAt({500, 250}), (std::vector<std::string>{"Front", "Back", "Unreached"}));
}

// Each case takes Front out of the ray cast in a different way. The point lies on both images, so
// the hit must fall through to Back, and Front must return once the change is undone.
TEST_F(EventSystemTest, GraphicsThatTakeNoHitsAreLeftOut) {
    SceneObject* canvas = NewCanvas();
    SceneObject* back = NewImage(canvas, "Back", {400, 400});
    SceneObject* front = NewImage(canvas, "Front", {100, 100});
    struct Case {
        const char* what;
        void (*apply)(SceneObject* front);
        void (*undo)(SceneObject* front);
    };
    const Case cases[] = {
        {"not a ray-cast target",
         [](SceneObject* f) { f->GetComponent<Image>()->SetRaycastTarget(false); },
         [](SceneObject* f) { f->GetComponent<Image>()->SetRaycastTarget(true); }},
        {"disabled", [](SceneObject* f) { f->GetComponent<Image>()->SetEnabled(false); },
         [](SceneObject* f) { f->GetComponent<Image>()->SetEnabled(true); }},
        {"under a group that lets ray casts through",
         [](SceneObject* f) { f->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false); },
         [](SceneObject* f) {
             // Destroyed at once, because the next cast follows without a frame and must no longer
             // find the group.
             engine::Object::DestroyImmediate(f->GetComponent<engine::CanvasGroup>());
         }},
        {"turned away from the viewer",
         [](SceneObject* f) {
             // A half turn about y leaves the rectangle over the same point, so the image is
             // skipped for showing its back and not for having moved away.
             f->transform()->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
         },
         [](SceneObject* f) {
             f->transform()->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
         }},
    };
    for (const Case& c : cases) {
        c.apply(front);
        EXPECT_EQ(HitsAt({500, 250}), std::vector<std::string>{"Back"}) << c.what;
        c.undo(front);
        EXPECT_EQ(HitsAt({500, 250}), (std::vector<std::string>{"Front", "Back"})) << c.what;
    }
    canvas->GetComponent<engine::GraphicRaycaster>()->SetEnabled(false);
    EXPECT_TRUE(HitsAt({500, 250}).empty());
    (void)back;
}

TEST_F(EventSystemTest, ACameraCanvasIsHitWhereItsCameraShowsIt) {
    // As a UI root sets it up: the camera inside the canvas, behind it, orthographic, with the
    // canvas scaled to a design size.
    SceneObject* root = NewCanvas("Root");
    root->transform()->SetPosition({1000.0f, 1000.0f, 0.0f});
    auto* canvas = root->GetComponent<Canvas>();
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1920.0f, 1080.0f});
    SceneObject* cameraObject = SceneObject::Create("UICamera", root->transform());
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographic(true);
    cameraObject->transform()->SetLocalPosition({0.0f, 0.0f, -1000.0f});
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    // Halving the viewport cuts the width the canvas is scaled to from 1000 to 500 pixels, so the
    // scale factor is 500 / 1920, about 0.26.
    camera->SetRect({0.0f, 0.0f, 0.5f, 1.0f});  // the left half of the screen
    SceneObject* layer = SceneObject::CreateUI("Layer3-Panel", root->transform());
    // Depth does not shift what an orthographic camera shows, so this offset leaves the layer's
    // children at the same screen x and y.
    layer->GetComponent<RectTransform>()->SetLocalPosition({0.0f, 0.0f, 3000.0f});
    // 480 units at that scale are 125 pixels, so the button's centre appears at x 375, and its 192
    // units cover 50 pixels, from 350 to 400.
    NewImage(layer, "Button", {192, 108}, {480, 0});  // right of the canvas's centre
    player.StepFrames(1);

    // The canvas covers the camera's 500 x 500 pixels, 1920 units wide.
    EXPECT_EQ(HitsAt({250.0f + 480.0f * canvas->scaleFactor(), 250.0f}),
              std::vector<std::string>{"Button"});
    // This point is on the canvas, but the button starts 100 pixels further right, and an empty
    // part of a canvas gives no hit.
    EXPECT_TRUE(HitsAt({250.0f, 250.0f}).empty());
    EXPECT_TRUE(HitsAt({750.0f, 250.0f}).empty());  // outside the camera's viewport

    Vector2 local;
    // The point that hit the button is its centre, so in the button's own space it must come out
    // as (0, 0). The camera is passed because the canvas is shown through it.
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        layer->transform()->Find("Button")->sceneObject()->GetComponent<RectTransform>(),
        {250.0f + 480.0f * canvas->scaleFactor(), 250.0f}, camera, local));
    EXPECT_NEAR(local.x, 0.0f, 1e-2f);
    EXPECT_NEAR(local.y, 0.0f, 1e-2f);
}

// Records the pointer events it gets as "<object>.<event>".
class PointerLog : public engine::Component,
                   public engine::IPointerEnterHandler,
                   public engine::IPointerExitHandler,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerClickHandler {
public:
    void OnPointerEnter(PointerEventData&) override { Trace().push_back(name() + ".enter"); }
    void OnPointerExit(PointerEventData&) override { Trace().push_back(name() + ".exit"); }
    void OnPointerDown(PointerEventData&) override { Trace().push_back(name() + ".down"); }
    void OnPointerUp(PointerEventData&) override { Trace().push_back(name() + ".up"); }
    // Tells a plain click from one that ends a drag, where the dragging flag is still set when the
    // click is delivered.
    void OnPointerClick(PointerEventData& e) override {
        Trace().push_back(name() + (e.dragging ? ".click(dragging)" : ".click"));
    }
};

// Separate from PointerLog so that a case can put it on the list, on the item or on neither; where
// it sits decides which object takes the drag.
class DragLog : public engine::Component,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData&) override { Trace().push_back(name() + ".beginDrag"); }
    void OnDrag(PointerEventData&) override { Trace().push_back(name() + ".drag"); }
    void OnEndDrag(PointerEventData&) override { Trace().push_back(name() + ".endDrag"); }
};

// Item spans x 450 to 550 and Other 600 to 700, both as children of List. Enter and exit pass up
// to List, and moving from one child to the other leaves List entered throughout.
TEST_F(EventSystemTest, APointerRaisesItsEventsOnWhatLiesUnderIt) {
    SceneObject* canvas = NewCanvas();
    SceneObject* list = NewImage(canvas, "List", {400, 400});
    SceneObject* item = NewImage(list, "Item", {100, 100});
    SceneObject* other = NewImage(list, "Other", {100, 100}, {150, 0});
    for (SceneObject* each : {list, item, other}) each->AddComponent<PointerLog>();
    player.StepFrames(1);

    struct Case {
        const char* what;
        bool listDrags;             // the list takes drags (a scrolling list)
        bool itemDrags;             // the item itself takes drags
        std::vector<Vector2> path;  // press at the first point, move through the rest, release
        std::vector<std::string> trace;
    };
    // Going from 500 to 505 stays below the drag threshold and remains a click; going to 520
    // crosses it. When the dragged object is not the pressed one, the pressed one gets its up
    // early and loses its click. When they are the same object, the press lasts until the release,
    // which raises up, click and then the end of the drag. Releasing also lifts the finger, so
    // whatever is still entered is exited last.
    const Case cases[] = {
        {"a tap",
         false,
         false,
         {{500, 250}},
         {"Item.enter", "List.enter", "Item.down", "Item.up", "Item.click", "Item.exit",
          "List.exit"}},
        {"slid off to a sibling: no click",
         false,
         false,
         {{500, 250}, {650, 250}},
         {"Item.enter", "List.enter", "Item.down", "Item.exit", "Other.enter", "Item.up",
          "Other.exit", "List.exit"}},
        {"moved a little: still a click",
         true,
         false,
         {{500, 250}, {505, 250}},
         {"Item.enter", "List.enter", "Item.down", "Item.up", "Item.click", "Item.exit",
          "List.exit"}},
        {"a drag of the list takes the press from the item",
         true,
         false,
         {{500, 250}, {520, 250}, {530, 250}},
         {"Item.enter", "List.enter", "Item.down", "List.beginDrag", "Item.up", "List.drag",
          "List.drag", "List.endDrag", "Item.exit", "List.exit"}},
        {"a drag of the item itself ends in a click while dragging",
         false,
         true,
         {{500, 250}, {520, 250}},
         {"Item.enter", "List.enter", "Item.down", "Item.beginDrag", "Item.drag", "Item.up",
          "Item.click(dragging)", "Item.endDrag", "Item.exit", "List.exit"}},
    };
    for (const Case& c : cases) {
        DragLog* listDrag = c.listDrags ? list->AddComponent<DragLog>() : nullptr;
        DragLog* itemDrag = c.itemDrags ? item->AddComponent<DragLog>() : nullptr;
        TakeTrace();
        TestPointer finger;
        finger.Press(c.path.front());
        EXPECT_TRUE(engine::Input::GetMouseButton(0)) << c.what;
        for (std::size_t i = 1; i < c.path.size(); ++i) finger.MoveTo(c.path[i]);
        EXPECT_EQ(engine::Input::mousePosition(), Vector3(c.path.back().x, c.path.back().y, 0.0f))
            << c.what;
        finger.Release();
        EXPECT_FALSE(engine::Input::GetMouseButton(0)) << c.what;
        EXPECT_EQ(TakeTrace(), c.trace) << c.what;
        // Taken off before the next case, so that the drag handlers present are just the ones that
        // case asks for. A case that added none passes null here.
        engine::Object::DestroyImmediate(listDrag);
        engine::Object::DestroyImmediate(itemDrag);
    }
}

TEST_F(EventSystemTest, APressGoesUpToTheFirstHandlerAndAButtonUnderItIsClicked) {
    SceneObject* canvas = NewCanvas();
    SceneObject* buttonObject = NewImage(canvas, "Ok", {200, 80});
    auto* button = buttonObject->AddComponent<engine::Button>();
    // The label has an image but no handler, so the press it receives climbs to its parent, where
    // the button sits.
    SceneObject* label = NewImage(buttonObject, "Label", {180, 60});  // the label takes the hit
    int clicks = 0;
    button->onClick().Add([&clicks] { ++clicks; });
    player.StepFrames(1);

    TestPointer finger;
    finger.Click({500, 250});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(finger.eventData().lastPress.Get(), buttonObject);  // the click handler took it
    // The raw press is the object actually hit, here the label, and is held only while the pointer
    // is down; the last press stays after the release.
    EXPECT_EQ(finger.eventData().rawPointerPress.Get(), nullptr);
    finger.Press({500, 250});
    EXPECT_EQ(finger.eventData().rawPointerPress.Get(), label);
    EXPECT_EQ(finger.eventData().clickCount, 2);  // soon after the last one on the same object
    finger.Release();
    EXPECT_EQ(clicks, 2);

    // Without an event system the pointer still moves, and nothing is delivered.
    engine::Object::DestroyImmediate(engine::EventSystem::current());
    finger.Click({400, 240});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(engine::Input::mousePosition(), Vector3(400.0f, 240.0f, 0.0f));
}

TEST_F(EventSystemTest, ScreenPointsMeetRectanglePlanesThroughCanvasesAndCameras) {
    // An overlay canvas lies on the screen: its world units are pixels.
    SceneObject* overlay = NewCanvas();
    // Centred on (600, 300), the panel spans x 500 to 700 and y 250 to 350, so of the points
    // tested below 690 is inside and 710 outside.
    SceneObject* panel = NewImage(overlay, "Panel", {200, 100}, {100, 50});
    player.StepFrames(1);
    Vector3 world;
    // A null camera goes with an overlay canvas: the screen point is used as it is, without
    // projection.
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
        panel->GetComponent<RectTransform>(), {620, 310}, nullptr, world));
    EXPECT_NEAR(world.x, 620.0f, 1e-3f);
    EXPECT_NEAR(world.y, 310.0f, 1e-3f);
    EXPECT_TRUE(engine::RectTransformUtility::RectangleContainsScreenPoint(
        panel->GetComponent<RectTransform>(), {690, 340}, nullptr));
    EXPECT_FALSE(engine::RectTransformUtility::RectangleContainsScreenPoint(
        panel->GetComponent<RectTransform>(), {710, 340}, nullptr));

    // A world-space rectangle seen by a perspective camera, and one seen edge-on.
    auto* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    // Ten units in front of the sign's plane at z 0, which is the depth the projected point's z
    // must report.
    camera->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    SceneObject* sign = SceneObject::CreateUI("Sign");
    sign->GetComponent<RectTransform>()->SetSizeDelta({4.0f, 4.0f});
    const Vector3 onSign(1.0f, 0.5f, 0.0f);
    const Vector3 screen = camera->WorldToScreenPoint(onSign);
    EXPECT_NEAR(screen.z, 10.0f, 1e-3f);
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
        sign->GetComponent<RectTransform>(), {screen.x, screen.y}, camera, world));
    EXPECT_NEAR(world.x, onSign.x, 1e-3f);
    EXPECT_NEAR(world.y, onSign.y, 1e-3f);
    EXPECT_NEAR(world.z, 0.0f, 1e-3f);
    // The sign's plane becomes x = 0, which holds the camera itself. The ray through (1, 0.5, 0)
    // moves toward positive x from there, so ahead of the camera it never meets the plane.
    sign->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});  // turned: met only behind the camera
    EXPECT_FALSE(engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
        sign->GetComponent<RectTransform>(), {screen.x, screen.y}, camera, world));
    sign->transform()->SetPosition({0.0f, 0.0f, -20.0f});  // behind the camera
    // Facing the camera again, the sign is missed for its place alone: the ray runs from about z
    // -10 toward positive z, and the plane is at -20.
    sign->transform()->SetEulerAngles({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
        sign->GetComponent<RectTransform>(), {screen.x, screen.y}, camera, world));
}

TEST_F(EventSystemTest, CamerasProjectAndUnprojectAlike) {
    struct Case {
        const char* what;
        bool orthographic;
        Vector3 world;
    };
    const Case cases[] = {
        {"orthographic", true, {3.0f, -2.0f, 7.0f}},
        {"perspective", false, {3.0f, -2.0f, 7.0f}},
    };
    auto* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    camera->transform()->SetPosition({1.0f, 2.0f, -5.0f});
    camera->transform()->SetEulerAngles({10.0f, 20.0f, 0.0f});
    for (const Case& c : cases) {
        camera->SetOrthographic(c.orthographic);
        // The z of a screen point is its depth in front of the camera. It has to be handed back
        // unchanged, since x and y alone fix only a line of possible world points.
        const Vector3 screen = camera->WorldToScreenPoint(c.world);
        const Vector3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR(back.x, c.world.x, 1e-2f) << c.what;
        EXPECT_NEAR(back.y, c.world.y, 1e-2f) << c.what;
        EXPECT_NEAR(back.z, c.world.z, 1e-2f) << c.what;
        const engine::Ray ray = camera->ScreenPointToRay(screen);
        // Measured from the ray's own origin, not the camera's position, because orthographic rays
        // run parallel and start beside the camera. Two unit vectors have a dot product of 1 when
        // they point the same way.
        const Vector3 toPoint = (c.world - ray.origin).normalized();
        EXPECT_NEAR(engine::Vector3::Dot(toPoint, ray.direction), 1.0f, 1e-4f) << c.what;
    }
    // The centre of the view is straight ahead, as far as the near clip plane.
    camera->SetOrthographic(true);
    const engine::Ray centre = camera->ScreenPointToRay({500.0f, 250.0f, 0.0f});
    const Vector3 forward = camera->transform()->rotation() * Vector3::forward;
    EXPECT_NEAR(engine::Vector3::Dot(centre.direction, forward), 1.0f, 1e-5f);
    // The ray starts on the near plane, and at the centre of the view that is straight ahead, so
    // its distance from the camera is the near clip distance itself.
    EXPECT_NEAR((centre.origin - camera->transform()->position()).magnitude(),
                camera->nearClipPlane(), 1e-4f);
}

TEST_F(EventSystemTest, APolygonColliderContainsPointsInsideAnOddNumberOfItsPaths) {
    SceneObject* object = SceneObject::Create("Shape");
    auto* collider = object->AddComponent<engine::PolygonCollider2D>();
    collider->SetPath(0, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});  // a square
    // Both paths run counterclockwise, so the hole comes from counting the paths around a point,
    // two here and one in the ring, and not from their direction.
    collider->SetPath(1, {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}});          // with a hole
    object->transform()->SetPosition({100.0f, 50.0f, 3.0f});
    object->transform()->SetEulerAngles({0.0f, 0.0f, 45.0f});
    object->transform()->SetLocalScale({2.0f, 2.0f, 1.0f});
    struct Case {
        const char* what;
        Vector2 point;
        bool inside;
    };
    // A point is taken back to local space by removing the position, the 45 degree turn and the
    // scale of 2. The offset (0, 12) becomes about (4.2, 4.2), in the ring; (19, 19) becomes
    // (13.4, 0), past the square's edge at 10; (0, 27) becomes (9.5, 9.5), just within it.
    const Case cases[] = {
        {"the ring", {100.0f, 50.0f + 12.0f}, true},
        {"the hole", {101.0f, 51.0f}, false},
        {"outside the square but inside its unrotated shape",
         {100.0f + 19.0f, 50.0f + 19.0f},
         false},
        {"inside thanks to the rotation", {100.0f, 50.0f + 27.0f}, true},
        {"far away", {0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(collider->OverlapPoint(c.point), c.inside) << c.what;

    // The offset is turned and scaled with the object, so the shape ends up 200 world units away
    // along the tilted axis and leaves the ring's point uncovered.
    collider->SetOffset({0.0f, 100.0f});  // the shape moves up by 100 local units
    EXPECT_FALSE(collider->OverlapPoint({100.0f, 50.0f + 12.0f}));
    collider->SetOffset({});
    EXPECT_TRUE(engine::Physics2D::Simulate(0.0f));
    // The offset is back at zero, so the point would be in the ring again; being disabled is what
    // makes the answer false.
    collider->SetEnabled(false);
    EXPECT_FALSE(collider->OverlapPoint({100.0f, 50.0f + 12.0f}));
    collider->SetEnabled(true);
    // The point tested is the local origin, which the former hole path would enclose on its own,
    // so the check passes only if that path no longer counts.
    collider->SetPoints({{0, 0}, {1, 1}});  // fewer than three points: no shape
    EXPECT_FALSE(collider->OverlapPoint({100.0f, 50.0f}));
}

}  // namespace
