// The rectangle resets of UI placement and new UI rectangles.

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "tests/support/PlayerTest.h"
#include "ui/panels/LumoRectFactory.h"

namespace {

using engine::Quaternion;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using LumoFramework::LumoRectFactory;

// Every test gets an unturned, unscaled root of 800 by 600 standing at (10, 20, 0). The size is
// what a full-screen child must take on, and the position away from the origin makes world and
// local coordinates differ.
class LumoRectFactoryTest : public stg_test::PlayerTest {
protected:
    LumoRectFactoryTest() {
        root = engine::SceneObject::CreateUI("Root")->GetComponent<RectTransform>();
        root->SetSizeDelta({800, 600});
        root->SetPosition({10, 20, 0});
    }

    // A child of the root moved, turned and scaled away from every reset value.
    RectTransform* Scrambled(Vector2 anchorMin, Vector2 anchorMax) {
        // The factory makes the child under the root first, and each setter then moves one
        // property off its default, so a reset that forgets a property shows up in the checks.
        RectTransform* rect = LumoRectFactory::CreateUIRect(root);
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetPivot({0, 1});
        rect->SetSizeDelta({120, 40});
        rect->SetAnchoredPosition3D({5, 6, 7});
        rect->SetLocalEulerAngles({0, 0, 30});
        rect->SetLocalScale({2, 3, 4});
        return rect;
    }

    // With anchors at (0, 0) and (1, 1) and a zero size delta, the rectangle's size comes wholly
    // from its parent, hence the root's 800 by 600. Rotation is not compared here; callers check
    // it themselves.
    static void ExpectFullScreen(const RectTransform& rect) {
        EXPECT_EQ(rect.anchorMin(), Vector2::zero);
        EXPECT_EQ(rect.anchorMax(), Vector2::one);
        EXPECT_EQ(rect.pivot(), Vector2(0.5f, 0.5f));
        EXPECT_EQ(rect.sizeDelta(), Vector2::zero);
        EXPECT_EQ(rect.offsetMin(), Vector2::zero);
        EXPECT_EQ(rect.offsetMax(), Vector2::zero);
        EXPECT_EQ(rect.anchoredPosition3D(), Vector3::zero);
        EXPECT_EQ(rect.localScale(), Vector3::one);
        EXPECT_FLOAT_EQ(rect.rect().width, 800);
        EXPECT_FLOAT_EQ(rect.rect().height, 600);
    }

    RectTransform* root = nullptr;
};

TEST_F(LumoRectFactoryTest, ANewRectangleKeepsItsWorldPositionUnderItsParent) {
    RectTransform* loose = LumoRectFactory::CreateUIRect();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->parent(), nullptr);

    RectTransform* child = LumoRectFactory::CreateUIRect(root);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(child->position(), Vector3::zero) << "where it was made";
    // The child stays at world zero while its parent stands at (10, 20, 0), so its local position
    // is 0 - 10 and 0 - 20.
    EXPECT_EQ(child->localPosition(), Vector3(-10, -20, 0));
}

TEST_F(LumoRectFactoryTest, FullScreenStretchesOverTheParentWithNothingTurnedOrScaled) {
    RectTransform* rect = Scrambled({0.2f, 0.3f}, {0.4f, 0.5f});
    LumoRectFactory::ResetToFullScreen(rect);
    ExpectFullScreen(*rect);
    EXPECT_EQ(rect->localRotation(), Quaternion::identity);

    // The full-screen reset already left the local position at zero, so it is moved again to give
    // the next call something to undo.
    rect->SetLocalPosition({1, 2, 3});
    LumoRectFactory::ResetLocalPosAndRot(rect);
    EXPECT_EQ(rect->localPosition(), Vector3::zero);
    EXPECT_EQ(rect->localRotation(), Quaternion::identity);
}

// Each case scrambles a new child, so no reset carries over. An anchor off by 1e-6 still counts as
// a corner, while one off by 1e-4 does not.
TEST_F(LumoRectFactoryTest, AutoResetStretchesOnlyRectanglesAnchoredToTheCorners) {
    const struct {
        const char* what;
        Vector2 anchorMin;
        Vector2 anchorMax;
        bool stretched;
    } cases[] = {
        {"anchored to the corners", {0, 0}, {1, 1}, true},
        {"within the engine's equality", {1e-6f, 0}, {1, 1 - 1e-6f}, true},
        {"just outside it", {1e-4f, 0}, {1, 1}, false},
        {"anchored to the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, false},
        {"stretched across only", {0, 0.5f}, {1, 0.5f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rect = Scrambled(c.anchorMin, c.anchorMax);
        LumoRectFactory::AutoReset(rect);
        if (c.stretched) {
            ExpectFullScreen(*rect);
        } else {
            // Without stretching, the anchors, size and pivot survive, but the scale of (2, 3, 4)
            // still returns to one.
            EXPECT_EQ(rect->anchorMin(), c.anchorMin);
            EXPECT_EQ(rect->anchorMax(), c.anchorMax);
            EXPECT_EQ(rect->sizeDelta(), Vector2(120, 40)) << "keeps its size";
            EXPECT_EQ(rect->pivot(), Vector2(0, 1));
            EXPECT_EQ(rect->localScale(), Vector3::one);
        }
        // Position and rotation are reset in both branches.
        EXPECT_EQ(rect->localPosition(), Vector3::zero);
        EXPECT_EQ(rect->localRotation(), Quaternion::identity);
    }
}

}  // namespace
