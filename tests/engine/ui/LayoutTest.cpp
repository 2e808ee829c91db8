// Layout elements, layout groups and their rebuilds in the UI stage.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuild.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/Trace.h"

namespace {

using engine::HorizontalLayoutGroup;
using engine::LayoutElement;
using engine::LayoutRebuild;
using engine::RectTransform;
using engine::SceneObject;
using engine::TextAnchor;
using engine::Vector2;
using engine::VerticalLayoutGroup;

// Fixture for the layout tests: it builds groups and children whose sizes are known, then a test
// steps a frame so the UI stage lays them out. Setters alone leave the rectangles as they were, so
// sizes and positions are read after the step.
class LayoutTest : public stg_test::PlayerTest {
protected:
    // A group object of the given size.
    template <class Group>
    Group* NewGroup(Vector2 size, SceneObject* parent = nullptr) {
        SceneObject* object =
            SceneObject::CreateUI("Group", parent != nullptr ? parent->transform() : nullptr);
        object->GetComponent<RectTransform>()->SetSizeDelta(size);
        return object->AddComponent<Group>();
    }
    // A child with a layout element of these minimum and preferred sizes (-1: says nothing).
    static RectTransform* NewChild(engine::Component* group, Vector2 min, Vector2 preferred,
                                   const char* name = "Child") {
        SceneObject* child = SceneObject::CreateUI(name, group->transform());
        auto* element = child->AddComponent<LayoutElement>();
        element->SetMinWidth(min.x);
        element->SetMinHeight(min.y);
        element->SetPreferredWidth(preferred.x);
        element->SetPreferredHeight(preferred.y);
        return child->GetComponent<RectTransform>();
    }
    // Distance from the group's left edge to the child's. The anchored position is that of the
    // pivot, so the part of the width left of the pivot is taken off: 50 wide with a centred pivot
    // at x 35 gives 10. This holds only while the child is anchored to the group's left edge, as
    // the layout leaves it.
    static float Left(const RectTransform* child) {
        return child->anchoredPosition().x - child->rect().width * child->pivot().x;
    }

    // Collects log messages during each test, both to check for an expected error and to print the
    // reasons when a template fails to instantiate.
    engine::ScopedLogCapture log;
};

TEST_F(LayoutTest, ARowSizesAndPlacesItsChildren) {
    struct Case {
        const char* what;
        float width;
        bool forceExpand;
        TextAnchor alignment;
        // Padding and spacing take 25 of the group's width. At 300 that leaves 275 for 150 of
        // preferred width, so 125 is over, or 62.5 for each child when expanding. At 100 it leaves
        // 75, which is 25 above the minimum sum of 50; that is a quarter of the way to 150, so the
        // widths are 20 + 0.25 * 30 = 27.5 and 30 + 0.25 * 70 = 47.5.
        float widths[2];
        // The second left edge is the first one plus the first width plus 5. Centring shifts both
        // by half of the 125 left over: 10 + 62.5 = 72.5, then 72.5 + 50 + 5 = 127.5. In the
        // narrowest case the children run past the group's right edge instead of shrinking below
        // their minimum.
        float lefts[2];
    };
    // Padding 10 on each side, spacing 5; children: minimum 20 and 30, preferred 50 and 100.
    const Case cases[] = {
        {"preferred sizes from the left",
         300.0f,
         false,
         TextAnchor::UpperLeft,
         {50, 100},
         {10, 65}},
        {"room left over moves them by the alignment",
         300.0f,
         false,
         TextAnchor::MiddleCenter,
         {50, 100},
         {72.5f, 127.5f}},
        {"the room left over goes to the flexible children",
         300.0f,
         true,
         TextAnchor::UpperLeft,
         {112.5f, 162.5f},
         {10, 127.5f}},
        {"too little room: between the minimum and preferred sizes",
         100.0f,
         false,
         TextAnchor::UpperLeft,
         {27.5f, 47.5f},
         {10, 42.5f}},
        {"less than the minimum: the minimum",
         50.0f,
         true,
         TextAnchor::UpperLeft,
         {20, 30},
         {10, 35}},
    };
    for (const Case& c : cases) {
        auto* row = NewGroup<HorizontalLayoutGroup>({c.width, 80.0f});
        row->SetPadding({10, 10, 0, 0});
        row->SetSpacing(5.0f);
        // Neither child sets a flexible width, so it is this switch that makes them share the
        // spare room, in equal parts.
        row->SetChildForceExpandWidth(c.forceExpand);
        row->SetChildAlignment(c.alignment);
        RectTransform* children[] = {NewChild(row, {20, -1}, {50, 30}, "A"),
                                     NewChild(row, {30, -1}, {100, 30}, "B")};
        player.StepFrames(1);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(children[i]->rect().width, c.widths[i]) << c.what << ", child " << i;
            EXPECT_FLOAT_EQ(Left(children[i]), c.lefts[i]) << c.what << ", child " << i;
            // The layout moves the anchors to the group's top left corner, which the Left helper
            // depends on.
            EXPECT_EQ(children[i]->anchorMin(), Vector2(0.0f, 1.0f)) << c.what;
        }
        // The group's own needs do not depend on the width it was given: 20 of padding, 5 of
        // spacing and 150 of children make 175, or 75 with the minimum widths.
        EXPECT_FLOAT_EQ(row->preferredWidth(), 175.0f) << c.what;
        EXPECT_FLOAT_EQ(row->minWidth(), 75.0f) << c.what;
        // The row goes at once, so it takes no part in the frames of the following cases.
        engine::Object::DestroyImmediate(row->sceneObject());
    }
}

