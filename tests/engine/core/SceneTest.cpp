/*
 * Checks when scenes are loaded, what outlives a load, and which objects and components the
 * searches find. LoadScene only queues a scene; the next stepped frame destroys the old one,
 * builds the new one and tells the sceneLoaded handlers. Objects marked with DontDestroyOnLoad
 * move to a persistent scene, which searches visit after the active one. Components that trace
 * their own hooks show the order of these events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Startup.h"

namespace {

using coretest::TakeTrace;
using coretest::Tracer;
using engine::Object;
using engine::Ref;
using engine::Scene;
using engine::SceneManager;
using engine::SceneObject;

// Scene loads seen by a handler that a start-up hook subscribes, before any scene exists.
std::vector<std::string>& LoadsSeen() {
    // A function-local static is built on first use, so it does not depend on the order in which
    // namespace-scope objects are initialised.
    static std::vector<std::string> loads;
    return loads;
}
void OnSceneLoaded(Scene& scene) {
    LoadsSeen().push_back(scene.name());
}
void SubscribeAtStartup() {
    SceneManager::sceneLoaded().Add(engine::Delegate<void(Scene&)>(&OnSceneLoaded));
}
// The hook runs again for each player, so the handler is subscribed anew each time.
STG_ON_STARTUP(SubscribeAtStartup);

class SceneTest : public coretest::PlayerTest {};

TEST(SceneStartup, StartupHookRunsBeforeTheFirstSceneOfEachPlayer) {
    coretest::TakeTrace();
    for (int round = 0; round < 2; ++round) {
        LoadsSeen().clear();
        engine::Player player(std::make_unique<engine::VirtualClock>(), "First");
        // Exactly one entry in the second round too: a subscription left from the first player
        // would have recorded "First" twice.
        EXPECT_EQ(LoadsSeen(), (std::vector<std::string>{"First"}));
        SceneManager::LoadScene("Second");
        EXPECT_EQ(LoadsSeen().size(), 1u) << "a load happens at the start of the next frame";
        player.StepFrames(1);
        EXPECT_EQ(LoadsSeen(), (std::vector<std::string>{"First", "Second"}));
    }
}

TEST_F(SceneTest, LoadingASceneDestroysWhatIsNotKept) {
    SceneObject* plain = SceneObject::Create("Plain");
    plain->AddComponent<Tracer>();
    SceneObject* keptRoot = SceneObject::Create("KeptRoot");
    SceneObject* keptChild = SceneObject::Create("KeptChild", keptRoot->transform());
    keptChild->AddComponent<Tracer>();
    Object::DontDestroyOnLoad(keptChild);  // keeps its whole hierarchy
    SceneObject* keptComponentOwner = SceneObject::Create("KeptByComponent");
    Object::DontDestroyOnLoad(keptComponentOwner->AddComponent<Tracer>());
    // The Ref turns false once its object is destroyed, while the raw pointer would dangle and
    // could not be tested.
    Ref<SceneObject> plainRef(plain);
    Scene* first = SceneManager::GetActiveScene();
    // Only Plain is left; the two kept roots have already moved to the persistent scene, before
    // any load.
    EXPECT_EQ(first->rootCount(), 1u);
    EXPECT_TRUE(keptRoot->isKeptAcrossLoads());
    EXPECT_TRUE(keptChild->isKeptAcrossLoads());
    TakeTrace();

    std::vector<std::string> builtIn;
    // The callback runs during the StepFrames below, so what it captures by reference must live
    // until then. What it creates belongs to the new scene.
    SceneManager::LoadScene("Next", [&](Scene& scene) {
        builtIn.push_back(scene.name());
        SceneObject::Create("Stage")->AddComponent<Tracer>();
    });
    player.StepFrames(1);

    EXPECT_FALSE(plainRef);
    EXPECT_EQ(builtIn, (std::vector<std::string>{"Next"}));
    Scene* next = SceneManager::GetActiveScene();
    EXPECT_EQ(next->name(), "Next");
    ASSERT_EQ(next->rootCount(), 1u);
    EXPECT_EQ(next->GetRootAt(0)->name(), "Stage");
    EXPECT_EQ(SceneManager::GetPersistentScene()->rootCount(), 2u);
    EXPECT_EQ(SceneObject::Find("KeptChild"), keptChild);
    const auto trace = TakeTrace();
    // Guards the begin() + 4 below. Only the first four entries are compared, as more hooks may
    // follow in the same frame.
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 4),
              (std::vector<std::string>{"Plain.OnDisable", "Plain.OnDestroy", "Stage.Awake",
                                        "Stage.OnEnable"}))
        << "the old scene goes before the new one is built";
}

TEST_F(SceneTest, FindingComponentsAcrossTheLoadedScenes) {
    SceneObject* kept = SceneObject::Create("Kept");
    auto* keptTracer = kept->AddComponent<Tracer>();
    Object::DontDestroyOnLoad(kept);
    SceneObject* top = SceneObject::Create("Top");
    SceneObject* hidden = SceneObject::Create("Hidden", top->transform());
    auto* hiddenTracer = hidden->AddComponent<Tracer>();
    hidden->SetActive(false);
    // Added after Hidden's tracer, yet expected before it below: results follow the hierarchy and
    // not the order of creation.
    auto* topTracer = top->AddComponent<Tracer>();
    auto* disabled = SceneObject::Create("Disabled")->AddComponent<Tracer>();
    disabled->SetEnabled(false);

    EXPECT_EQ(engine::FindFirstComponent<Tracer>(), topTracer) << "active scene first";
    // Kept was created first but comes last, because the active scene is searched before the
    // persistent one.
    EXPECT_EQ(engine::FindComponents<Tracer>(),
              (std::vector<Tracer*>{topTracer, disabled, keptTracer}))
        << "disabled components on active objects count";
    EXPECT_EQ(engine::FindComponents<Tracer>(true),
              (std::vector<Tracer*>{topTracer, hiddenTracer, disabled, keptTracer}));
    EXPECT_EQ(engine::FindFirstComponent<coretest::Counter>(), nullptr);

    EXPECT_EQ(top->GetComponentInChildren<Tracer>(), topTracer);
    EXPECT_EQ(hidden->GetComponentInParent<Tracer>(), topTracer)
        << "the inactive start is skipped, its active parent is not";
    EXPECT_EQ(hidden->GetComponentInParent<Tracer>(true), hiddenTracer);
    EXPECT_EQ(top->GetComponentsInChildren<Tracer>(true),
              (std::vector<Tracer*>{topTracer, hiddenTracer}));
    // Hidden is inactive and has no children, so its own tracer is skipped and nothing is left to
    // find.
    EXPECT_EQ(hidden->GetComponentInChildren<Tracer>(), nullptr);
    EXPECT_EQ(hiddenTracer->GetComponentInParent<Tracer>(), topTracer) << "same from a component";
    EXPECT_EQ(hiddenTracer->GetComponent<engine::Transform>(), hidden->transform());
    // Find passes over inactive objects, but does reach the persistent scene.
    EXPECT_EQ(SceneObject::Find("Hidden"), nullptr);
    EXPECT_EQ(SceneObject::Find("Kept"), kept);
}

}  // namespace
