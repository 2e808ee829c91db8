// The layout elements that size a rectangle from its children or report its own size.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuild.h"
#include "tests/support/PlayerTest.h"
#include "ui/widgets/ContentSizeFilter.h"

namespace {

using engine::RectTransform;
using engine::SceneObject;
using LumoFramework::ContentSizeFilterByChildren;
using LumoFramework::ContentSizeFilterByRect;
using Fit = ContentSizeFilterByChildren::FitMode;
using Mode = ContentSizeFilterByChildren::SizeMode;

// Selects the layout group that Content() adds. With None, the filter's own spacing applies on
// both axes.
enum class Group { None, Row, Column };

class ContentSizeFilterTest : public stg_test::PlayerTest {
protected:
    // A content rectangle with children of these preferred sizes (both axes), and optionally a
    // row or column group with margins 5 + 7 on each axis and spacing 3.
    ContentSizeFilterByChildren* Content(const std::vector<float>& sizes,
                                         Group group = Group::None) {
        // Each call makes a new object and stores it in the member, so cases in a loop do not
        // share children, and a later Child() goes under the newest content.
        content = SceneObject::CreateUI("Content");
        engine::HorizontalOrVerticalLayoutGroup* layout = nullptr;
        if (group == Group::Row) layout = content->AddComponent<engine::HorizontalLayoutGroup>();
        if (group == Group::Column) layout = content->AddComponent<engine::VerticalLayoutGroup>();
        if (layout != nullptr) {
            layout->SetPadding({5, 7, 5, 7});
            // Deliberately different from the filter's 10, so an expected size reveals which
            // spacing was used: two gaps add 6 or 20.
            layout->SetSpacing(3.0f);
        }
        auto* filter = content->AddComponent<ContentSizeFilterByChildren>();
        filter->SetSpace(10.0f);
        for (const float size : sizes) Child(size);
        return filter;
    }
    // Both axes get the same preferred size, so any difference between the expected width and
    // height comes from the spacing. The element is returned so that a test can deactivate or
    // ignore the child.
    engine::LayoutElement* Child(float size) {
        SceneObject* child = SceneObject::CreateUI("Child", content->transform());
        auto* element = child->AddComponent<engine::LayoutElement>();
        element->SetPreferredWidth(size);
        element->SetPreferredHeight(size);
        return element;
    }

