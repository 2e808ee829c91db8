// The recycling scroll list: which cells are present as the list is filled and scrolled.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LoopScrollRect.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::LoopScrollRect;
using engine::RectTransform;
using engine::SceneObject;
using engine::Transform;

// Cells 50 long, pooled under a hidden cache; each is named after the index it shows.
class Cells : public engine::LoopScrollPrefabSource, public engine::LoopScrollDataSource {
public:
    virtual ~Cells() = default;

    SceneObject* GetObject(int) override {
        if (!pool.empty()) {
            SceneObject* cell = pool.back().Get();
            pool.pop_back();
            return cell;
        }
        ++made;
        SceneObject* cell = SceneObject::CreateUI("Cell", cache->transform());
        auto* element = cell->AddComponent<engine::LayoutElement>();
        element->SetPreferredHeight(50.0f);
        element->SetPreferredWidth(50.0f);
        cell->GetComponent<RectTransform>()->SetSizeDelta({50.0f, 50.0f});
        return cell;
    }
    void ReturnObject(Transform* cell) override {
        cell->SetParent(cache->transform(), false);
        pool.emplace_back(cell->sceneObject());
    }
    void ProvideData(Transform* cell, int index) override {
        cell->sceneObject()->SetName("Cell " + std::to_string(index));
        provided.push_back(index);
    }

    SceneObject* cache = SceneObject::CreateUI("Cache");
    std::vector<engine::Ref<SceneObject>> pool;
    std::vector<int> provided;
    int made = 0;
};

class LoopScrollTest : public stg_test::PlayerTest {
protected:
    LoopScrollTest() { cells.cache->SetActive(false); }

    // A list 300 long across a viewport of its own, with a content laid out by `Group` (spacing
    // 10) or by nothing.
    template <class List, class Group = engine::VerticalLayoutGroup>
    List* NewList(int count, bool withGroup = true) {
        SceneObject* object = SceneObject::CreateUI("List");
        object->GetComponent<RectTransform>()->SetSizeDelta({300.0f, 300.0f});
        SceneObject* content = SceneObject::CreateUI("Content", object->transform());
        if (withGroup) {
            auto* group = content->AddComponent<Group>();
            if constexpr (std::is_base_of_v<engine::HorizontalOrVerticalLayoutGroup, Group>) {
                group->SetSpacing(10.0f);
                group->SetChildForceExpandHeight(false);
                group->SetChildForceExpandWidth(false);
            }
        }
        auto* list = object->AddComponent<List>();
        list->SetContent(content->GetComponent<RectTransform>());
        list->SetPrefabSource(&cells);
        list->SetDataSource(&cells);
        list->SetTotalCount(count);
        return list;
    }
    static std::vector<std::string> Shown(const LoopScrollRect* list) {
        std::vector<std::string> names;
        const RectTransform* content = list->content();
        for (std::size_t i = 0; i < content->childCount(); ++i) {
            names.push_back(content->GetChild(i)->sceneObject()->name());
        }
        return names;
    }
    static std::vector<std::string> Range(int from, int to) {
        std::vector<std::string> names;
        for (int i = from; i < to; ++i) names.push_back("Cell " + std::to_string(i));
        return names;
    }

    Cells cells;
    engine::ScopedLogCapture log;
};

TEST_F(LoopScrollTest, OnlyTheLinesInViewArePresentAsTheListScrolls) {
    auto* list = NewList<engine::LoopVerticalScrollRect>(100);
    struct Step {
        const char* what;
        void (*act)(LoopScrollRect* list);
        int start, end;
        float position;
    };
    // Lines 50 long with 10 between them: five fit in 300 (the sixth would start at 300).
    const Step steps[] = {
        {"filled from the start", [](LoopScrollRect* l) { l->RefillCells(); }, 0, 5, 0.0f},
        {"one line on: the first goes back, the next comes",
         [](LoopScrollRect* l) { l->ScrollBy(60.0f); }, 1, 6, 0.0f},
        {"half a line back: the first comes again, the last stays in view",
         [](LoopScrollRect* l) { l->ScrollBy(-30.0f); }, 0, 6, 30.0f},
        {"from item 52: its line's start", [](LoopScrollRect* l) { l->RefillCells(52); }, 52, 57,
         0.0f},
        {"from near the end, filling the view with earlier lines",
         [](LoopScrollRect* l) { l->RefillCells(98, true); }, 95, 100, -10.0f},
        {"from the end", [](LoopScrollRect* l) { l->RefillCellsFromEnd(); }, 94, 100, 50.0f},
        {"two from the end", [](LoopScrollRect* l) { l->RefillCellsFromEnd(2); }, 92, 98, 50.0f},
        {"moved from outside: the next LateUpdate follows",
         [](LoopScrollRect* l) {
             l->content()->SetAnchoredPosition({0.0f, 170.0f});
             l->LateUpdate();
         },
         94, 100, 50.0f},
    };
    for (const Step& step : steps) {
        step.act(list);
        EXPECT_EQ(list->itemStart(), step.start) << step.what;
        EXPECT_EQ(list->itemEnd(), step.end) << step.what;
        EXPECT_EQ(Shown(list), Range(step.start, step.end)) << step.what;
        EXPECT_FLOAT_EQ(list->scrollPosition(), step.position) << step.what;
    }
    EXPECT_LE(cells.made, 7);  // cells are reused, never more than a view's worth and one
}

