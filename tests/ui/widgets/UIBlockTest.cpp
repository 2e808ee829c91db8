// The input block: an invisible graphic that every pointer ray cast on its rectangle hits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/UIHits.h"
#include "ui/widgets/UIBlock.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using LumoFramework::UIBlock;
using stg_test::HitsAt;

// Casts pointer rays at a small scene and compares the names of the objects hit, top one first.
// The constructor builds it on a 1000 x 500 screen: a 400 x 400 image that covers the middle but
// not the corner, and over it a UIBlock stretched across the canvas. Each test starts from a fresh
// scene and steps or changes it through the shared pointers.
class UIBlockTest : public stg_test::PlayerTest {
protected:
    UIBlockTest() {
        engine::Screen::SetResolution(1000, 500);
        SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = SceneObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        SceneObject* back = SceneObject::CreateUI("Back", canvas->transform());
        back->GetComponent<engine::RectTransform>()->SetSizeDelta({400, 400});
        back->AddComponent<engine::Image>();
        // Created after "Back" under the same parent, so it lies on top and comes first in the
        // expected hits.
        blocker = SceneObject::CreateUI("LayerBlock", canvas->transform());
        block = blocker->AddComponent<UIBlock>();
        auto* rect = blocker->GetComponent<engine::RectTransform>();
        // Anchors on opposite corners with a zero size delta make the rectangle as large as its
        // parent, here the whole screen.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
    }

    SceneObject* canvas = nullptr;
    SceneObject* blocker = nullptr;
    UIBlock* block = nullptr;
};

TEST_F(UIBlockTest, CatchesEveryPointOfItsRectangleWhateverItsTargetSetting) {
    player.StepFrames(1);
    const std::vector<std::string> both = {"LayerBlock", "Back"};
    EXPECT_EQ(HitsAt({500, 250}), both);
    EXPECT_EQ(HitsAt({5, 5}), std::vector<std::string>{"LayerBlock"}) << "the whole screen";

    // The setter has no effect on a block: the flag still reads true and the hits stay the same.
    block->SetRaycastTarget(false);
    EXPECT_TRUE(block->raycastTarget());
    EXPECT_EQ(HitsAt({500, 250}), both);

    blocker->SetActive(false);
    EXPECT_EQ(HitsAt({500, 250}), std::vector<std::string>{"Back"})
        << "an inactive block lets through";
}

TEST_F(UIBlockTest, DrawsNothingAndNeverWaitsForARebuild) {
    player.StepFrames(1);
    block->SetColor({1, 0, 0, 1});
    block->SetAllDirty();
    block->SetVerticesDirty();
    block->SetMaterialDirty();
    EXPECT_FALSE(block->rebuildPending());
    // Called directly, so that the vertex count of 0 holds even when a rebuild is forced and not
    // merely because none was due.
    block->Rebuild();
    EXPECT_EQ(blocker->GetComponent<engine::CanvasRenderer>()->vertexCount(), 0u);
}

TEST_F(UIBlockTest, TemplatesReachItByName) {
    const engine::TypeInfo* type = engine::TypeInfo::Find("LumoFramework.UIBlock");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->Is(*engine::TypeInfo::Of<engine::Graphic>()));
    SceneObject* other = SceneObject::CreateUI("Other", canvas->transform());
    // The component is created from the type found by its string name; the cast shows that a real
    // UIBlock comes out.
    EXPECT_NE(dynamic_cast<UIBlock*>(other->AddComponent(*type)), nullptr);
}

}  // namespace
