// Canvas groups, canvas renderers, graphic rebuilds and canvas sorting.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Canvas;
using engine::CanvasGroup;
using engine::CanvasRenderer;
using engine::Image;
using engine::SceneObject;

// The log capture lets a test count errors, and print the logged texts when a template fails to
// instantiate.
class CanvasGroupTest : public stg_test::PlayerTest {
protected:
    engine::ScopedLogCapture log;
};

// A window (outer group) holding a panel (inner group) holding a button.
struct Nest {
    // The members are initialized in this order, so each parent exists before its child and each
    // object before its group. The button has no group of its own.
    SceneObject* window = SceneObject::CreateUI("Window");
    SceneObject* panel = SceneObject::CreateUI("Panel", window->transform());
    SceneObject* button = SceneObject::CreateUI("Button", panel->transform());
    CanvasGroup* outer = window->AddComponent<CanvasGroup>();
    CanvasGroup* inner = panel->AddComponent<CanvasGroup>();
};

// Each case asks from the button's transform, so every result comes from the groups above it:
// alphas are multiplied, and one enabled group that says no is enough to refuse interaction or
// raycasts.
TEST_F(CanvasGroupTest, GroupsCombineUpTheHierarchyUntilOneIgnoresItsParents) {
    struct Case {
        const char* what;
        float outerAlpha, innerAlpha;
        bool outerInteractable, innerInteractable;
        bool outerBlocks, innerBlocks;
        bool innerIgnoresParents;
        bool outerEnabled;
        // From here on the fields are the combined result expected at the button.
        float alpha;
        bool interactable, blocks;
    };
    // Two alphas of 0.5 give 0.5 * 0.5 = 0.25. When the inner group ignores its parents, the walk
    // ends there with 0.8, and neither the outer 0.5 nor the outer refusals reach the button.
    // Disabling the outer group gives the same result, because it is passed over.
    const Case cases[] = {
        {"all open", 1.0f, 1.0f, true, true, true, true, false, true, 1.0f, true, true},
        {"alphas multiply", 0.5f, 0.5f, true, true, true, true, false, true, 0.25f, true, true},
        {"an outer group shuts its subtree", 1.0f, 1.0f, false, true, false, true, false, true,
         1.0f, false, false},
        {"an inner group shuts only itself", 1.0f, 1.0f, true, false, true, false, false, true,
         1.0f, false, false},
        {"ignoring the parents cuts the walk", 0.5f, 0.8f, false, true, false, true, true, true,
         0.8f, true, true},
        {"a disabled group does not count", 0.5f, 0.8f, false, true, false, true, false, false,
         0.8f, true, true},
    };
    for (const Case& c : cases) {
        // A fresh hierarchy for each case, so that no setting or component carries over from the
        // one before.
        Nest nest;
        nest.outer->SetAlpha(c.outerAlpha);
        nest.inner->SetAlpha(c.innerAlpha);
        nest.outer->SetInteractable(c.outerInteractable);
        nest.inner->SetInteractable(c.innerInteractable);
        nest.outer->SetBlocksRaycasts(c.outerBlocks);
        nest.inner->SetBlocksRaycasts(c.innerBlocks);
        nest.inner->SetIgnoreParentGroups(c.innerIgnoresParents);
        nest.outer->SetEnabled(c.outerEnabled);
        const engine::Transform* at = nest.button->transform();
        EXPECT_FLOAT_EQ(CanvasGroup::CombinedAlpha(at), c.alpha) << c.what;
        EXPECT_EQ(CanvasGroup::AllowsInteraction(at), c.interactable) << c.what;
        EXPECT_EQ(CanvasGroup::AllowsRaycasts(at), c.blocks) << c.what;

        auto* selectable = nest.button->AddComponent<engine::Selectable>();
        EXPECT_TRUE(selectable->interactable()) << c.what;  // its own setting is untouched
        // IsInteractable joins the control's own setting with that of the groups above, so it can
        // be false while interactable() stays true.
        EXPECT_EQ(selectable->IsInteractable(), c.interactable) << c.what;
        auto* renderer = nest.button->AddComponent<CanvasRenderer>();
        // The renderer is added after the groups were set, and still reports their combined alpha
        // without a frame being run.
        EXPECT_FLOAT_EQ(renderer->GetInheritedAlpha(), c.alpha) << c.what;
        engine::Object::DestroyImmediate(nest.window);
    }
}