TEST_F(LayoutTest, AcrossTheRowChildrenFillTheRoomOrKeepTheirPreferredSize) {
    struct Case {
        const char* what;
        bool forceExpand, control;
        TextAnchor alignment;
        // The room inside the padding is 80 - 4 - 6 = 70. At the bottom the child starts at 4 + 70
        // - 30 = 44; a child keeping its own 12 in the middle starts at 4 + (70 - 12) / 2 = 33.
        float height, top;  // the child's height and its distance from the group's top
    };
    // A row 80 high with a top padding of 4 and a bottom one of 6; the child prefers 30.
    const Case cases[] = {
        {"expanded: all the room inside the padding", true, true, TextAnchor::UpperLeft, 70, 4},
        {"not expanded: its preferred size at the top", false, true, TextAnchor::UpperLeft, 30, 4},
        {"not expanded, at the bottom", false, true, TextAnchor::LowerLeft, 30, 44},
        {"not controlled: its own size, placed by the alignment", true, false,
         TextAnchor::MiddleLeft, 12, 33},
    };
    for (const Case& c : cases) {
        auto* row = NewGroup<HorizontalLayoutGroup>({200.0f, 80.0f});
        row->SetPadding({0, 0, 4, 6});
        row->SetChildForceExpandHeight(c.forceExpand);
        row->SetChildControlHeight(c.control);
        row->SetChildAlignment(c.alignment);
        RectTransform* child = NewChild(row, {-1, -1}, {40, 30});
        // The height of 12 survives only where the group does not control heights; in the other
        // cases the layout replaces it with 70 or 30.
        child->SetSizeDelta({40.0f, 12.0f});
        player.StepFrames(1);
        EXPECT_FLOAT_EQ(child->rect().height, c.height) << c.what;
        // Y grows upwards, so positions below the group's top are negative. The top edge lies
        // above the pivot by the remaining part of the height: 12 high with a centred pivot at -39
        // gives -(-39 + 6) = 33.
        const float top =
            -(child->anchoredPosition().y + child->rect().height * (1.0f - child->pivot().y));
        EXPECT_FLOAT_EQ(top, c.top) << c.what;
        engine::Object::DestroyImmediate(row->sceneObject());
    }
}

TEST_F(LayoutTest, AColumnCountsOnlyActiveChildrenThatDoNotIgnoreLayoutAndReportsItsNeeds) {
    SceneObject* outer = SceneObject::CreateUI("Outer");
    outer->GetComponent<RectTransform>()->SetSizeDelta({300.0f, 400.0f});
    auto* page = outer->AddComponent<HorizontalLayoutGroup>();
    page->SetChildForceExpandWidth(false);
    // It starts with no size, so the width found after the frame must have come from the row
    // around it.
    auto* column = NewGroup<VerticalLayoutGroup>({0.0f, 0.0f}, outer);
    column->SetSpacing(10.0f);
    column->SetChildForceExpandHeight(false);
    column->SetChildForceExpandWidth(false);  // nothing in it flexible: neither is the column
    column->SetReverseArrangement(true);
    RectTransform* first = NewChild(column, {-1, -1}, {80, 100}, "First");
    // This child and the next prefer a width of 500, far more than the others: if either were
    // counted, the column would report 500 instead of 120.
    RectTransform* hidden = NewChild(column, {-1, -1}, {500, 100}, "Hidden");
    RectTransform* free = NewChild(column, {-1, -1}, {500, 100}, "Free");
    RectTransform* last = NewChild(column, {-1, -1}, {120, 50}, "Last");
    hidden->sceneObject()->SetActive(false);
    free->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    free->SetSizeDelta({7.0f, 7.0f});
    player.StepFrames(1);

    // The column needs the widest child and both heights with one spacing between them...
    EXPECT_FLOAT_EQ(column->preferredWidth(), 120.0f);
    // 100 + 10 + 50; a skipped child adds neither its height nor a spacing.
    EXPECT_FLOAT_EQ(column->preferredHeight(), 160.0f);
    // ... and its row gives it that width.
    EXPECT_FLOAT_EQ(column->GetComponent<RectTransform>()->rect().width, 120.0f);
    // Reversed: the last child on top.
    EXPECT_FLOAT_EQ(last->anchoredPosition().y, -25.0f);
    // The pivot of the first child lies below the last child's 50, the spacing of 10 and half of
    // its own 100.
    EXPECT_FLOAT_EQ(first->anchoredPosition().y, -(50.0f + 10.0f + 50.0f));
    EXPECT_EQ(free->sizeDelta(), Vector2(7.0f, 7.0f));  // left alone
}

