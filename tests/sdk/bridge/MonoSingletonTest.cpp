/*
 * Checks the life of MonoSingleton components and of the plain Singleton. Instance() takes a
 * component found in the scene or else creates a persistent object with a warning, and how often
 * Init runs depends on whether the class keeps the base creation hook. Manager keeps it and
 * Adapter empties it, and both count their hooks in statics that outlive the player. The engine
 * tests need a live Player before they touch the scene, and read the log through the fixture's
 * capture.
 */
#include "sdk/bridge/MonoSingleton.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "sdk/bridge/Singleton.h"

namespace {

using NeboZenkoSDK_Common::MonoSingleton;
using NeboZenkoSDK_Common::Singleton;

// Counts how often the singleton ran its two hooks. Each test uses its own classes, so the
// per-class instance of one test never leaks into another.
struct Counts {
    int inits = 0;
    int disinits = 0;
};

// Keeps the base creation hook, like the message manager.
template <int N>
class Manager : public MonoSingleton<Manager<N>> {
public:
    // One set of counters exists per N and is not reset between tests, so a new test needs a
    // number not used with this template before.
    static inline Counts counts;

protected:
    void Init() override { ++counts.inits; }
    void DisInit() override { ++counts.disinits; }
};

// Replaces the creation hook by an empty one, like the adapters; a subclass stands in for a
// regional adapter placed in the scene.
template <int N>
class Adapter : public MonoSingleton<Adapter<N>> {
public:
    static inline Counts counts;

protected:
    // With the creation hook empty, adding the component runs no Init; the first Instance() call
    // has to do it.
    void Awake() override {}
    void Init() override { ++counts.inits; }
    void DisInit() override { ++counts.disinits; }
};
// Adds no counters of its own: its hooks count in Adapter<N>::counts, and it is reached through
// Adapter<N>::Instance().
template <int N>
class RegionalAdapter : public Adapter<N> {};

// Each test makes its own players: each is a fresh world, quitting included.
class MonoSingletonTest : public ::testing::Test {
protected:
    // Compares whole lines, unlike Contains, and adds each comparison as 0 or 1.
    std::size_t Occurrences(std::string_view text) const {
        std::size_t n = 0;
        for (const std::string& line : capture->Texts()) n += line == text;
        return n;
    }

    static std::size_t PersistentRoots() {
        return engine::SceneManager::GetPersistentScene()->rootCount();
    }