TEST_F(CanvasGroupTest, AlphaStaysWithinZeroAndOneAndFadesByTween) {
    auto* group = SceneObject::CreateUI("Window")->AddComponent<CanvasGroup>();
    // Not-a-number needs its own case: every ordered comparison with it is false, so a plain clamp
    // could let it through. Here it has to end as 0.
    const float given[] = {-1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 0.3f};
    const float kept[] = {0.0f, 1.0f, 0.0f, 0.3f};
    for (std::size_t i = 0; i < std::size(given); ++i) {
        group->SetAlpha(given[i]);
        EXPECT_FLOAT_EQ(group->alpha(), kept[i]) << "given " << given[i];
    }

    group->SetAlpha(0.0f);
    // With linear easing half of the duration gives half of the way: 0.25 s of 0.5 s takes alpha
    // from 0 to 0.5.
    engine::Tween fade = engine::FadeTo(group, 1.0f, 0.5).SetEase(engine::Ease::Linear);
    player.AdvanceSeconds(0.25, 0.05);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-4);
    // Killing with true finishes the tween first, so alpha jumps to the end value of 1 and is not
    // left at 0.5. The result is the number of tweens killed.
    EXPECT_EQ(engine::KillTweens(group, true), 1);  // the group is the tween's target
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(fade.IsComplete());

    EXPECT_FALSE(engine::FadeTo(nullptr, 1.0f, 0.5).valid());
    // Exactly one error for the whole test: the missing target is reported, while the out-of-range
    // alphas above were corrected without an error.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
}

TEST_F(CanvasGroupTest, AGraphicHandsItsColourAndMeshToItsRendererInTheUIStage) {
    SceneObject* object = SceneObject::CreateUI("Label");
    auto* text = object->AddComponent<engine::Text>();
    auto* renderer = object->GetComponent<CanvasRenderer>();
    ASSERT_NE(renderer, nullptr);  // added when the graphic was enabled
    // A new graphic starts with a rebuild due, even before any of its properties is changed.
    EXPECT_TRUE(text->rebuildPending());

    text->SetText("<b>Go</b> on");  // rich text: the tags are not drawn
    text->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    // The setters only mark the graphic for a rebuild. Several changes in one frame therefore cost
    // one rebuild, and the renderer must not be read for the new state before a frame has run.
    EXPECT_EQ(renderer->vertexCount(), 0u);  // nothing before the UI stage
    player.StepFrames(1);
    EXPECT_FALSE(text->rebuildPending());
    EXPECT_EQ(text->shownText(), "Go on");
    // Each visible character is a quad of four vertices, so "Go on" gives 16; the space gives
    // none.
    EXPECT_EQ(renderer->vertexCount(), 4u * 4u);  // four characters that are not space
    EXPECT_EQ(renderer->GetColor(), engine::Color(1.0f, 0.0f, 0.0f, 1.0f));

    text->SetSupportRichText(false);
    player.StepFrames(1);
    // With rich text off the tags are drawn as they are written: 3 + 2 + 4 + 2 = 11 characters
    // that are not space, so 44 vertices.
    EXPECT_EQ(renderer->vertexCount(), 4u * 11u);

    text->SetEnabled(false);
    // Disabling clears the mesh at once, with no frame in between, unlike the changes above.
    EXPECT_EQ(renderer->vertexCount(), 0u);

    auto* bar = SceneObject::CreateUI("Bar")->AddComponent<Image>();
    bar->SetType(Image::Type::Filled);
    bar->SetFillAmount(0.0f);
    player.StepFrames(1);
    EXPECT_EQ(bar->canvasRenderer()->vertexCount(), 0u);  // nothing filled: nothing drawn
    bar->SetFillAmount(0.5f);
    player.StepFrames(1);
    // A partly filled bar of the default fill is a single quad.
    EXPECT_EQ(bar->canvasRenderer()->vertexCount(), 4u);
}