TEST_F(LayoutTest, AnObjectsSizesComeFromItsLayoutElementsByPriority) {
    SceneObject* object = SceneObject::CreateUI("Item");
    const RectTransform* rect = object->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredWidth(rect), 0.0f);  // nothing said

    engine::Sprite icon("icon", {64.0f, 32.0f});
    auto* image = object->AddComponent<engine::Image>();
    image->SetSprite(&icon);
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredWidth(rect), 64.0f);
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredHeight(rect), 32.0f);

    auto* element = object->AddComponent<LayoutElement>();
    element->SetPreferredWidth(100.0f);  // priority 1 beats the image's 0
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredWidth(rect), 100.0f);
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredHeight(rect), 32.0f);  // -1 says nothing
    element->SetMinWidth(150.0f);  // the preferred size is at least the minimum
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredWidth(rect), 150.0f);
    // A disabled element has no say, minimum included, so the sprite's width counts again.
    element->SetEnabled(false);
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredWidth(rect), 64.0f);
    // No component gives a flexible width, and the answer is then 0, not the -1 that stands for an
    // unset value.
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetFlexibleWidth(rect), 0.0f);
}

TEST_F(LayoutTest, MarksGoToTheLayoutRootAndChangesAreLaidOutInTheNextUIStage) {
    auto* row = NewGroup<HorizontalLayoutGroup>({300.0f, 50.0f});
    row->SetChildForceExpandWidth(false);
    RectTransform* rowRect = row->GetComponent<RectTransform>();
    RectTransform* a = NewChild(row, {-1, -1}, {50, 10}, "A");
    // Building the row has marked it; this frame clears the mark, so each mark seen below comes
    // from a step.
    player.StepFrames(1);
    EXPECT_FALSE(LayoutRebuild::IsMarked(rowRect));

    struct Step {
        const char* what;
        void (*change)(HorizontalLayoutGroup* row, RectTransform* a);
        // Expected width of A after the frame. The steps build on one another, so their order
        // matters: in the last one B's 30 and A's 70 leave 300 of the 400, and each child gets 150
        // on top of its preferred width.
        float aWidth;
    };
    const Step steps[] = {
        {"a child's element changes",
         [](HorizontalLayoutGroup*, RectTransform* child) {
             child->GetComponent<LayoutElement>()->SetPreferredWidth(70.0f);
         },
         70.0f},
        {"a child is added before it",
         [](HorizontalLayoutGroup* group, RectTransform*) {
             SceneObject* b = SceneObject::CreateUI("B", group->transform());
             b->AddComponent<LayoutElement>()->SetPreferredWidth(30.0f);
             // Moving B in front leaves A's width alone but pushes A to the right, which the check
             // after the loop relies on.
             b->transform()->SetAsFirstSibling();
         },
         70.0f},
        {"the row's own size changes",
         [](HorizontalLayoutGroup* group, RectTransform*) {
             group->SetChildForceExpandWidth(true);
             group->GetComponent<RectTransform>()->SetSizeDelta({400.0f, 50.0f});
         },
         70.0f + 150.0f},
    };
    for (const Step& step : steps) {
        step.change(row, a);
        // The mark is there as soon as the change is made, while the layout itself waits for the
        // next frame.
        EXPECT_TRUE(LayoutRebuild::IsMarked(rowRect)) << step.what;
        EXPECT_FALSE(LayoutRebuild::IsMarked(a)) << step.what;  // the mark went to the root
        player.StepFrames(1);
        EXPECT_FALSE(LayoutRebuild::IsMarked(rowRect)) << step.what;
        EXPECT_FLOAT_EQ(a->rect().width, step.aWidth) << step.what;
    }
    EXPECT_FLOAT_EQ(Left(a), 30.0f + 150.0f);  // after B and its share of the room

    // A rectangle that no layout lays out has nothing to mark.
    RectTransform* alone = SceneObject::CreateUI("Alone")->GetComponent<RectTransform>();
    LayoutRebuild::MarkForRebuild(alone);
    EXPECT_FALSE(LayoutRebuild::IsMarked(alone));
}