    SceneObject* content = nullptr;
};

TEST_F(ContentSizeFilterTest, SumsOrTakesTheLargestChildWithMarginsAndSpacing) {
    struct Case {
        const char* what;
        std::vector<float> children;
        Group group;
        Mode mode;
        float width;
        float height;
    };
    // Three children have two gaps, and the child of size 0 still gets one. The row case gives 12
    // + 150 + 2 * 3 = 168 wide and 12 + 150 + 2 * 10 = 182 high: the height is also a sum, not the
    // tallest child. In the max case with a group, 100 + 12 = 112 and no spacing is added.
    const Case cases[] = {
        {"add: 100 + 10 + 50 + 10 + 0", {100, 50, 0}, Group::None, Mode::Add, 170, 170},
        {"max", {100, 50, 0}, Group::None, Mode::Max, 100, 100},
        {"a negative size counts as 0", {100, -20}, Group::None, Mode::Add, 110, 110},
        {"row: its spacing along, m_Space across",
         {100, 50, 0},
         Group::Row,
         Mode::Add,
         12 + 150 + 6,
         12 + 150 + 20},
        {"column: its spacing along, m_Space across",
         {100, 50, 0},
         Group::Column,
         Mode::Add,
         12 + 150 + 20,
         12 + 150 + 6},
        {"max adds the margins to each child", {100, 50}, Group::Row, Mode::Max, 112, 112},
        {"add without children: the margins", {}, Group::Row, Mode::Add, 12, 12},
        {"max without children: 0, margins or not", {}, Group::Row, Mode::Max, 0, 0},
    };
    for (const Case& c : cases) {
        ContentSizeFilterByChildren* filter = Content(c.children, c.group);
        // Both axes have to be fitted, because an axis that is not reports -1 instead of a size.
        filter->SetFit(Fit::Both);
        filter->SetSize(c.mode);
        EXPECT_EQ(filter->preferredWidth(), c.width) << c.what;
        EXPECT_EQ(filter->preferredHeight(), c.height) << c.what;
    }
}

TEST_F(ContentSizeFilterTest, InactiveAndIgnoredChildrenAreNotCountedNorSpaced) {
    ContentSizeFilterByChildren* filter = Content({100});
    filter->SetFit(Fit::Width);
    // Neither the inactive child nor the ignored one adds its size or a gap: 100 + 10 + 50 = 160.
    // The mode is not set here, so the result also shows that adding is the default.
    Child(30)->sceneObject()->SetActive(false);
    Child(40)->SetIgnoreLayout(true);
    Child(50);
    EXPECT_EQ(filter->preferredWidth(), 160);
}

TEST_F(ContentSizeFilterTest, TheMaximumCapsAndAPositiveMinimumRaises) {
    ContentSizeFilterByChildren* filter = Content({100, 50, 0});
    filter->SetFit(Fit::Both);
    // The children add up to 170 (100 + 10 + 50 + 10 + 0), which the cap brings down to 120.
    filter->SetMaxSize(120);
    EXPECT_EQ(filter->preferredWidth(), 120);
    // The minimum is applied after the maximum and wins over it, so the result is 200 although the
    // cap is still 120.
    filter->SetMinWidth(200);
    EXPECT_EQ(filter->preferredWidth(), 200);
    EXPECT_EQ(filter->minWidth(), 200);
    // A negative minimum switches it off, and the capped 120 comes back.
    filter->SetMinWidth(-1);
    EXPECT_EQ(filter->preferredWidth(), 120);
    filter->SetMinHeight(0);
    EXPECT_EQ(filter->preferredHeight(), 120) << "a minimum of 0 is not above 0";
}

TEST_F(ContentSizeFilterTest, OnlyTheFittedAxisIsReportedAndResized) {
    ContentSizeFilterByChildren* filter = Content({100, 50, 0});
    auto* rect = content->GetComponent<RectTransform>();
    // A starting size unlike any computed one, so an axis that was left alone can be told from one
    // that was resized.
    rect->SetSizeDelta({40, 40});
    filter->SetFit(Fit::Height);
    EXPECT_EQ(filter->preferredWidth(), -1);
    EXPECT_EQ(filter->flexibleWidth(), -1);
    EXPECT_EQ(filter->layoutPriority(), 1);
    // Resizes at once, without a frame. The height goes from 40 to 170 and the width, which is not
    // fitted, stays at 40.
    filter->AutoSize();
    EXPECT_EQ(rect->rect().width, 40);
    EXPECT_EQ(rect->rect().height, 170);

    // The frame's layout rebuild resizes it too, once enabling marked it.
    filter->SetFit(Fit::Both);
    filter->SetEnabled(false);
    // Switching the component off and on is what marks the rectangle. The width is still 40 at
    // this point and becomes 170 in the next frame's rebuild.
    filter->SetEnabled(true);
    EXPECT_TRUE(engine::LayoutRebuild::IsMarked(rect));
    player.StepFrames(1);
    EXPECT_EQ(rect->rect().width, 170);
}

TEST_F(ContentSizeFilterTest, TheRectFilterReportsTheRectanglesOwnSize) {
    SceneObject* object = SceneObject::CreateUI("Box");
    object->GetComponent<RectTransform>()->SetSizeDelta({30, 20});
    auto* filter = object->AddComponent<ContentSizeFilterByRect>();
    struct Case {
        ContentSizeFilterByRect::FitMode fit;
        float width, height;
    };
    const Case cases[] = {
        {ContentSizeFilterByRect::FitMode::Both, 30, 20},
        {ContentSizeFilterByRect::FitMode::Width, 30, -1},
        {ContentSizeFilterByRect::FitMode::Height, -1, 20},
    };
    // One filter serves all three cases, so a changed fit must show in the reported values without
    // a frame in between. The minimum equals the preferred size here, and an axis that is not
    // fitted reports -1 for both.
    for (const Case& c : cases) {
        filter->SetFit(c.fit);
        EXPECT_EQ(filter->preferredWidth(), c.width);
        EXPECT_EQ(filter->minWidth(), c.width);
        EXPECT_EQ(filter->preferredHeight(), c.height);
        EXPECT_EQ(filter->minHeight(), c.height);
    }
    EXPECT_EQ(filter->flexibleWidth(), -1);
    EXPECT_EQ(filter->layoutPriority(), 1);
}

}  // namespace