TEST_F(CanvasGroupTest, NestedCanvasesSortWithTheirParentUnlessTheyOverride) {
    SceneObject* root = SceneObject::CreateUI("Root");
    auto* rootCanvas = root->AddComponent<Canvas>();
    // The orders 5 and 30 differ, and the popup keeps its initial 0, so each result shows which
    // canvas it came from.
    rootCanvas->SetSortingOrder(5);
    SceneObject* layer = SceneObject::CreateUI("Layer", root->transform());
    auto* layerCanvas = layer->AddComponent<Canvas>();
    layerCanvas->SetSortingOrder(30);
    SceneObject* popup = SceneObject::CreateUI("Popup", layer->transform());
    auto* popupCanvas = popup->AddComponent<Canvas>();

    struct Case {
        const char* what;
        bool layerOverrides, popupOverrides;
        int layerOrder, popupOrder;
    };
    // A canvas takes the order of the nearest canvas at or above it that overrides, or else of the
    // root. With only the layer overriding, the popup gets 30 and not 5. With only the popup
    // overriding, the layer's 30 is ignored and the popup uses its own 0.
    const Case cases[] = {
        {"nothing overrides: the root's order", false, false, 5, 5},
        {"the layer overrides: its subtree follows it", true, false, 30, 30},
        {"the popup overrides alone", false, true, 5, 0},
    };
    // The same canvases serve all cases; each case sets both flags, so none depends on the one
    // before. The order is read without running a frame.
    for (const Case& c : cases) {
        layerCanvas->SetOverrideSorting(c.layerOverrides);
        popupCanvas->SetOverrideSorting(c.popupOverrides);
        EXPECT_EQ(rootCanvas->sortingOrderInEffect(), 5) << c.what;
        EXPECT_EQ(layerCanvas->sortingOrderInEffect(), c.layerOrder) << c.what;
        EXPECT_EQ(popupCanvas->sortingOrderInEffect(), c.popupOrder) << c.what;
    }
}

TEST_F(CanvasGroupTest, TemplatesCarryGroupsSortingAndRayCastTargets) {
    // The parent of 0 is the index of the first object in the list. The renderer is stored ahead
    // of the image, which has to find it there and not add another.
    const auto document = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Layer", "rectTransform": {},
         "components": [
           {"type": "engine.Canvas", "fields": {"m_SortingOrder": 3, "m_OverrideSorting": true}},
           {"type": "engine.CanvasGroup", "fields": {"m_Alpha": 7, "m_Interactable": false,
             "m_BlocksRaycasts": false, "m_IgnoreParentGroups": true}}]},
        {"name": "Back", "parent": 0, "rectTransform": {},
         "components": [{"type": "engine.CanvasRenderer"},
                        {"type": "engine.Image", "fields": {"m_RaycastTarget": false,
                          "m_FillClockwise": false, "m_FillOrigin": 2}}]}]})");
    auto asset = engine::TemplateAsset::FromJson(document, "Layer", nullptr);
    ASSERT_NE(asset, nullptr);
    SceneObject* layer = engine::Instantiate(*asset);
    ASSERT_NE(layer, nullptr) << ::testing::PrintToString(log->Texts());

    const auto* canvas = layer->GetComponent<Canvas>();
    EXPECT_EQ(canvas->sortingOrder(), 3);
    EXPECT_TRUE(canvas->overrideSorting());
    const auto* group = layer->GetComponent<CanvasGroup>();
    // The stored alpha is 7, so loading applies the same limits as the setter.
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);  // stored out of range: kept within
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());
    EXPECT_TRUE(group->ignoreParentGroups());
    // The image sits on the child object Back, so it is looked for below the layer.
    const auto* image = layer->GetComponentInChildren<Image>();
    EXPECT_FALSE(image->raycastTarget());
    EXPECT_FALSE(image->fillClockwise());
    EXPECT_EQ(image->fillOrigin(), 2);
    EXPECT_EQ(image->sceneObject()->GetComponents<CanvasRenderer>().size(), 1u);  // no second
}

}  // namespace
