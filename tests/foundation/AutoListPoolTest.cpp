/*
 * Exercises a pool that lends lists by reference for one frame: Get needs no matching return,
 * because LateUpdateRecycle empties the lists taken since the last sweep and makes them available
 * again. The plain tests call the sweep by hand; the scene test shows that an object placed in
 * each loaded scene does so once Update has run. References stay usable after a sweep but the
 * contents do not last, so a caller must not rely on a list beyond its frame.
 */
#include "foundation/AutoListPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using namespace LumoFramework;

TEST(AutoListPool, ListsOfOneFrameAreReusedAfterTheSweep) {
    AutoListPool<>::LateUpdateRecycle();  // start from a clean frame
    std::vector<int>& first = AutoListPool<int>::Get();
    std::vector<int>& second = AutoListPool<int>::Get();
    EXPECT_NE(&first, &second);
    first = {1, 2};
    second = {3};

    AutoListPool<>::LateUpdateRecycle();
    // The old references may still be read: the sweep clears the lists but leaves the objects
    // where they are.
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    std::vector<int>& again1 = AutoListPool<int>::Get();
    std::vector<int>& again2 = AutoListPool<int>::Get();
    // Lists come back in the order in which they were first taken.
    EXPECT_EQ(&again1, &first);
    EXPECT_EQ(&again2, &second);
}

TEST(AutoListPool, ListsOfOtherTypesAreSweptToo) {
    std::vector<std::string>& texts = AutoListPool<std::string>::Get();
    texts.push_back("x");
    std::vector<double>& numbers = AutoListPool<double>::Get();
    numbers.push_back(1.5);
    // One call through AutoListPool<> covers the string lists and the double lists alike.
    AutoListPool<>::LateUpdateRecycle();
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(numbers.empty());
    EXPECT_EQ(&AutoListPool<std::string>::Get(), &texts);
}

TEST(AutoListPool, ListStaysUntouchedWhenNoneWasTakenSinceTheSweep) {
    AutoListPool<>::LateUpdateRecycle();
    std::vector<char>& list = AutoListPool<char>::Get();
    // This sweep settles the Get above, so nothing is on loan when the next one runs.
    AutoListPool<>::LateUpdateRecycle();
    // Written after the sweep without a new Get(): the next sweep has nothing to do.
    list.push_back('a');
    AutoListPool<>::LateUpdateRecycle();
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace

namespace {

using namespace LumoFramework;

// Takes a scratch list every frame and fills it, as a per-frame caller does.
class ScratchUser : public engine::Component {
public:
    void Update() override {
        std::vector<int>& list = AutoListPool<int>::Get();
        list = {1, 2, 3};
        // The address and the size are noted here because the list is already empty when the test
        // looks at it after the frame.
        taken = &list;
        sizeInUpdate = list.size();
    }
    std::vector<int>* taken = nullptr;
    std::size_t sizeInUpdate = 0;
};

// The sweeper is recognised by the name of its root object; the test expects exactly one in the
// active scene, before and after a load.
std::vector<engine::SceneObject*> SweepersOf(const engine::Scene& scene) {
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* root : scene.GetRootObjects()) {
        if (root->name() == "AutoListPool") found.push_back(root);
    }
    return found;
}

using AutoListPoolScene = foundationtest::PlayerTest;

TEST_F(AutoListPoolScene, EveryLoadedScenePlacesAHiddenObjectThatSweepsAfterUpdate) {
    engine::Scene* first = engine::SceneManager::GetActiveScene();
    ASSERT_EQ(SweepersOf(*first).size(), 1u);
    engine::SceneObject* sweeper = SweepersOf(*first).front();
    EXPECT_TRUE(engine::HasFlags(sweeper->hideFlags(), engine::HideFlags::HideInHierarchy));
    EXPECT_FALSE(sweeper->isKeptAcrossLoads());
    // A raw pointer would dangle after the scene change, whereas the Ref gives null once its
    // object is destroyed.
    engine::Ref<engine::SceneObject> firstSweeper(sweeper);

    auto* user = engine::SceneObject::Create("User")->AddComponent<ScratchUser>();
    player.StepFrames(1);
    ASSERT_NE(user->taken, nullptr);
    // Three items during Update and none after the step place the sweep later in that same frame.
    EXPECT_EQ(user->sizeInUpdate, 3u);
    EXPECT_TRUE(user->taken->empty());

    ScratchUser* next = nullptr;
    engine::SceneManager::LoadScene("Next", [&next](engine::Scene&) {
        next = engine::SceneObject::Create("User")->AddComponent<ScratchUser>();
    });
    player.StepFrames(2);
    EXPECT_EQ(firstSweeper.Get(), nullptr);  // went with its scene
    EXPECT_EQ(SweepersOf(*engine::SceneManager::GetActiveScene()).size(), 1u);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->taken, nullptr);
    EXPECT_EQ(next->sizeInUpdate, 3u);
    EXPECT_TRUE(next->taken->empty());
}

}  // namespace
