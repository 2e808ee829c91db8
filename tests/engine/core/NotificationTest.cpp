/*
 * Checks which structural hooks a tree of UI objects receives when it is reparented, resized,
 * switched off or shown on a changed screen, and in which order. Watched objects carry a component
 * that appends "object.hook" to one shared trace; a test builds its tree, empties the trace with
 * TakeTrace, acts, and compares what was recorded since. Building a tree sends notifications too,
 * so the trace must be emptied before the first checked action. A watcher can also be armed with a
 * one-time action, which lets a test change the tree or throw while a notification pass is still
 * under way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"

namespace {

using coretest::TakeTrace;
using engine::Object;
using engine::RectTransform;
using engine::SceneObject;
using engine::Screen;
using engine::Vector2;

using Trace = std::vector<std::string>;

// Records the structural notifications it is told, and may act once on one of them.
class Watcher : public engine::Component {
public:
    void OnParentChanged() override { Record("OnParentChanged"); }
    void OnChildrenChanged() override { Record("OnChildrenChanged"); }
    void OnRectDimensionsChanged() override { Record("OnRectDimensionsChanged"); }
    void OnCanvasHierarchyChanged() override { Record("OnCanvasHierarchyChanged"); }
    void OnScreenChanged() override { Record("OnScreenChanged"); }

    std::string actOn;  // the hook that runs `act`, once
    std::function<void()> act;

private:
    // The entry is written before the action runs, so whatever the action triggers stands after it
    // in the trace.
    void Record(const std::string& hook) {
        coretest::Trace().push_back(name() + "." + hook);
        if (hook != actOn || !act) return;
        // The action is taken out before it is called: a nested notification of the same hook then
        // finds nothing to run, and the watcher stays disarmed even if the action throws.
        std::function<void()> once = std::move(act);
        // A moved-from std::function is in an unspecified state, so it must be set to null for the
        // `!act` test to hold.
        act = nullptr;
        once();
    }
};

struct Step {
    const char* what;
    std::function<void()> act;
    Trace expected;
};

// Steps run in order on one tree, each starting from the state the last one left. Taking the trace
// after a step also empties it for the next, and EXPECT lets later steps run after a mismatch.
void RunSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(TakeTrace(), step.expected) << "step: " << step.what;
    }
}

class NotificationTest : public coretest::PlayerTest {
protected:
    // A watched UI object of `size` under `parent`; `stretched` fills the parent's rectangle.
    static SceneObject* Watched(const char* name, SceneObject* parent, Vector2 size,
                                bool stretched = false) {
        SceneObject* object =
            SceneObject::CreateUI(name, parent != nullptr ? parent->transform() : nullptr);
        auto* rect = object->GetComponent<RectTransform>();
        if (stretched) {
            // With the anchors in opposite corners the size delta is added to the parent's size,
            // so a delta of {0, 0} gives exactly the parent's rectangle.
            rect->SetAnchorMin({0.0f, 0.0f});
            rect->SetAnchorMax({1.0f, 1.0f});
        }
        rect->SetSizeDelta(size);
        // Added last, so the object does not record its own sizing above; a watched parent still
        // records the new child.
        object->AddComponent<Watcher>();
        return object;
    }
    static RectTransform* RectOf(SceneObject* object) {
        return object->GetComponent<RectTransform>();
    }
};

TEST_F(NotificationTest, MovesSizesAndChildListsAreToldWhereTheyHappen) {
    SceneObject* a = Watched("A", nullptr, {200.0f, 100.0f});
    SceneObject* b = Watched("B", nullptr, {400.0f, 300.0f});
    SceneObject* c = Watched("C", a, {0.0f, 0.0f}, true);  // fills its parent
    // C grows from 200x100 to 400x300 when it moves from A to B, but D stays 10x10, which is why D
    // never reports a rectangle change below.
    Watched("D", c, {10.0f, 10.0f});                       // keeps its own size
    SceneObject* e = nullptr;
    TakeTrace();

    // The order of the steps matters: C sits under B from the first step on, and B stays inactive
    // once it is switched off, so the last step expects no B.OnChildrenChanged.
    RunSteps({
        {"a reparent: the moved tree, its new size, its canvases, then both parents",
         [&] { c->transform()->SetParent(b->transform()); },
         {"C.OnParentChanged", "D.OnParentChanged", "C.OnRectDimensionsChanged",
          "C.OnCanvasHierarchyChanged", "D.OnCanvasHierarchyChanged", "A.OnChildrenChanged",
          "B.OnChildrenChanged"}},
        {"a size change reaches the children that follow it",
         [&] {
             RectOf(b)->SetSizeDelta({500.0f, 300.0f});
         },
         {"B.OnRectDimensionsChanged", "C.OnRectDimensionsChanged"}},
        {"the same size again tells nothing",
         [&] {
             RectOf(b)->SetSizeDelta({500.0f, 300.0f});
         },
         {}},
        {"a pivot change is a change of the rectangle",
         [&] {
             RectOf(a)->SetPivot({0.0f, 0.0f});
         },
         {"A.OnRectDimensionsChanged"}},
        {"a moving anchored position is not",
         [&] {
             RectOf(a)->SetAnchoredPosition({5.0f, 5.0f});
         },
         {}},
        {"a child made under B",
         [&] { e = SceneObject::CreateUI("E", b->transform()); },
         {"B.OnChildrenChanged"}},
        {"a new sibling order",
         [&] { e->transform()->SetAsFirstSibling(); },
         {"B.OnChildrenChanged"}},
        {"a child destroyed", [&] { Object::DestroyImmediate(e); }, {"B.OnChildrenChanged"}},
        {"an inactive tree is told nothing",
         [&] {
             // Switching off comes first, so the resize and the new child both happen in an
             // inactive tree.
             b->SetActive(false);
             RectOf(b)->SetSizeDelta({50.0f, 50.0f});
             SceneObject::CreateUI("F", b->transform());
         },
         {}},
        {"moved out of it to an active place, a tree is told; the inactive old parent is not",
         [&] { c->transform()->SetParent(a->transform()); },
         {"C.OnParentChanged", "D.OnParentChanged", "C.OnRectDimensionsChanged",
          "C.OnCanvasHierarchyChanged", "D.OnCanvasHierarchyChanged", "A.OnChildrenChanged"}},
    });
}

TEST_F(NotificationTest, ChildrenAddedAndRemovedWhileATreeIsToldTakeTheirOwnNotifications) {
    SceneObject* q = Watched("Q", nullptr, {100.0f, 100.0f});
    SceneObject* p = Watched("P", nullptr, {100.0f, 100.0f});
    SceneObject* x = Watched("X", p, {10.0f, 10.0f});
    SceneObject* y = Watched("Y", p, {10.0f, 10.0f});
    TakeTrace();
    auto* first = x->GetComponent<Watcher>();
    // X stands before Y under P, so its action runs while Y is still waiting for its turn.
    first->actOn = "OnParentChanged";
    first->act = [&] {
        Watched("Z", p, {10.0f, 10.0f});     // added: not in the tree being told
        y->transform()->SetParent(nullptr);  // removed before its turn: told its own move
    };

    // Z is missing from the OnParentChanged pass but present in the OnCanvasHierarchyChanged pass,
    // which runs after it was added. Y left in between, so it appears only with the two hooks of
    // its own move.
    RunSteps({
        {"P moved under Q while X adds Z and moves Y out",
         [&] { p->transform()->SetParent(q->transform()); },
         {"P.OnParentChanged", "X.OnParentChanged", "P.OnChildrenChanged", "Y.OnParentChanged",
          "Y.OnCanvasHierarchyChanged", "P.OnChildrenChanged", "P.OnCanvasHierarchyChanged",
          "X.OnCanvasHierarchyChanged", "Z.OnCanvasHierarchyChanged", "Q.OnChildrenChanged"}},
    });
}

TEST_F(NotificationTest, WhatANotificationThrowsIsLoggedAndTheOthersAreStillTold) {
    SceneObject* parent = Watched("Parent", nullptr, {100.0f, 100.0f});
    SceneObject* child = Watched("Child", parent, {10.0f, 10.0f});
    auto* thrower = parent->GetComponent<Watcher>();
    thrower->actOn = "OnParentChanged";
    // Parent is told before Child, so the throw comes while Child has yet to be told.
    thrower->act = [] { throw std::runtime_error("no"); };
    SceneObject* other = Watched("Other", nullptr, {100.0f, 100.0f});
    TakeTrace();
    engine::ScopedLogCapture log;
    parent->transform()->SetParent(other->transform());
    // Exactly one error, since the action disarms itself before it throws.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains("Exception in OnParentChanged of "));
    EXPECT_TRUE(log->Contains(" on \"Parent\": no"));
    const Trace told = TakeTrace();
    EXPECT_NE(std::find(told.begin(), told.end(), "Child.OnParentChanged"), told.end());
    EXPECT_NE(child, nullptr);
}

TEST_F(NotificationTest, ScreenChangesAreToldOnceInTheNextFrame) {
    SceneObject* root = Watched("Root", nullptr, {10.0f, 10.0f});
    Watched("Child", root, {10.0f, 10.0f});
    SceneObject* sleeper = Watched("Sleeper", nullptr, {10.0f, 10.0f});
    sleeper->SetActive(false);
    // Runs one frame before the trace is emptied, so anything the setup left pending is not
    // counted in the steps.
    player.StepFrames(1);
    TakeTrace();

    RunSteps({
        {"size, turn and safe area change: nothing yet",
         [] {
             Screen::SetResolution(2340, 1080);
             Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
             Screen::SetSafeArea({90.0f, 0.0f, 2160.0f, 1080.0f});
         },
         {}},
        {"the next frame tells every active object once",
         [&] { player.StepFrames(1); },
         {"Root.OnScreenChanged", "Child.OnScreenChanged"}},
        {"a frame without changes", [&] { player.StepFrames(1); }, {}},
        {"setting what the screen already is changes nothing",
         [&] {
             // Must repeat the resolution of the first step; the frame is stepped in the same
             // action to show that nothing was queued.
             Screen::SetResolution(2340, 1080);
             player.StepFrames(1);
         },
         {}},
    });
}

}  // namespace