// Records its layout steps; may throw in one.
class TracedController : public engine::Component, public engine::ILayoutSelfController {
public:
    void SetLayoutHorizontal() override {
        stg_test::Trace().push_back(name() + ".self.horizontal");
        // The step is recorded before it throws, so a failing controller still shows up in the
        // trace.
        if (fails) throw std::runtime_error("controller failed");
    }
    void SetLayoutVertical() override { stg_test::Trace().push_back(name() + ".self.vertical"); }
    bool fails = false;
};

// Records its steps under another label than the controller, so the trace shows which of the two
// on the same object ran first.
class TracedGroup : public engine::Component, public engine::ILayoutGroup {
public:
    void SetLayoutHorizontal() override {
        stg_test::Trace().push_back(name() + ".group.horizontal");
    }
    void SetLayoutVertical() override { stg_test::Trace().push_back(name() + ".group.vertical"); }
};

TEST_F(LayoutTest, ARebuildSetsOwnSizesBeforeChildrenAndParentsBeforeChildren) {
    SceneObject* parent = SceneObject::CreateUI("Parent");
    parent->AddComponent<TracedGroup>();
    // Added after the group, yet its steps come before the group's: the order is set by the kind
    // of component. Its failure is logged and must not stop the remaining steps.
    parent->AddComponent<TracedController>()->fails = true;
    SceneObject* child = SceneObject::CreateUI("Child", parent->transform());
    child->AddComponent<TracedController>();
    // The trace is shared, so whatever was recorded before this point is thrown away.
    stg_test::TakeTrace();
    // Marking the child also rebuilds the parent, since the mark moves up to the layout root.
    LayoutRebuild::MarkForRebuild(child->GetComponent<RectTransform>());
    player.StepFrames(1);
    // The whole tree finishes its horizontal pass before the vertical pass begins, so heights can
    // depend on final widths.
    EXPECT_EQ(stg_test::TakeTrace(),
              (std::vector<std::string>{"Parent.self.horizontal", "Parent.group.horizontal",
                                        "Child.self.horizontal", "Parent.self.vertical",
                                        "Parent.group.vertical", "Child.self.vertical"}));
    EXPECT_TRUE(log->Contains("controller failed"));
}

TEST_F(LayoutTest, TemplatesCarryLayoutGroupsAndElements) {
    // The values differ from one another where they could be mixed up, such as the four paddings,
    // so a field read into the wrong place shows. The parent is given as an index into the objects
    // list, which puts Row under List.
    const auto document = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "List", "rectTransform": {"sizeDelta": [200, 300]},
         "components": [{"type": "engine.VerticalLayoutGroup", "fields": {
           "m_Padding": {"m_Left": 1, "m_Right": 2, "m_Top": 3, "m_Bottom": 4},
           "m_ChildAlignment": 7, "m_Spacing": 6, "m_ChildForceExpandHeight": false,
           "m_ChildControlWidth": false, "m_ReverseArrangement": true}}]},
        {"name": "Row", "parent": 0, "rectTransform": {},
         "components": [{"type": "engine.LayoutElement", "fields": {
           "m_IgnoreLayout": true, "m_PreferredHeight": 44, "m_FlexibleWidth": 2,
           "m_LayoutPriority": 3}}]}]})");
    auto asset = engine::TemplateAsset::FromJson(document, "List", nullptr);
    ASSERT_NE(asset, nullptr);
    SceneObject* list = engine::Instantiate(*asset);
    ASSERT_NE(list, nullptr) << ::testing::PrintToString(log->Texts());
    const auto* group = list->GetComponent<VerticalLayoutGroup>();
    EXPECT_EQ(group->padding(), (engine::RectOffset{1, 2, 3, 4}));
    // The alignment is stored as a number, and 7 has to come back as this value.
    EXPECT_EQ(group->childAlignment(), TextAnchor::LowerCenter);
    EXPECT_FLOAT_EQ(group->spacing(), 6.0f);
    EXPECT_FALSE(group->childForceExpandHeight());
    EXPECT_FALSE(group->childControlWidth());
    EXPECT_TRUE(group->reverseArrangement());
    // List has no layout element of its own, so the search goes on to the one on Row.
    const auto* element = list->GetComponentInChildren<LayoutElement>();
    EXPECT_TRUE(element->ignoreLayout());
    EXPECT_FLOAT_EQ(element->preferredHeight(), 44.0f);
    EXPECT_FLOAT_EQ(element->flexibleWidth(), 2.0f);
    EXPECT_EQ(element->layoutPriority(), 3);
}

}  // namespace
