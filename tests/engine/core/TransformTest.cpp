/*
 * Checks how scene transforms and UI rectangles keep their positions, order and parent links as
 * objects are moved, renamed in paths, resized or turned into UI objects. The cases run on real
 * scene objects, most from tables of inputs and hand-worked results, and compare floats with a
 * small tolerance. Transform cases build a small tree, change it through the child and read back
 * both the local and the world side. Rectangle cases share one parent made by their fixture and
 * place children in it by anchors, pivot, size delta and anchored position, from which the
 * rectangle, local position and offsets follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::Quaternion;
using engine::RectTransform;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// The tolerance of 1e-4 absorbs rounding from the matrix and quaternion work. It is absolute, so
// it suits the small coordinates used here, and near 1000 a float itself steps by about 6e-5.
void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Lifts both vectors to z = 0 and hands them to the overload above, so that 2D and 3D checks share
// one tolerance.
void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
    ExpectNear(Vector3{actual.x, actual.y, 0.0f}, Vector3{expected.x, expected.y, 0.0f}, what);
}

// Lists the direct children in sibling order, so that one comparison checks both which children
// there are and how they are ordered.
std::vector<std::string> ChildNames(const Transform* parent) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        names.push_back(parent->GetChild(i)->name());
    }
    return names;
}

class TransformTest : public coretest::PlayerTest {};

TEST_F(TransformTest, ReparentingKeepsOrKeepsNotTheWorldPose) {
    struct Case {
        const char* what;
        Vector3 parentPosition;
        Vector3 parentEuler;
        Vector3 parentScale;
        Vector3 childPosition;  // the child's world position before, as a root
        bool worldPositionStays;
        // Worked from world = parent position + parent rotation * (parent scale * local). With the
        // world pose kept, (12 - 10) / 2 gives local x = 1. With the local pose kept, 10 + 2 * 12
        // gives world x = 34. A parent turned 90 degrees about z carries its x axis onto world y,
        // so world (0, 5, 0) is local (5, 0, 0).
        Vector3 expectedLocal;
        Vector3 expectedWorld;
    };
    const Case cases[] = {
        {"kept under a moved, scaled parent",
         {10, 0, 0},
         {0, 0, 0},
         {2, 2, 2},
         {12, 4, 6},
         true,
         {1, 2, 3},
         {12, 4, 6}},
        {"local kept under a moved, scaled parent",
         {10, 0, 0},
         {0, 0, 0},
         {2, 2, 2},
         {12, 4, 6},
         false,
         {12, 4, 6},
         {34, 8, 12}},
        {"kept under a parent turned about z",
         {0, 0, 0},
         {0, 0, 90},
         {1, 1, 1},
         {0, 5, 0},
         true,
         {5, 0, 0},
         {0, 5, 0}},
    };
    for (const Case& c : cases) {
        Transform* parent = SceneObject::Create("Parent")->transform();
        parent->SetPosition(c.parentPosition);
        parent->SetEulerAngles(c.parentEuler);
        parent->SetLocalScale(c.parentScale);
        Transform* child = SceneObject::Create("Child")->transform();
        // The child is still a root here, so its world position and local position are the same,
        // and the second case can expect the same numbers back as local ones.
        child->SetPosition(c.childPosition);
        // A turn that differs from every parent's turn, so a kept world rotation needs a new local
        // one: under the parent at 90 degrees it becomes -60.
        const Quaternion worldRotation = Quaternion::Euler(0, 0, 30);
        child->SetRotation(worldRotation);

        child->SetParent(parent, c.worldPositionStays);
        EXPECT_EQ(child->parent(), parent) << c.what;
        ExpectNear(child->localPosition(), c.expectedLocal, c.what);
        ExpectNear(child->position(), c.expectedWorld, c.what);
        // With the local pose kept the child takes on its parent's scale, 2 in the second case, so
        // these two checks hold just for a kept world pose. There the local scale has to shrink to
        // 0.5 to leave the world scale at 1.
        if (c.worldPositionStays) {
            EXPECT_TRUE(child->rotation() == worldRotation) << c.what;
            ExpectNear(child->lossyScale(), {1, 1, 1}, c.what);
        }

        // Detaching with the world pose kept must leave the child where it was seen last, which
        // for the second case is (34, 8, 12) and not its starting point.
        child->SetParent(nullptr, true);
        EXPECT_EQ(child->parent(), nullptr) << c.what;
        ExpectNear(child->position(), c.expectedWorld, std::string(c.what) + ", back at the root");
        // The child is a root again by now, so the two objects are destroyed separately and the
        // next case starts without them.
        engine::Object::DestroyImmediate(parent->sceneObject());
        engine::Object::DestroyImmediate(child->sceneObject());
    }
}

TEST_F(TransformTest, SiblingOrderAmongChildrenAndRoots) {
    Transform* parent = SceneObject::Create("Parent")->transform();
    for (const char* name : {"a", "b", "c"}) SceneObject::Create(name, parent);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a", "b", "c"}));

    // Moving a child shifts the others along without changing their relative order: "c" goes to
    // the front and "a", "b" follow.
    parent->GetChild(2)->SetSiblingIndex(0);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"c", "a", "b"}));
    parent->GetChild(1)->SetAsLastSibling();
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"c", "b", "a"}));
    // An index past the end is clamped to the last place instead of being refused, so "c" moves
    // from first to last.
    parent->GetChild(0)->SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(parent->GetChild(1)->GetSiblingIndex(), 1u);
    // Reading is stricter than moving: a child index equal to the count gives null and is not
    // clamped.
    EXPECT_EQ(parent->GetChild(3), nullptr);

    // Roots are ordered in their scene the same way.
    SceneObject* stage = SceneObject::Create("Stage");
    // Stage was made after Parent and so already has index 1. Setting the same index must leave
    // the order alone.
    stage->transform()->SetSiblingIndex(1);
    std::vector<std::string> roots;
    for (SceneObject* root : engine::SceneManager::GetActiveScene()->GetRootObjects()) {
        roots.push_back(root->name());
    }
    // The children "a", "b" and "c" are missing from the list because they hang under Parent and
    // are not roots.
    EXPECT_EQ(roots, (std::vector<std::string>{"Parent", "Stage"}));
    SceneObject::Create("Later");
    stage->transform()->SetAsFirstSibling();
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->GetRootAt(0), stage);
    EXPECT_EQ(stage->transform()->GetSiblingIndex(), 0u);
}

TEST_F(TransformTest, FindByNameAndPath) {
    // Builds Root with the children "a", "" and a second "a". Under the first "a" lies b and then
    // c, and under the unnamed child lies d.
    Transform* root = SceneObject::Create("Root")->transform();
    Transform* a = SceneObject::Create("a", root)->transform();
    Transform* b = SceneObject::Create("b", a)->transform();
    Transform* c = SceneObject::Create("c", b)->transform();
    Transform* unnamed = SceneObject::Create("", root)->transform();
    Transform* d = SceneObject::Create("d", unnamed)->transform();
    SceneObject::Create("a", root);      // a second "a": the first in sibling order wins
    b->sceneObject()->SetActive(false);  // inactive children are found too

    struct Case {
        const char* path;
        Transform* expected;
    };
    // A path is split at each slash, and every piece names a direct child of the one found before.
    // An empty path means the start itself. An empty piece looks for a child with an empty name:
    // "/d" passes through the unnamed child to d, while "a//b" and "a/b/" fail because neither "a"
    // nor "b" has such a child. Plain "c" fails because deeper levels are not searched.
    const Case cases[] = {
        {"a", a},         {"a/b/c", c},   {"a/b", b},        {"", root},        {"/d", d},
        {"a/x", nullptr}, {"c", nullptr}, {"a/b/", nullptr}, {"a//b", nullptr},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(root->Find(each.path), each.expected) << "\"" << each.path << "\"";
    }
}

TEST_F(TransformTest, ReparentingIntoOwnSubtreeIsRefused) {
    engine::ScopedLogCapture log;
    Transform* top = SceneObject::Create("Top")->transform();
    Transform* middle = SceneObject::Create("Middle", top)->transform();
    Transform* bottom = SceneObject::Create("Bottom", middle)->transform();

    // Tries both a distant descendant and the object itself as the new parent. Either would close
    // a loop, and a walk up through the parents would then not end.
    top->SetParent(bottom);
    top->SetParent(top);
    EXPECT_EQ(top->parent(), nullptr);
    // The refusal must leave the whole chain as it was, so the lower end is checked as well as the
    // top.
    EXPECT_EQ(bottom->parent(), middle);
    // One error for each refused call.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log->Contains("an object cannot become its own ancestor"));
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentQuietsTheChild) {
    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->SetActive(false);
    SceneObject* mover = SceneObject::Create("Mover");
    mover->AddComponent<coretest::Tracer>();
    // Empties the trace of what adding the component to an active object recorded, so that the
    // last comparison sees just the effects of the two moves.
    coretest::TakeTrace();

    // The mover's own active flag is not touched. What changes is whether all its ancestors are
    // active, and that alone has to send OnDisable here and OnEnable once it is a root again.
    mover->transform()->SetParent(hidden->transform());
    EXPECT_FALSE(mover->activeInHierarchy());
    mover->transform()->SetParent(nullptr);
    EXPECT_TRUE(mover->activeInHierarchy());
    EXPECT_EQ(coretest::TakeTrace(),
              (std::vector<std::string>{"Mover.OnDisable", "Mover.OnEnable"}));
}

// ---- Rect transforms --------------------------------------------------------------------------

// A 200 x 100 parent rectangle with its pivot in the middle, at world (1000, 500).
class RectTransformTest : public coretest::PlayerTest {
protected:
    // With the pivot in the middle the parent's rectangle in its own space runs from (-100, -50)
    // to (100, 50). The expected local positions below are counted from that.
    RectTransformTest() {
        parent = SceneObject::CreateUI("Root")->GetComponent<RectTransform>();
        parent->SetSizeDelta({200, 100});
        parent->SetPosition({1000, 500, 0});
    }

    // Makes a child from the five values that define a rectangle. The anchored position is set
    // last, because it is measured from a reference point that the anchors and the pivot decide.
    RectTransform* MakeChild(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta,
                             Vector2 anchoredPosition) {
        auto* child = SceneObject::CreateUI("Child", parent)->GetComponent<RectTransform>();
        child->SetAnchorMin(anchorMin);
        child->SetAnchorMax(anchorMax);
        child->SetPivot(pivot);
        child->SetSizeDelta(sizeDelta);
        child->SetAnchoredPosition(anchoredPosition);
        return child;
    }

    RectTransform* parent = nullptr;
};

TEST_F(RectTransformTest, RectanglePositionAndOffsetsAreCoupled) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        // Size is parent size * (anchorMax - anchorMin) + sizeDelta, and the rectangle starts at
        // -pivot * size. In the last case the height is 100 * 1 - 10 = 90, and with the pivot at
        // the top y runs from -90 to 0.
        engine::Rect rect;
        // Parent's lower-left corner, plus the point between the anchors chosen by the pivot, plus
        // the anchored position. In the last case y = -50 + 100 - 5 = 45.
        Vector2 localPosition;
        // Distances of the rectangle's corners from their anchors: offsetMin = anchoredPosition -
        // pivot * sizeDelta, and offsetMax = offsetMin + sizeDelta. In the last case offsetMin.y =
        // -5 - 1 * -10 = 5 and offsetMax.y = 5 - 10 = -5.
        Vector2 offsetMin, offsetMax;
    };
    const Case cases[] = {
        {"stretched over the parent",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {-100, -50, 200, 100},
         {0, 0},
         {0, 0},
         {0, 0}},
        {"bottom-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {50, 20},
         {10, 5},
         {0, 0, 50, 20},
         {-90, -45},
         {10, 5},
         {60, 25}},
        {"stretched vertically, hanging from the top",
         {0.5f, 0},
         {0.5f, 1},
         {0.5f, 1},
         {40, -10},
         {0, -5},
         {-20, -90, 40, 90},
         {0, 45},
         {-20, 5},
         {20, -5}},
    };
    for (const Case& c : cases) {
        RectTransform* child =
            MakeChild(c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.anchoredPosition);
        EXPECT_EQ(child->rect(), c.rect) << c.what;
        ExpectNear(Vector2(child->localPosition()), c.localPosition, c.what);
        ExpectNear(child->offsetMin(), c.offsetMin, c.what);
        ExpectNear(child->offsetMax(), c.offsetMax, c.what);
        engine::Object::DestroyImmediate(child->sceneObject());
    }
}

TEST_F(RectTransformTest, SettingOneCornerKeepsTheOther) {
    struct Case {
        const char* what;
        void (*change)(RectTransform&);
        Vector2 sizeDelta, anchoredPosition, offsetMin, offsetMax;
    };
    const Case cases[] = {
        {"offsetMin moved",
         [](RectTransform& r) {
             // The upper corner stays at (20, -5), so sizeDelta becomes (20 + 30, -5 - 0) = (50,
             // -5). The anchored position must follow: x = -30 + 0.5 * 50 = -5 and y = 0 + 1 * -5
             // = -5.
             r.SetOffsetMin({-30, 0});
         },
         {50, -5},
         {-5, -5},
         {-30, 0},
         {20, -5}},
        {"offsetMax moved",
         [](RectTransform& r) {
             // Here the lower corner stays at (-20, 5). The size delta is again (50, -5), but the
             // anchored position is now (-20 + 25, 5 - 5) = (5, 0).
             r.SetOffsetMax({30, 0});
         },
         {50, -5},
         {5, 0},
         {-20, 5},
         {30, 0}},
        {"height set along the anchors",
         [](RectTransform& r) { r.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 60); },
         {40, -40},
         {0, -5},
         {-20, 35},
         {20, -5}},
        {"width set along the anchors",
         [](RectTransform& r) { r.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 10); },
         {10, -10},
         {0, -5},
         {-5, 5},
         {5, -5}},
    };
    for (const Case& c : cases) {
        // Starts with offsetMin (-20, 5) and offsetMax (20, -5). The two cases that set a size
        // keep the anchored position and find the size delta by subtracting the stretch between
        // the anchors: height 60 in a parent of 100 gives 60 - 100 = -40, while width 10 has no
        // stretch and stays 10.
        RectTransform* child = MakeChild({0.5f, 0}, {0.5f, 1}, {0.5f, 1}, {40, -10}, {0, -5});
        c.change(*child);
        ExpectNear(child->sizeDelta(), c.sizeDelta, c.what);
        ExpectNear(child->anchoredPosition(), c.anchoredPosition, c.what);
        ExpectNear(child->offsetMin(), c.offsetMin, c.what);
        ExpectNear(child->offsetMax(), c.offsetMax, c.what);
        engine::Object::DestroyImmediate(child->sceneObject());
    }
}

TEST_F(RectTransformTest, ChildFollowsItsAnchorsWhenTheParentResizes) {
    RectTransform* stretched = MakeChild({0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, 0}, {0, 0});
    RectTransform* corner = MakeChild({0, 0}, {0, 0}, {0, 0}, {50, 20}, {10, 5});
    // Just the parent is changed, so the children must work out their geometry from its present
    // size. The stretched width goes from 200 - 20 = 180 to 400 - 20 = 380, and the parent's left
    // edge moves from -100 to -200, which puts the corner child at -200 + 10 = -190.
    parent->SetSizeDelta({400, 100});
    EXPECT_EQ(stretched->rect().width, 380.0f);
    ExpectNear(Vector2(corner->localPosition()), {-190, -45}, "the corner follows its anchor");
    ExpectNear(corner->anchoredPosition(), {10, 5}, "the anchored position is kept");
}

TEST_F(RectTransformTest, WorldCornersRunClockwiseFromBottomLeft) {
    RectTransform* corner = MakeChild({0, 0}, {0, 0}, {0, 0}, {50, 20}, {10, 5});
    // The child's pivot is its bottom-left corner, at local (-90, -45) in a parent at (1000, 500).
    // The first corner is therefore (910, 455), and the others add the size of 50 x 20.
    const auto corners = corner->GetWorldCorners();
    ExpectNear(corners[0], {910, 455, 0}, "bottom-left");
    ExpectNear(corners[1], {910, 475, 0}, "top-left");
    ExpectNear(corners[2], {960, 475, 0}, "top-right");
    ExpectNear(corners[3], {960, 455, 0}, "bottom-right");
}

TEST_F(RectTransformTest, UIObjectsCarryARectTransformAndPlainOnesCanGainOne) {
    EXPECT_EQ(parent->sceneObject()->transform(), parent);
    SceneObject* plain = SceneObject::Create("Plain", parent);
    EXPECT_EQ(plain->GetComponent<RectTransform>(), nullptr);
    SceneObject::Create("Inner", plain->transform());
    plain->transform()->SetLocalPosition({3, 4, 5});

    // The new component takes the place of the plain transform instead of standing beside it, so
    // the count stays 1. Parent, children and local position have to be carried over, or the
    // object would drop out of its tree.
    auto* rect = plain->AddComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(plain->GetComponent<RectTransform>(), rect);
    EXPECT_EQ(plain->transform(), rect);
    EXPECT_EQ(plain->componentCount(), 1u);
    EXPECT_EQ(rect->parent(), parent);
    EXPECT_EQ(rect->childCount(), 1u);
    ExpectNear(rect->localPosition(), {3, 4, 5}, "local position kept");
    // Asking a second time gives back the rect transform already there, without a second
    // replacement.
    EXPECT_EQ(plain->AddComponent<RectTransform>(), rect);
}

}  // namespace