TEST_F(LoopScrollTest, TheFirstAndLastItemsInViewWithTheirOffsets) {
    auto* list = NewList<engine::LoopVerticalScrollRect>(100);
    list->RefillCells(10, false, 20.0f);  // item 10's line starts 20 before the top
    float offset = 0.0f;
    EXPECT_EQ(list->GetFirstItem(offset), 10);
    EXPECT_FLOAT_EQ(offset, 20.0f);
    EXPECT_EQ(list->GetLastItem(offset), 15);  // starts at 300 - 20: still in view
    EXPECT_FLOAT_EQ(offset, 30.0f);            // ends 30 past the bottom
    // A refill from what was first keeps the view.
    const int first = list->GetFirstItem(offset);
    list->RefillCells(first, false, offset);
    EXPECT_EQ(list->itemStart(), 10);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 20.0f);

    list->ClearCells();
    EXPECT_EQ(list->GetFirstItem(offset), -1);
    EXPECT_EQ(list->totalCount(), 0);
    EXPECT_TRUE(Shown(list).empty());
    EXPECT_EQ(cells.pool.size(), static_cast<std::size_t>(cells.made));  // all given back
}

TEST_F(LoopScrollTest, ScrollingToAnItemAtASpeedOrWithinATime) {
    auto* list = NewList<engine::LoopVerticalScrollRect>(100);
    list->RefillCells();
    float offset = 0.0f;

    list->ScrollToCell(20, 600.0f);  // 20 lines of 60: two seconds
    player.AdvanceSeconds(1.05);
    EXPECT_TRUE(list->isScrolling());
    EXPECT_EQ(list->GetFirstItem(offset), 10);
    player.AdvanceSeconds(1.0);
    EXPECT_FALSE(list->isScrolling());
    EXPECT_EQ(list->GetFirstItem(offset), 20);
    EXPECT_FLOAT_EQ(offset, 0.0f);

    list->ScrollToCellWithinTime(10, 0.5f);  // back ten lines in half a second
    player.AdvanceSeconds(0.5 + 1.0 / 60.0);
    EXPECT_FALSE(list->isScrolling());
    EXPECT_EQ(list->GetFirstItem(offset), 10);
    EXPECT_FLOAT_EQ(offset, 0.0f);

    list->ScrollToCell(-5, 0.0f);  // clamped to the first, at once
    EXPECT_EQ(list->GetFirstItem(offset), 0);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);
    list->ScrollToCell(500, 0.0f);  // the last: its line ends at the bottom
    EXPECT_EQ(list->itemEnd(), 100);
    EXPECT_EQ(list->GetLastItem(offset), 99);
    EXPECT_FLOAT_EQ(offset, 0.0f);

    list->ScrollToCell(30, 600.0f);
    list->StopMovement();
    player.AdvanceSeconds(0.5);
    EXPECT_EQ(list->GetLastItem(offset), 99);  // stopped where it stood

    list->ClearCells();
    list->ScrollToCell(3, 600.0f);  // no items: nothing to scroll to
    EXPECT_FALSE(list->isScrolling());
}

