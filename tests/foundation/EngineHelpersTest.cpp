/*
 * Checks small helpers built on the engine: searches in a scene tree, layers and components,
 * deferred destruction, colour arithmetic, the world centre of a UI rectangle, the play-state
 * check and identifier generation. The tree tests share a fixture that builds the same small tree
 * for each test and keeps a pointer to every node. Their case tables name nodes by pointer to
 * member, which is resolved against the fixture when a row is run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "foundation/ColorExtensions.h"
#include "foundation/IDHelper.h"
#include "foundation/SceneObjectExtensions.h"
#include "foundation/TransformExtensions.h"
#include "foundation/UIOperationHelper.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using namespace LumoFramework;
using engine::Color;
using engine::LogLevel;
using engine::SceneObject;
using engine::Transform;

// Two empty component types, so that a lookup can be shown to tell types apart: Marker is searched
// for both as a template argument and through its TypeInfo, Other as a template argument.
class Marker : public engine::Component {};
class Other : public engine::Component {};

}  // namespace

// The unnamed namespace is closed around this line so that the macro expands at global scope,
// where Marker can still be named without a qualifier.
STG_REGISTER_TYPE(Marker, engine::Component, "FoundationTests.Marker");

namespace {

// Root
//   A
//     B
//       Target
//     ""          (a child whose name is empty)
//       C
//   B
//   Target
class TreeTest : public foundationtest::PlayerTest {
protected:
    Transform* Add(const char* name, Transform* parent) {
        return SceneObject::Create(name, parent)->transform();
    }
    void SetUp() override {
        // The order of creation matters: the depth-first cases expect A and its subtree to come
        // before the root's own B and Target.
        root = Add("Root", nullptr);
        a = Add("A", root);
        ab = Add("B", a);
        abTarget = Add("Target", ab);
        aEmpty = Add("", a);
        aEmptyC = Add("C", aEmpty);
        b = Add("B", root);
        target = Add("Target", root);
    }

public:
    // Public, so that the case tables can name the nodes as members.
    Transform* root = nullptr;
    // The names follow the path from the root: abTarget is A/B/Target, and aEmptyC is the C below
    // A's child with the empty name.
    Transform* a = nullptr;
    Transform* ab = nullptr;
    Transform* abTarget = nullptr;
    Transform* aEmpty = nullptr;
    Transform* aEmptyC = nullptr;
    Transform* b = nullptr;
    Transform* target = nullptr;
};

TEST_F(TreeTest, FindHardFollowsThePathThroughDirectChildren) {
    struct Case {
        const char* path;
        Transform* TreeTest::*expected;  // null member: none
    };
    // An empty segment is a name like any other: "A//C" splits into A, the empty name and C, and
    // "A/" ends on the child with the empty name. The wholly empty path stands for the start node.
    // "C" gives none because the path does not search deeper levels.
    const Case cases[] = {
        {"", &TreeTest::root},
        {"A", &TreeTest::a},
        {"B", &TreeTest::b},  // the direct child, not A/B
        {"A/B/Target", &TreeTest::abTarget},
        {"A//C", &TreeTest::aEmptyC},
        {"A/", &TreeTest::aEmpty},
        {"C", nullptr},
        {"A/Missing", nullptr},
        {"Target/x", nullptr},
        {"a", nullptr},  // case matters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The member pointer is tested first, since applying a null one would be undefined
        // behaviour.
        EXPECT_EQ(TransformExtensions::FindHard(root, c.path),
                  c.expected ? this->*c.expected : nullptr);
    }
}

TEST_F(TreeTest, FindByNameSearchesDepthFirstFromTheNodeItself) {
    struct Case {
        const char* what;
        std::vector<const char*> names;
        Transform* TreeTest::*start;
        Transform* TreeTest::*expected;
    };
    // Several names are alternatives tested together on each node, not one search after another.
    // With "C" and "A" the walk meets A before it goes down to C, so A is found although it is
    // listed second.
    const Case cases[] = {
        {"the start node itself", {"Root"}, &TreeTest::root, &TreeTest::root},
        {"a whole subtree before the next child", {"Target"}, &TreeTest::root, &TreeTest::abTarget},
        {"the first of equal names", {"B"}, &TreeTest::root, &TreeTest::ab},
        {"any of two names", {"Missing", "C"}, &TreeTest::root, &TreeTest::aEmptyC},
        {"any of three names", {"x", "y", "B"}, &TreeTest::root, &TreeTest::ab},
        {"first match wins over later names", {"C", "A"}, &TreeTest::root, &TreeTest::a},
        {"the empty name", {""}, &TreeTest::root, &TreeTest::aEmpty},
        {"only below the start", {"A"}, &TreeTest::b, nullptr},
        {"no match", {"Nothing"}, &TreeTest::root, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform* start = this->*c.start;
        Transform* found = nullptr;
        // Picks the overload by the number of names. The default branch reads three, so a row
        // needs one, two or three names.
        switch (c.names.size()) {
            case 1: found = TransformExtensions::FindByName(start, c.names[0]); break;
            case 2: found = TransformExtensions::FindByName(start, c.names[0], c.names[1]); break;
            default:
                found = TransformExtensions::FindByName(start, c.names[0], c.names[1], c.names[2]);
        }
        EXPECT_EQ(found, c.expected ? this->*c.expected : nullptr);
    }
}

TEST_F(TreeTest, FindChildByNamePrefersTheEnginesLookupAndNeverYieldsTheStart) {
    struct Case {
        const char* childName;
        Transform* TreeTest::*start;
        Transform* TreeTest::*expected;
    };
    // The engine's lookup is tried at the start node first and then further down. "B/Target" fails
    // at the root, whose own B has no children, but succeeds from A and gives A/B/Target. The
    // empty name finds nothing here, unlike in FindByName, although A has a child with that name.
    const Case cases[] = {
        // A direct hit beats A/B/Target, which a depth-first walk would meet first.
        {"Target", &TreeTest::root, &TreeTest::target},
        {"B", &TreeTest::root, &TreeTest::b},
        {"C", &TreeTest::root, &TreeTest::aEmptyC},
        {"B/Target", &TreeTest::root, &TreeTest::abTarget},  // a path, found below A
        {"Root", &TreeTest::root, nullptr},
        {"A", &TreeTest::a, nullptr},
        {"", &TreeTest::root, nullptr},
        {"Nothing", &TreeTest::root, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.childName);
        EXPECT_EQ(TransformExtensions::FindChildByName(this->*c.start, c.childName),
                  c.expected ? this->*c.expected : nullptr);
    }
}

TEST_F(TreeTest, SetLayerRecursivelyReachesEveryDescendant) {
    SceneObjectExtensions::SetLayerRecursively(a->sceneObject(), 5);
    for (Transform* node : {a, ab, abTarget, aEmpty, aEmptyC}) {
        EXPECT_EQ(node->sceneObject()->layer(), 5) << node->name();
    }
    // The parent and the sibling keep layer 0, so the call works downwards only.
    EXPECT_EQ(root->sceneObject()->layer(), 0);
    EXPECT_EQ(b->sceneObject()->layer(), 0);
}

TEST_F(TreeTest, GetComponentInParentHardClimbsThroughInactiveParents) {
    Marker* onA = a->sceneObject()->AddComponent<Marker>();
    Marker* onTarget = abTarget->sceneObject()->AddComponent<Marker>();
    // Switching A off makes everything below it inactive in the hierarchy as well, and the lookups
    // still have to find the components there.
    a->sceneObject()->SetActive(false);

    EXPECT_EQ(ComponentExtensions::GetComponentInParentHard<Marker>(ab), onA);
    EXPECT_EQ(SceneObjectExtensions::GetComponentInParentHard<Marker>(aEmptyC->sceneObject()), onA);
    // The start node counts too: its own Marker is nearer than the one on A.
    EXPECT_EQ(ComponentExtensions::GetComponentInParentHard<Marker>(abTarget), onTarget);
    // From the root's B the climb meets just the root, so the Marker on the sibling A stays out of
    // reach.
    EXPECT_EQ(ComponentExtensions::GetComponentInParentHard<Marker>(b), nullptr);
    EXPECT_EQ(ComponentExtensions::GetComponentInParentHard<Other>(abTarget), nullptr);
}

TEST_F(TreeTest, GetOrAddComponentKeepsTheOneThereAndAddsOtherwise) {
    SceneObject* object = b->sceneObject();
    const engine::TypeInfo& markerType = *engine::TypeInfo::Of<Marker>();
    EXPECT_FALSE(SceneObjectExtensions::HasComponent(object, markerType));
    // This first call adds the component. The calls after it, by template argument and through the
    // transform, must return the same one, and the count of 1 shows that no second was added.
    engine::Component* added = SceneObjectExtensions::GetOrAddComponent(object, markerType);
    ASSERT_NE(dynamic_cast<Marker*>(added), nullptr);
    EXPECT_EQ(SceneObjectExtensions::GetOrAddComponent<Marker>(object), added);
    EXPECT_EQ(ComponentExtensions::GetOrAddComponent(b, markerType), added);
    EXPECT_TRUE(ComponentExtensions::HasComponent<Marker>(b));
    EXPECT_TRUE(ComponentExtensions::HasComponent(b, markerType));
    EXPECT_EQ(object->GetComponents<Marker>().size(), 1u);

    EXPECT_FALSE(SceneObjectExtensions::HasComponent<Other>(object));
    Other* other = ComponentExtensions::GetOrAddComponent<Other>(b);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(SceneObjectExtensions::HasComponent<Other>(object));
}

TEST_F(TreeTest, GetOrAddComponentDontSaveMarksOnlyANewComponent) {
    Marker* existing = a->sceneObject()->AddComponent<Marker>();
    // A flag other than DontSave, so that overwriting the existing component's flags would show.
    existing->SetHideFlags(engine::HideFlags::HideInInspector);
    EXPECT_EQ(ComponentExtensions::GetOrAddComponentDontSave<Marker>(a), existing);
    EXPECT_EQ(existing->hideFlags(), engine::HideFlags::HideInInspector);

    Marker* made = ComponentExtensions::GetOrAddComponentDontSave<Marker>(b);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->hideFlags(), engine::HideFlags::DontSave);
}

TEST_F(TreeTest, SafeDestroySelfLeavesNoneAndTheDestroyedAlone) {
    engine::Ref<SceneObject> gone(b->sceneObject());
    NeboObjectExtensions::SafeDestroySelf(gone);
    EXPECT_NE(gone.Get(), nullptr);  // the engine destroys at the end of the frame
    player.StepFrames(1);
    EXPECT_EQ(gone.Get(), nullptr);

    // Emptied so that the check below sees just the records of the two calls that have nothing to
    // destroy.
    capture->Clear();
    NeboObjectExtensions::SafeDestroySelf(gone);
    NeboObjectExtensions::SafeDestroySelf(nullptr);
    player.StepFrames(1);
    EXPECT_TRUE(capture->Records().empty());
    // Of the root's three children, A and Target remain.
    EXPECT_EQ(root->childCount(), 2u);
}

TEST(ColorExtensions, ChannelsAreClampedMixedAndWeighed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Color got;
        Color expected;
    };
    // The two alphas differ so that the blends show whose is kept: LerpRGB leaves the first
    // colour's 0.3 in place.
    const Color a(0.0f, 0.2f, 1.0f, 0.3f);
    const Color b(1.0f, 0.6f, 0.0f, 0.9f);
    // Clamp turns NaN into 0. LerpRGB limits its factor to the range 0 to 1, so 2 gives the second
    // colour's channels and -1 the first's. Halfway, red is (0 + 1) / 2 = 0.5 and green is (0.2 +
    // 0.6) / 2 = 0.4.
    const Case cases[] = {
        {"clamp of the special values",
         ColorExtensions::Clamp({nan, -inf, inf, 1.5f}),
         {0, 0, 1, 1}},
        {"clamp keeps the inside",
         ColorExtensions::Clamp({0.25f, -0.5f, 2.0f, 0.75f}),
         {0.25f, 0, 1, 0.75f}},
        {"lerp past the end", ColorExtensions::LerpRGB(a, b, 2.0f), {1.0f, 0.6f, 0.0f, 0.3f}},
        {"lerp before the start", ColorExtensions::LerpRGB(a, b, -1.0f), a},
        {"lerp halfway", ColorExtensions::LerpRGB(a, b, 0.5f), {0.5f, 0.4f, 0.5f, 0.3f}},
        {"alpha replaced", ColorExtensions::SetAlpha(b, 0.1f), {1.0f, 0.6f, 0.0f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.got.r, c.expected.r);
        EXPECT_FLOAT_EQ(c.got.g, c.expected.g);
        EXPECT_FLOAT_EQ(c.got.b, c.expected.b);
        EXPECT_FLOAT_EQ(c.got.a, c.expected.a);
    }
    EXPECT_FLOAT_EQ(ColorExtensions::Luminance({1.0f, 0.0f, 0.0f, 0.0f}), 0.3f);
    // Red weighs 0.3, and green and blue together 0.7: 0.5 * 0.3 + 0.7 = 0.85. Alpha has no part
    // in it.
    EXPECT_FLOAT_EQ(ColorExtensions::Luminance({0.5f, 1.0f, 1.0f, 0.2f}), 0.85f);

    std::vector<Color> colors{a, b};
    // The span form writes into the caller's colours and returns a view of the same storage,
    // whereas the form for one colour returns its result.
    const std::span<Color> same = ColorExtensions::SetAlpha(colors, 0.5f);
    EXPECT_EQ(same.data(), colors.data());
    EXPECT_EQ(colors[0].a, 0.5f);
    EXPECT_EQ(colors[1].a, 0.5f);
    EXPECT_EQ(colors[1].r, 1.0f);
}

using ScreenRectTest = foundationtest::PlayerTest;

TEST_F(ScreenRectTest, TheWorldCentreIsTheMidpointOfTwoOppositeCorners) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetLocalScale({2.0f, 2.0f, 1.0f});
    SceneObject* object = SceneObject::CreateUI("Rect", parent->transform());
    auto* rect = object->GetComponent<engine::RectTransform>();
    // With the pivot in the lower left corner, the position is that corner and not the centre, so
    // mixing up the two would show.
    rect->SetPivot({0.0f, 0.0f});
    rect->SetSizeDelta({100.0f, 40.0f});
    rect->SetPosition({10.0f, 20.0f, 5.0f});

    // Corners at (10, 20) and (10 + 200, 20 + 80) in world space: the parent doubles the size.
    const engine::Vector3 centre = ScreenRectExtensions::GetWorldCenter(rect);
    // (10 + 210) / 2 = 110 and (20 + 100) / 2 = 60.
    EXPECT_FLOAT_EQ(centre.x, 110.0f);
    EXPECT_FLOAT_EQ(centre.y, 60.0f);
    EXPECT_FLOAT_EQ(centre.z, 5.0f);
    EXPECT_FLOAT_EQ(ScreenRectExtensions::GetWorldCenterX(rect), 110.0f);
    EXPECT_FLOAT_EQ(ScreenRectExtensions::GetWorldCenterY(rect), 60.0f);
    EXPECT_FLOAT_EQ(ScreenRectExtensions::GetWorldCenterZ(rect), 5.0f);
}

using PlayStateTest = foundationtest::PlayerTest;

TEST_F(PlayStateTest, RunTimeCheckAnswersAndComplainsOnlyWhilePlaying) {
    struct Case {
        const char* what;
        bool playing;
        bool log;
        bool expected;
        bool logged;
    };
    // The check returns true when the game is not playing. The log flag affects the message alone,
    // never the answer.
    const Case cases[] = {
        {"playing, logging", true, true, false, true},
        {"playing, quiet", true, false, false, false},
        {"not playing", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Application::SetIsPlaying(c.playing);
        // Without this, the error logged by the first row would still be found in the later rows.
        capture->Clear();
        EXPECT_EQ(UIOperationHelper::IsPlaying(), c.playing);
        EXPECT_EQ(UIOperationHelper::RunTimeCheckIsPlaying(c.log), c.expected);
        EXPECT_EQ(capture->Has(LogLevel::Error, "当前正在运行时 请不要在运行时使用"), c.logged);
    }
    // The last row left the state at not playing. It is set back so that the false below comes
    // from Quit.
    engine::Application::SetIsPlaying(true);
    engine::Application::Quit();
    EXPECT_FALSE(UIOperationHelper::IsPlaying());
}

TEST(IDHelper, IdentifiersAreSpreadOverTheWholeRange) {
    std::unordered_set<std::int32_t> seen;
    bool negative = false;
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t id = IDHelper::GetGuid();
        seen.insert(id);
        // About half of the draws should be negative, so missing them in all 1000 is practically
        // impossible unless the sign bit is never set.
        negative = negative || id < 0;
    }
    // A repeat among 1000 draws from 2^32 values is possible but rare.
    EXPECT_GE(seen.size(), 998u);
    EXPECT_TRUE(negative);  // the high bit is used
}

}  // namespace