    // A fixture member, so it records from before a test makes its first player until after the
    // last one is gone.
    engine::ScopedLogCapture capture;
};

TEST_F(MonoSingletonTest, FirstAccessWithNoneInTheSceneCreatesOneUnnamedPersistentObject) {
    engine::Player player;
    using M = Manager<1>;
    M* manager = M::Instance();
    ASSERT_NE(manager, nullptr);
    constexpr std::string_view kWarning = "对象实例：Manager<1> 未放置到场景中";
    EXPECT_TRUE(capture->Has(engine::LogLevel::Warning, kWarning));
    EXPECT_EQ(Occurrences(kWarning), 1u);
    EXPECT_EQ(manager->sceneObject()->name(), "");
    EXPECT_TRUE(manager->sceneObject()->isKeptAcrossLoads());
    EXPECT_EQ(PersistentRoots(), 1u);
    // Once from the creation hook, once from the access.
    EXPECT_EQ(M::counts.inits, 2);

    // The second access returns the kept instance, without another Init call or another warning.
    EXPECT_EQ(M::Instance(), manager);
    EXPECT_EQ(M::counts.inits, 2);
    EXPECT_EQ(Occurrences(kWarning), 1u);
}

TEST_F(MonoSingletonTest, AComponentPlacedInTheSceneIsFoundAndInitialisedOnce) {
    struct Case {
        const char* what;
        bool replacesHook;
    };
    // Both cases end with one Init call but get there differently: the base hook runs it during
    // AddComponent and the access adds none, while the empty hook leaves it to the access.
    for (const Case c : {Case{"base hook", false}, Case{"empty hook, subclass placed", true}}) {
        SCOPED_TRACE(c.what);
        engine::Player player;
        engine::SceneObject* placed = engine::SceneObject::Create("Placed");
        // Held as the base type so that the checks after the branches serve both classes.
        engine::Component* expected = nullptr;
        engine::Component* instance = nullptr;
        int inits = 0;
        if (c.replacesHook) {
            expected = placed->AddComponent<RegionalAdapter<2>>();
            EXPECT_EQ(Adapter<2>::counts.inits, 0);  // nothing runs until the first access
            instance = Adapter<2>::Instance();
            inits = Adapter<2>::counts.inits;
        } else {
            expected = placed->AddComponent<Manager<2>>();
            EXPECT_EQ(Manager<2>::counts.inits, 1);  // the creation hook ran it
            instance = Manager<2>::Instance();
            inits = Manager<2>::counts.inits;
        }
        EXPECT_EQ(instance, expected);
        EXPECT_EQ(inits, 1);
        EXPECT_TRUE(placed->isKeptAcrossLoads());
        EXPECT_FALSE(capture->Contains("未放置到场景中"));
    }
}

TEST_F(MonoSingletonTest, ASecondComponentNamesItsObjectAndRemovesItself) {
    engine::Player player;
    using M = Manager<3>;
    engine::SceneObject* first = engine::SceneObject::Create("First");
    M* kept = first->AddComponent<M>();
    engine::SceneObject* second = engine::SceneObject::Create("Second");
    // A Ref instead of a raw pointer, because the component is about to be destroyed and the Ref
    // then reads as null.
    engine::Ref<M> duplicate(second->AddComponent<M>());
    EXPECT_TRUE(capture->Has(engine::LogLevel::Error,
                             "[Singleton] Manager<3> should never be more than 1 in "
                             "scene!Owner is “Second”."));
    // The removal is checked after a frame has been stepped, not straight after AddComponent.
    player.StepFrames(1);
    EXPECT_EQ(duplicate.Get(), nullptr);
    EXPECT_EQ(engine::SceneObject::Find("Second"), second);  // the object stays
    EXPECT_EQ(M::Instance(), kept);
    // The one call came from the creation hook of the first component. The rejected duplicate must
    // not run Init.
    EXPECT_EQ(M::counts.inits, 1);
}

TEST_F(MonoSingletonTest, QuitRunsDisInitAndTheNextAccessMakesANewInstance) {
    using M = Manager<4>;
    {
        // The inner block ends this player before the next one is made; the static counters carry
        // on across both.
        engine::Player player;
        M* manager = M::Instance();
        ASSERT_NE(manager, nullptr);
        engine::Application::Quit();
        EXPECT_EQ(M::counts.disinits, 1);
    }
    // Drops the warning of the first run, so that the one expected below can only come from the
    // second.
    capture->Clear();
    engine::Player player;  // a new run: not quitting
    M* fresh = M::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(capture->Has(engine::LogLevel::Warning, "对象实例：Manager<4> 未放置到场景中"));
    // Each run creates its instance through Instance(), which costs two Init calls: 2 + 2 = 4.
    EXPECT_EQ(M::counts.inits, 4);
}

TEST_F(MonoSingletonTest, AnInstanceDestroyedByTheGameCountsAsNone) {
    engine::Player player;
    using M = Manager<5>;
    M* manager = M::Instance();
    engine::Object::Destroy(manager->sceneObject());
    player.StepFrames(1);
    capture->Clear();
    M* again = M::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(capture->Contains("未放置到场景中"));
    // One root means that the destroyed object has left the persistent scene and only its
    // replacement is there.
    EXPECT_EQ(PersistentRoots(), 1u);
}

// ---- Plain singleton ---------------------------------------------------------------------

struct Lazy : Singleton<Lazy> {
    Lazy() { ++constructed; }
    static inline int constructed = 0;
    int value = 0;
};

TEST(Singleton, IsMadeOnFirstAccessAndKeptForTheProcess) {
    // Holds only while nothing earlier in the process has touched Lazy::instance().
    EXPECT_EQ(Lazy::constructed, 0);
    Lazy::instance().value = 7;
    EXPECT_EQ(Lazy::constructed, 1);
    EXPECT_EQ(Lazy::instance().value, 7);
    // The derived and the base name must lead to the same object, and comparing them must not
    // construct another.
    EXPECT_EQ(&Lazy::instance(), &Singleton<Lazy>::instance());
    EXPECT_EQ(Lazy::constructed, 1);
}

}  // namespace