TEST_F(LoopScrollTest, LinesOfAGridAndTheLineQueries) {
    auto* list = NewList<engine::LoopVerticalScrollRect, engine::GridLayoutGroup>(20);
    auto* grid = list->content()->GetComponent<engine::GridLayoutGroup>();
    grid->SetCellSize({60.0f, 50.0f});
    grid->SetSpacing({0.0f, 10.0f});
    grid->SetConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    EXPECT_EQ(list->contentConstraintCount(), 3);
    EXPECT_FLOAT_EQ(list->contentSpacing(), 10.0f);

    list->RefillCells(7);  // from the line of item 7: items 6 to 8
    EXPECT_EQ(list->itemStart(), 6);
    EXPECT_EQ(list->itemEnd(), 20);  // lines 2 to 6: the last holds items 18 and 19
    EXPECT_EQ(list->StartLine(), 2);
    EXPECT_EQ(list->CurrentLines(), 5);
    EXPECT_EQ(list->TotalLines(), 7);
    // The grid placed them: item 10 in the second column of the second present line.
    const auto* item10 = list->content()->Find("Cell 10");
    ASSERT_NE(item10, nullptr);
    const auto* rect10 = dynamic_cast<const RectTransform*>(item10);
    EXPECT_FLOAT_EQ(rect10->anchoredPosition().x, 60.0f + 30.0f);
    EXPECT_FLOAT_EQ(rect10->anchoredPosition().y, -(60.0f + 25.0f));

    list->ScrollBy(60.0f);  // the first line goes back whole
    EXPECT_EQ(list->itemStart(), 9);
    cells.provided.clear();
    list->SetTotalCount(10);  // lines past the new end go back; item 9 stays as it was
    EXPECT_EQ(list->itemEnd(), 10);
    EXPECT_EQ(Shown(list), Range(9, 10));
    EXPECT_EQ(cells.provided, std::vector<int>{});

    // Sideways: a line is a column of the grid, filled top to bottom.
    auto* row = NewList<engine::LoopHorizontalScrollRect, engine::GridLayoutGroup>(30);
    auto* columns = row->content()->GetComponent<engine::GridLayoutGroup>();
    columns->SetCellSize({50.0f, 100.0f});
    columns->SetSpacing({10.0f, 0.0f});
    columns->SetConstraint(engine::GridLayoutGroup::Constraint::FixedRowCount);
    columns->SetConstraintCount(2);
    columns->SetStartAxis(engine::GridLayoutGroup::Axis::Vertical);
    row->RefillCells();
    EXPECT_EQ(row->contentConstraintCount(), 2);
    EXPECT_EQ(Shown(row), Range(0, 10));  // five columns of two
    EXPECT_EQ(row->TotalLines(), 15);
    const auto* item3 = dynamic_cast<const RectTransform*>(row->content()->Find("Cell 3"));
    ASSERT_NE(item3, nullptr);
    EXPECT_FLOAT_EQ(item3->anchoredPosition().x, 60.0f + 25.0f);      // second column
    EXPECT_FLOAT_EQ(item3->anchoredPosition().y, -(100.0f + 50.0f));  // second row
}

TEST_F(LoopScrollTest, AListWithoutALayoutGroupPlacesItsCellsAndAHorizontalListScrollsSideways) {
    auto* column = NewList<engine::LoopVerticalScrollRect>(10, false);
    column->RefillCells();
    EXPECT_EQ(column->itemEnd(), 6);  // 50 each with nothing between: six reach into 300
    const auto* third = dynamic_cast<const RectTransform*>(column->content()->Find("Cell 2"));
    EXPECT_FLOAT_EQ(third->anchoredPosition().y, -125.0f);
    EXPECT_FLOAT_EQ(column->content()->rect().height, 300.0f);

    auto* row = NewList<engine::LoopHorizontalScrollRect, engine::HorizontalLayoutGroup>(100);
    row->RefillCells();
    EXPECT_EQ(Shown(row), Range(0, 5));
    row->ScrollBy(125.0f);
    EXPECT_EQ(Shown(row), Range(2, 8));
    EXPECT_FLOAT_EQ(row->scrollPosition(), 5.0f);
    EXPECT_FLOAT_EQ(row->content()->anchoredPosition().x, -5.0f);  // moved left
}

