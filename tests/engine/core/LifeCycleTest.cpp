/*
 * Checks which hooks a component receives, and in what order, while its scene object is created,
 * switched on and off, stepped through frames and destroyed. Tracer components append entries such
 * as "P.Awake" to one shared trace; a test acts, calls TakeTrace and compares the result with an
 * exact list. TakeTrace also empties the trace, so a list covers only what happened since the
 * previous call. Some helper components act from inside a hook, to change the scene in the middle
 * of a pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace {

using coretest::TakeTrace;
using coretest::Tracer;
using engine::Object;
using engine::Ref;
using engine::SceneObject;

using Trace = std::vector<std::string>;

struct Step {
    const char* what;
    std::function<void()> act;
    // An empty list is a check too: it says that no traced hook may run during the step.
    Trace expected;
};

// Frames of 0.02 s: exactly one fixed step per frame.
constexpr double kFrame = 0.02;

// Steps build on one another: each starts from the scene the one before it left. The trace is
// taken after every step, so entries cannot leak into the next, and since EXPECT_EQ does not stop
// the loop, one wrong step may bring failures in later ones.
void RunSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(TakeTrace(), step.expected) << "step: " << step.what;
    }
}

class LifeCycleTest : public coretest::PlayerTest {};

TEST_F(LifeCycleTest, HooksFollowCreationActivationAndDestruction) {
    // Still null while the step table is built. The lambdas capture these by reference, so later
    // steps see what the first two assign, and a step that uses a pointer must come after the one
    // that sets it.
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
    Tracer* childTracer = nullptr;
    auto frame = [&] { player.StepFrames(1, kFrame); };

    // A frame is listed pass by pass, not object by object: both FixedUpdates, then both Updates,
    // then both LateUpdates, with P ahead of C. Destruction is alike: both objects are disabled
    // before either gets OnDestroy.
    RunSteps({
        {"component on a new active object",
         [&] {
             parent = SceneObject::Create("P");
             parent->AddComponent<Tracer>();
         },
         {"P.Awake", "P.OnEnable"}},
        {"component on a new child",
         [&] {
             child = SceneObject::Create("C", parent->transform());
             childTracer = child->AddComponent<Tracer>();
         },
         {"C.Awake", "C.OnEnable"}},
        {"first frame: start, then every pass",
         frame,
         {"P.Start", "C.Start", "P.FixedUpdate", "C.FixedUpdate", "P.Update", "C.Update",
          "P.LateUpdate", "C.LateUpdate"}},
        {"parent deactivated: the whole subtree goes quiet, parent first",
         [&] { parent->SetActive(false); },
         {"P.OnDisable", "C.OnDisable"}},
        {"a frame with nothing active", frame, {}},
        {"parent activated again: enable only, no second Awake or Start",
         [&] { parent->SetActive(true); },
         {"P.OnEnable", "C.OnEnable"}},
        {"child component disabled", [&] { childTracer->SetEnabled(false); }, {"C.OnDisable"}},
        {"a frame without the disabled one", frame, {"P.FixedUpdate", "P.Update", "P.LateUpdate"}},
        {"child component enabled again", [&] { childTracer->SetEnabled(true); }, {"C.OnEnable"}},
        {"destroy asked: nothing yet", [&] { Object::Destroy(parent); }, {}},
        {"the frame runs on, then destroys at its end",
         frame,
         {"P.FixedUpdate", "C.FixedUpdate", "P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate",
          "P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}},
        {"nothing left", frame, {}},
    });
}

TEST_F(LifeCycleTest, InactiveAndDisabledComponentsWaitForTheirTurn) {
    SceneObject* sleeper = nullptr;
    Tracer* disabled = nullptr;
    auto frame = [&] { player.StepFrames(1, kFrame); };

    RunSteps({
        {"components on an inactive object get nothing",
         [&] {
             sleeper = SceneObject::Create("S");
             // Comes before AddComponent; on an active object the tracer would record S.Awake and
             // S.OnEnable at once.
             sleeper->SetActive(false);
             sleeper->AddComponent<Tracer>();
         },
         {}},
        {"a frame", frame, {}},
        {"activation wakes it", [&] { sleeper->SetActive(true); }, {"S.Awake", "S.OnEnable"}},
        {"a disabled component still wakes, but is not enabled",
         [&] {
             SceneObject* quiet = SceneObject::Create("D");
             disabled = quiet->AddComponent<Tracer>();
             // AddComponent has already run Awake and OnEnable by now, so this adds just
             // OnDisable. Start stays owed, and comes in the first frame after the component is
             // enabled again.
             disabled->SetEnabled(false);
         },
         {"D.Awake", "D.OnEnable", "D.OnDisable"}},
        {"it does not start while disabled",
         frame,
         {"S.Start", "S.FixedUpdate", "S.Update", "S.LateUpdate"}},
        {"enabling it", [&] { disabled->SetEnabled(true); }, {"D.OnEnable"}},
        {"it starts before its first pass",
         frame,
         {"D.Start", "S.FixedUpdate", "D.FixedUpdate", "S.Update", "D.Update", "S.LateUpdate",
          "D.LateUpdate"}},
        {"immediate destroy runs the hooks at once",
         [&] { Object::DestroyImmediate(sleeper); },
         {"S.OnDisable", "S.OnDestroy"}},
        {"destroying an inactive, never awoken object runs nothing",
         [&] {
             SceneObject* never = SceneObject::Create("N");
             never->SetActive(false);
             never->AddComponent<Tracer>();
             // With no Awake behind it, the tracer gets neither OnDisable nor OnDestroy.
             Object::DestroyImmediate(never);
         },
         {}},
    });
}

// Looks for its child's tracer when it wakes.
class ChildFinder : public engine::Component {
public:
    void Awake() override {
        // Writes straight into the shared trace, so the result shows up at its place among the
        // tracers' entries. The qualifier matters: plain Trace is the vector alias from the top of
        // the file.
        coretest::Trace().push_back(GetComponentInChildren<Tracer>(true) != nullptr ? "found"
                                                                                    : "missing");
    }
};

TEST_F(LifeCycleTest, DetachedTreeComesAliveOnlyWhenAttached) {
    engine::ScopedLogCapture log;
    std::unique_ptr<SceneObject> root = SceneObject::CreateDetached("R");
    root->AddComponent<Tracer>();
    root->AddComponent<ChildFinder>();
    std::unique_ptr<SceneObject> detachedChild = SceneObject::CreateDetached("C");
    // Ownership moves out of the unique_ptr; the raw pointer returned is only for access. The new
    // parent is itself detached, so no hooks run yet.
    SceneObject* child = SceneObject::Attach(std::move(detachedChild), root->transform());
    child->AddComponent<Tracer>();
    SceneObject* sleeping = SceneObject::Create("Z", child->transform());
    sleeping->SetActive(false);
    sleeping->AddComponent<Tracer>();
    // Refused with the error checked below, because the unique_ptr still owns the tree. The object
    // has to survive this call, as it is attached further down.
    Object::DestroyImmediate(root.get());
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "Destroy: \"R\" is a detached tree; its owner deletes it"));
    EXPECT_TRUE(TakeTrace().empty()) << "nothing runs while detached";

    // With no parent given, the tree leaves its detached state and its active components wake
    // before Attach returns. root is empty from here on, so only the returned pointer may be used.
    SceneObject* attached = SceneObject::Attach(std::move(root));
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(TakeTrace(), (Trace{"R.Awake", "R.OnEnable", "found", "C.Awake", "C.OnEnable"}))
        << "the whole tree exists before the first hook; the inactive one waits";
}

// Acts on other objects from inside its Update.
class Saboteur : public engine::Component {
public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

TEST_F(LifeCycleTest, UpdatePassToleratesChangesMadeByTheHooks) {
    // Created first so that its Update comes before those of the victim and the paused object; in
    // another order they would already have had their Update of that frame.
    SceneObject* first = SceneObject::Create("First");
    auto* saboteur = first->AddComponent<Saboteur>();
    SceneObject* victim = SceneObject::Create("Victim");
    victim->AddComponent<Tracer>();
    SceneObject* paused = SceneObject::Create("Paused");
    auto* pausedTracer = paused->AddComponent<Tracer>();
    SceneObject* latecomerHost = SceneObject::Create("Late");
    player.StepFrames(1, kFrame);  // everyone starts and is listed, the saboteur first
    TakeTrace();

    Ref<SceneObject> victimRef(victim);
    saboteur->onUpdate = [&] {
        Object::DestroyImmediate(victimRef.Get());
        pausedTracer->SetEnabled(false);
        latecomerHost->AddComponent<Tracer>();
        // Has to stay last, since it destroys the closure that is running together with its
        // captures. It also limits the sabotage to one frame.
        saboteur->onUpdate = nullptr;
    };
    player.StepFrames(1, kFrame);
    // Both FixedUpdates are there because that pass was over before the saboteur's Update ran. No
    // Update or LateUpdate follows for Victim or Paused.
    EXPECT_EQ(TakeTrace(),
              (Trace{"Victim.FixedUpdate", "Paused.FixedUpdate", "Victim.OnDisable",
                     "Victim.OnDestroy", "Paused.OnDisable", "Late.Awake", "Late.OnEnable"}))
        << "the destroyed and the disabled component get no more passes this frame, and the "
           "one added waits for the next";
    EXPECT_FALSE(victimRef);

    player.StepFrames(1, kFrame);
    EXPECT_EQ(TakeTrace(),
              (Trace{"Late.Start", "Late.FixedUpdate", "Late.Update", "Late.LateUpdate"}));
}

// Overrides its per-frame hooks out of public reach, as many component classes do.
class HiddenHooks : public engine::Component {
public:
    int updates = 0;
    int lateUpdates = 0;
    int fixedUpdates = 0;

protected:
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }

private:
    void LateUpdate() override { ++lateUpdates; }
};

TEST_F(LifeCycleTest, HooksOverriddenOutOfPublicReachStillRun) {
    auto* hidden = SceneObject::Create("Hidden")->AddComponent<HiddenHooks>();
    // Two frames of 0.02 s hold two fixed steps, so the three counters must agree.
    player.StepFrames(2, kFrame);
    EXPECT_EQ(hidden->updates, 2);
    EXPECT_EQ(hidden->lateUpdates, 2);
    EXPECT_EQ(hidden->fixedUpdates, 2);
}

class ThrowingUpdate : public engine::Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
    void LateUpdate() override { ++lateUpdates; }
    int lateUpdates = 0;
};

TEST_F(LifeCycleTest, ThrowingUpdateIsLoggedWithItsComponentAndTheFrameGoesOn) {
    engine::ScopedLogCapture log;
    auto* thrower = SceneObject::Create("Bad")->AddComponent<ThrowingUpdate>();
    auto* before = SceneObject::Create("Before")->AddComponent<coretest::Counter>();
    auto* after = SceneObject::Create("After")->AddComponent<coretest::Counter>();

    player.StepFrames(3);

    EXPECT_EQ(before->updates, 3);
    EXPECT_EQ(after->updates, 3);
    EXPECT_EQ(thrower->lateUpdates, 3);
    // One record for each of the three frames: a throw does not switch the component off, so it
    // throws again in the next frame.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 3u);
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "Exception in Update of ThrowingUpdate on \"Bad\": boom"));
    EXPECT_EQ(log->Records().front().context, "Bad");
}

TEST_F(LifeCycleTest, DeferredDestroyKeepsTheObjectUntilTheEndOfTheFrame) {
    SceneObject* doomed = SceneObject::Create("Doomed");
    Ref<SceneObject> objectRef(doomed);
    Ref<Tracer> componentRef(doomed->AddComponent<Tracer>());
    TakeTrace();

    Object::Destroy(doomed);
    EXPECT_TRUE(objectRef) << "alive until the end of the frame";
    EXPECT_TRUE(doomed->isDestroyQueued());
    EXPECT_EQ(SceneObject::Find("Doomed"), doomed);

    player.StepFrames(1);
    // No FixedUpdate is listed: with the default frame time, no fixed step falls within this first
    // frame.
    EXPECT_EQ(TakeTrace(), (Trace{"Doomed.Start", "Doomed.Update", "Doomed.LateUpdate",
                                  "Doomed.OnDisable", "Doomed.OnDestroy"}))
        << "it still took part in its last frame";
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(objectRef.Get(), nullptr);
    EXPECT_EQ(SceneObject::Find("Doomed"), nullptr);

    // The freed slot is handed to the next object; the old handles must not see it.
    SceneObject* successor = SceneObject::Create("Successor");
    // Equal indices show that the slot really was reused. That gives the next check its weight:
    // the old Ref must tell the two objects apart by more than the index.
    EXPECT_EQ(successor->handle().index, objectRef.handle().index);
    EXPECT_FALSE(objectRef);
    EXPECT_TRUE(Ref<SceneObject>(successor));
}

TEST_F(LifeCycleTest, DestroyingAComponentKeepsItsObject) {
    engine::ScopedLogCapture log;
    SceneObject* holder = SceneObject::Create("Holder");
    auto* tracer = holder->AddComponent<Tracer>();
    Ref<Tracer> tracerRef(tracer);
    TakeTrace();

    Object::Destroy(tracer);
    Object::Destroy(holder->transform());
    player.StepFrames(1);

    EXPECT_FALSE(tracerRef);
    // The one left is the transform.
    EXPECT_EQ(holder->componentCount(), 1u);
    EXPECT_EQ(holder->GetComponent<Tracer>(), nullptr);
    EXPECT_NE(holder->transform(), nullptr);
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "Destroy: the transform of \"Holder\" cannot be destroyed alone; destroy "
                         "the scene object"));
    const Trace trace = TakeTrace();
    // Guards the iterator arithmetic below, which would start before the beginning of a shorter
    // trace. The frame's ordinary hooks come first and are not compared.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(Trace(trace.end() - 2, trace.end()), (Trace{"Holder.OnDisable", "Holder.OnDestroy"}));
}

// Destroys its own object from its OnDestroy's neighbour hooks and adds children while dying.
class MessyOnDestroy : public engine::Component {
public:
    void OnDestroy() override {
        Object::DestroyImmediate(sceneObject());  // already under way: ignored
        SceneObject::Create("Orphan", transform())->AddComponent<Tracer>();
    }
};

TEST_F(LifeCycleTest, ObjectsAddedToADyingTreeNeverComeAlive) {
    SceneObject* dying = SceneObject::Create("Dying");
    dying->AddComponent<MessyOnDestroy>();
    // Dying carries no tracer, so an entry in the trace could only come from Orphan, created
    // during this call.
    Object::DestroyImmediate(dying);
    EXPECT_TRUE(TakeTrace().empty()) << "the orphan was made inactive and went with its parent";
    EXPECT_EQ(SceneObject::Find("Orphan"), nullptr);
}

}  // namespace

STG_REGISTER_TYPE(ThrowingUpdate, engine::Component, "coretest.ThrowingUpdate");