TEST_F(LoopScrollTest, AFarJumpKeepsAViewsWorthOfCellsAndSourcesCannotRefillMidChange) {
    auto* list = NewList<engine::LoopVerticalScrollRect>(10000);
    list->RefillCells();
    list->ScrollBy(60.0f * 5000.0f);  // 5,000 lines on, in one move
    EXPECT_EQ(Shown(list), Range(5000, 5005));
    EXPECT_LE(cells.made, 7);
    list->ScrollBy(-60.0f * 4990.0f);  // and most of the way back
    EXPECT_EQ(Shown(list), Range(10, 15));
    EXPECT_LE(cells.made, 7);

    // A data source that refills, or an item source that unregisters, while cells come.
    struct Meddling : Cells {
        LoopScrollRect* list = nullptr;
        int refillAt = -1;
        int leaveAt = -1;
        SceneObject* GetObject(int index) override {
            if (index == leaveAt) list->SetPrefabSource(nullptr);
            return Cells::GetObject(index);
        }
        void ProvideData(Transform* cell, int index) override {
            if (index == refillAt) list->RefillCells(40);
            Cells::ProvideData(cell, index);
        }
    } meddling;
    meddling.list = list;
    meddling.refillAt = 3;
    list->SetPrefabSource(&meddling);
    list->SetDataSource(&meddling);
    list->RefillCells();
    EXPECT_TRUE(log->Contains("LoopScrollRect.RefillCells was called by one of its cell sources"));
    EXPECT_EQ(Shown(list), Range(0, 5));  // the refill was ignored; the fill went on

    meddling.leaveAt = 7;
    list->ScrollBy(180.0f);  // lines 3 to 7 in view: the source leaves as item 7 is asked for
    EXPECT_EQ(list->prefabSource(), nullptr);
    EXPECT_EQ(list->itemEnd(), 8);
    list->ScrollBy(300.0f);  // without an item source nothing more comes
    EXPECT_EQ(list->itemEnd(), 8);
    list->SetPrefabSource(&cells);
    list->SetDataSource(&cells);
}

TEST_F(LoopScrollTest, RefreshingProvidesTheDataAgainAndTemplatesCarryTheListViewsSettings) {
    auto* list = NewList<engine::LoopVerticalScrollRect>(100);
    // A count alone fills nothing: the refill after it fills each cell once.
    EXPECT_EQ(cells.provided, std::vector<int>{});
    list->RefillCells();
    EXPECT_EQ(cells.provided, (std::vector<int>{0, 1, 2, 3, 4}));
    cells.provided.clear();
    list->RefreshCells();
    EXPECT_EQ(cells.provided, (std::vector<int>{0, 1, 2, 3, 4}));
    // A count that shrinks gives cells back; one that grows again fills them at the next frame.
    cells.provided.clear();
    list->SetTotalCount(2);
    list->SetTotalCount(100);
    EXPECT_EQ(list->itemEnd(), 2);
    list->LateUpdate();
    EXPECT_EQ(list->itemEnd(), 5);
    EXPECT_EQ(cells.provided, (std::vector<int>{2, 3, 4}));

    // Without an item source nothing is filled.
    list->SetPrefabSource(nullptr);
    list->ClearCells();
    list->SetTotalCount(5);
    list->RefillCells();
    EXPECT_EQ(list->itemEnd(), 0);

    const auto document = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Scroll", "rectTransform": {"sizeDelta": [300, 300]},
         "components": [{"type": "engine.LoopVerticalScrollRect", "fields": {
           "m_Content": {"object": "Content", "component": "engine.RectTransform"},
           "totalCount": -4, "u_CacheRect": {"object": "Cache", "component": "engine.RectTransform"},
           "u_MaxClickCount": 3, "u_AutoCancelLast": false, "u_RepetitionCancel": true}}]},
        {"name": "Content", "parent": 0, "rectTransform": {}},
        {"name": "Cache", "parent": 0, "rectTransform": {}}]})");
    auto asset = engine::TemplateAsset::FromJson(document, "Scroll", nullptr);
    ASSERT_NE(asset, nullptr);
    SceneObject* scroll = engine::Instantiate(*asset);
    ASSERT_NE(scroll, nullptr) << ::testing::PrintToString(log->Texts());
    const auto* stored = scroll->GetComponent<engine::LoopVerticalScrollRect>();
    EXPECT_EQ(stored->content(), scroll->transform()->Find("Content"));
    EXPECT_EQ(stored->u_CacheRect.Get(), scroll->transform()->Find("Cache"));
    EXPECT_EQ(stored->u_MaxClickCount, 3);
    EXPECT_FALSE(stored->u_AutoCancelLast);
    EXPECT_TRUE(stored->u_RepetitionCancel);
    EXPECT_EQ(stored->totalCount(), 0);  // a count below 0 counts as 0
    EXPECT_EQ(stored->viewport(), scroll->GetComponent<RectTransform>());
}

}  // namespace
