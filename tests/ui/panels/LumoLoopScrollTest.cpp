// The recycled list: its cells made by the factory from the item's template, filled with data and
// selection, the three selection rules, clicks by item and by index, the one-time click set-up,
// the forwarded scrolling, and what an unbound list or a list that is gone does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "UITestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/LoopScrollRect.h"
#include "ui/binding/UIBindEventTable.h"
#include "ui/binding/UIEvent.h"
#include "ui/panels/LumoLoopScroll.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/UIBindHelper.h"

namespace loopscrolltest {

// Has no behaviour of its own; the list finds its template through the record Common/RewardItem
// that the fixture provides.
class RewardItem : public LumoFramework::BaseComponent {};
// Registered as a class, without a record.
class UnlistedItem : public LumoFramework::BaseComponent {};

}  // namespace loopscrolltest

STG_REGISTER_TYPE(loopscrolltest::RewardItem, LumoFramework::BaseComponent, "tests.RewardItem");
STG_REGISTER_TYPE(loopscrolltest::UnlistedItem, LumoFramework::BaseComponent, "tests.UnlistedItem");

namespace loopscrolltest {
namespace {

using namespace LumoFramework;
using engine::RectTransform;
using engine::SceneObject;
using panelstest::Lines;
using List = LumoLoopScroll<std::string, RewardItem>;

// A cell 50 high with a click event of its own. The list's viewport is 200 high: four cells show.
const char* const kItemTemplate = R"({"objects": [
  {"name": "RewardItem", "rectTransform": {"sizeDelta": [300, 50]}, "components": [
    {"type": "LumoBind.UIBindEventTable", "fields": {"m_EventDic": {
      "u_EventClick": {"m_EventName": "u_EventClick", "AllEventParamType": []}}}},
    {"type": "LumoFramework.UIBindCDETable", "fields": {
      "EventTable": {"object": "", "component": "LumoBind.UIBindEventTable"},
      "PkgName": "Common", "ResName": "RewardItem"}}]}
]})";

// Builds a vertical scroll control by hand, with the item's template and its one record in place.
// The lists made over it write to `rendered` and `clicks`, and the tests compare those lines.
class LumoLoopScrollTest : public panelstest::UITest {
protected:
    LumoLoopScrollTest() {
        UIBindHelper::SetInternalGameGetUIBindVoFunc([] {
            return std::vector<UIBindVo>{
                UIBindVo::Of<BaseComponent, RewardItem, RewardItem>("Common", "RewardItem")};
        });
        EXPECT_TRUE(UIBindHelper::InitAllBind());
        loader.Add("RewardItem", nlohmann::ordered_json::parse(kItemTemplate));

        SceneObject* object = SceneObject::CreateUI("List");
        object->GetComponent<RectTransform>()->SetSizeDelta({300.0f, 200.0f});
        SceneObject* content = SceneObject::CreateUI("Content", object->transform());
        // The template's sample cells.
        SceneObject::CreateUI("Sample", content->transform());
        // Two sample cells sit in the content. A bound list removes them, while a list without a
        // record leaves both.
        SceneObject::CreateUI("Sample", content->transform());
        control = object->AddComponent<engine::LoopVerticalScrollRect>();
        control->SetContent(content->GetComponent<RectTransform>());
        // Each value carries its index, so a line such as "50 d51 off" would show a cell filled
        // from the wrong element.
        for (int i = 0; i < 100; ++i) data.push_back("d" + std::to_string(i));
    }

    // The list over the control, with the renderer writing "index data selected" lines.
    std::unique_ptr<List> NewList() {
        // The renderer captures the fixture, and the list is handed to the caller to own. A list
        // must therefore end before the fixture does, which local variables in the tests ensure.
        return std::make_unique<List>(
            control, [this](int index, const std::string& value, RewardItem* item, bool select) {
                EXPECT_NE(item, nullptr);
                rendered.push_back(Line(index, value, select));
            });
    }
    // Click handling as a panel sets it up, writing "index data selected" lines.
    void ListenToClicks(List& list) {
        // Has to be called before the first data is set, because items made earlier do not raise
        // clicks. The tests call it right after NewList().
        list.SetOnClickInfo("u_EventClick", [this](int index, const std::string& value,
                                                   RewardItem* item, bool select) {
            EXPECT_NE(item, nullptr);
            clicks.push_back(Line(index, value, select));
        });
    }
    // The item's own click, as its button raises it.
    static void Click(const RewardItem* item) {
        // A failed ASSERT returns from this helper and not from the test, so a null item gives a
        // failure and raises no click.
        ASSERT_NE(item, nullptr);
        // Goes the way a button would: from the item to its scene object, to the component table,
        // to the event table, and then to the parameterless event that the template stores.
        item->OwnerObject()
            ->GetComponent<UIBindCDETable>()
            ->EventTable->FindEvent<LumoBind::UIEventP0>("u_EventClick")
            ->Invoke();
    }
    static std::string Line(int index, const std::string& value, bool select) {
        // For index 1, value "d1" and a selected cell this gives "1 d1 on".
        return std::to_string(index) + " " + value + (select ? " on" : " off");
    }
    // Returns the lines and leaves the member empty, so the next check sees only what came after
    // this one.
    static Lines Take(Lines& lines) { return std::exchange(lines, {}); }
    // The panel manager is not started here, so the factory places new items under no parent
    // and says so; the list moves them anyway.
    Lines Errors() const {
        // Hides the base version, so the checks in these tests go through the filter. Only lines
        // equal to that exact text are removed; other errors still count.
        Lines lines = UITest::Errors();
        std::erase(lines, std::string("没有这个层级 请检查 Cache"));
        return lines;
    }

    // Owned by the scene. A test may destroy it, after which this pointer is no longer usable.
    engine::LoopScrollRect* control = nullptr;
    std::vector<std::string> data;
    Lines rendered;
    Lines clicks;
};

TEST_F(LumoLoopScrollTest, TheListDrivesTheControlWithCellsFromTheItemTemplate) {
    auto list = NewList();
    EXPECT_TRUE(list->IsBound());
    // The sample cells are gone, and returned cells wait under a hidden cache of the control.
    EXPECT_EQ(control->content()->childCount(), 0u);
    ASSERT_NE(list->CacheRect(), nullptr);
    EXPECT_EQ(list->CacheRect()->sceneObject()->name(), "Cache");
    EXPECT_EQ(list->CacheRect()->parent(), control->transform());
    EXPECT_FALSE(list->CacheRect()->sceneObject()->activeSelf());

    list->SetDataRefresh(data);
    EXPECT_EQ(list->TotalCount(), 100);
    EXPECT_EQ(Take(rendered), (Lines{"0 d0 off", "1 d1 off", "2 d2 off", "3 d3 off"}));
    EXPECT_EQ(list->ItemStart(), 0);
    // The end is one past the last shown index: cells 0 to 3 are in view, so it is 4.
    EXPECT_EQ(list->ItemEnd(), 4);
    EXPECT_EQ(list->GetShowData(), (std::vector<std::string>{"d0", "d1", "d2", "d3"}));
    // Keeps the first four items, so the later checks can follow the same objects through
    // recycling.
    std::vector<RewardItem*> items;
    for (int index = 0; index < 4; ++index) items.push_back(list->GetItemByIndex(index));
    ASSERT_NE(items[1], nullptr);
    EXPECT_EQ(items[1]->OwnerRect()->parent(), control->content());
    EXPECT_EQ(list->GetItemIndex(items[1]), 1);
    const auto indices = [&] {
        std::vector<int> shown;
        for (const RewardItem* item : items) shown.push_back(list->GetItemIndex(item));
        // Sorted because it does not matter which of the recycled items ends up at which index.
        std::sort(shown.begin(), shown.end());
        return shown;
    };

    // Cells that scroll out of view go to the cache, and the same items come back.
    list->RefillCells(50);
    EXPECT_EQ(Take(rendered), (Lines{"50 d50 off", "51 d51 off", "52 d52 off", "53 d53 off"}));
    // The four items from the start now show the four new rows, so no others had to be made.
    EXPECT_EQ(indices(), (std::vector<int>{50, 51, 52, 53}));
    // A refill that needs as many cells as before takes them all back, so nothing is left waiting
    // in the cache.
    EXPECT_EQ(list->CacheRect()->childCount(), 0u);
    EXPECT_EQ(list->GetItemByIndex(1), nullptr);  // not present: silently none
    // With one cell per line, lines and indices coincide: rows 50 to 53 are in view, and the end
    // is again one past the last.
    EXPECT_EQ(list->StartLine(), 50);
    EXPECT_EQ(list->EndLine(), 54);
    EXPECT_EQ(list->TotalLines(), 100);
    EXPECT_EQ(list->ContentConstraintCount(), 1);
    list->SetDataRefresh({"a", "b"});
    EXPECT_EQ(Take(rendered), (Lines{"0 a off", "1 b off"}));
    // Two values need two cells, so the other two go to the cache. Items waiting there report
    // index -1, as the next check shows.
    EXPECT_EQ(list->CacheRect()->childCount(), 2u);
    EXPECT_EQ(indices(), (std::vector<int>{-1, -1, 0, 1}));
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(LumoLoopScrollTest, NewDataFillsEachCellInViewOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // data set first, if any
        std::vector<int> selected;        // selected with the new data
        Lines fills;
    };
    // In the last case two cells are already showing "a" and "b". They have to be filled again
    // with the new data and two more added, without cells 0 and 1 being filled twice.
    const Case cases[] = {
        {"the first data", {}, {}, {"0 d0 off", "1 d1 off", "2 d2 off", "3 d3 off"}},
        {"the first data with a selection",
         {},
         {1},
         {"0 d0 off", "1 d1 on", "2 d2 off", "3 d3 off"}},
        {"data that grows past the view",
         {"a", "b"},
         {},
         {"0 d0 off", "1 d1 off", "2 d2 off", "3 d3 off"}},
    };
    // Each case builds a new list over the same control. The previous list has gone by then, since
    // it ends with its turn of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = NewList();
        if (!c.before.empty()) list->SetDataRefresh(c.before);
        // Drops the fills made by the earlier data, so that only those caused by the new data are
        // compared.
        Take(rendered);
        list->SetDataRefresh(data, c.selected);
        EXPECT_EQ(Take(rendered), c.fills);
        player.Step();  // and the next frame fills nothing more
        EXPECT_EQ(Take(rendered), Lines{});
    }
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(LumoLoopScrollTest, AStoredCacheRectIsKeptAndHidden) {
    SceneObject* cache = SceneObject::CreateUI("MyCache", control->transform());
    // Set before the list is built. Without it the list makes its own rect, called "Cache", and
    // the control would have a third child.
    control->u_CacheRect = cache->GetComponent<RectTransform>();
    auto list = NewList();
    EXPECT_EQ(list->CacheRect(), cache->GetComponent<RectTransform>());
    EXPECT_FALSE(cache->activeSelf());
    EXPECT_EQ(control->transform()->childCount(), 2u);  // the content and that cache
}

TEST_F(LumoLoopScrollTest, TheThreeSelectionRules) {
    struct Case {
        const char* name;
        int maxClickCount;
        bool autoCancelLast;
        bool repetitionCancel;
        std::vector<int> clicked;
        Lines callbacks;
        std::vector<int> selected;
    };
    // A worked case is the last one, with a maximum of 2 and clicks on 2, 0 and 1. The third click
    // finds {2, 0} full, so 2 is dropped with an "off" callback before 1 gets its "on", leaving
    // {0, 1}. Oldest means first clicked, not lowest index. A refused click still calls back, with
    // "off" for the clicked cell.
    const Case cases[] = {
        {"maximum 1 drops the oldest",
         1,
         true,
         false,
         {0, 1},
         {"0 d0 on", "0 d0 off", "1 d1 on"},
         {1}},
        {"maximum 0 counts as 1", 0, true, false, {0, 1}, {"0 d0 on", "0 d0 off", "1 d1 on"}, {1}},
        {"full without dropping refuses",
         2,
         false,
         false,
         {0, 1, 2},
         {"0 d0 on", "1 d1 on", "2 d2 off"},
         {0, 1}},
        {"repetition off keeps the selection", 2, true, false, {0, 0}, {"0 d0 on", "0 d0 on"}, {0}},
        {"repetition on deselects",
         2,
         true,
         true,
         {0, 1, 0},
         {"0 d0 on", "1 d1 on", "0 d0 off"},
         {1}},
        {"a full selection drops the oldest first",
         2,
         true,
         false,
         {2, 0, 1},
         {"2 d2 on", "0 d0 on", "2 d2 off", "1 d1 on"},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules sit on the control and are written before the list is built.
        // DefaultSelectionClearingAndTheMaximum changes them later through the list's own methods.
        control->u_MaxClickCount = c.maxClickCount;
        control->u_AutoCancelLast = c.autoCancelLast;
        control->u_RepetitionCancel = c.repetitionCancel;
        auto list = NewList();
        ListenToClicks(*list);
        list->SetDataRefresh(data);
        Take(rendered);
        // The indices clicked are all between 0 and 3, which are in view, so each has an item to
        // click.
        for (const int index : c.clicked) Click(list->GetItemByIndex(index));
        EXPECT_EQ(Take(clicks), c.callbacks);
        EXPECT_EQ(list->GetSelectIndex(), c.selected);
        // The renderer hears the selection.
        list->RefreshCells();
        // The remaining selection is in view as well, so each of its indices must have been
        // rendered with "on". Other rendered lines are allowed.
        for (const int index : c.selected) {
            EXPECT_NE(std::find(rendered.begin(), rendered.end(),
                                Line(index, data[static_cast<std::size_t>(index)], true)),
                      rendered.end());
        }
        // Leaves nothing behind for the next case, which shares this fixture.
        Take(rendered);
    }
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(LumoLoopScrollTest, CallbacksReachOnlyItemsOnScreen) {
    auto list = NewList();
    ListenToClicks(*list);
    list->SetDataRefresh(data);
    Click(list->GetItemByIndex(0));
    EXPECT_EQ(Take(clicks), Lines{"0 d0 on"});

    // The dropped oldest is off screen: only the new one hears of it.
    list->RefillCells(20);
    Click(list->GetItemByIndex(21));
    EXPECT_EQ(Take(clicks), Lines{"21 d21 on"});
    EXPECT_EQ(list->GetSelectIndex(), std::vector<int>{21});

    // A click by index off screen changes the selection without a callback; dropping the
    // on-screen oldest still calls back for it.
    list->OnClickItem(60);
    EXPECT_EQ(Take(clicks), Lines{"21 d21 off"});
    EXPECT_EQ(list->GetSelectIndex(), std::vector<int>{60});
    // A selection off screen has no item, but its data can still be read by index, as the next
    // line shows.
    EXPECT_EQ(list->GetSelectItem(), std::vector<RewardItem*>{});
    EXPECT_EQ(list->GetSelectData(), std::vector<std::string>{"d60"});
    // On screen, it calls back.
    list->OnClickItem(22);
    // Choosing 22 drops 60, which is off screen and therefore silent, so only the "on" is heard.
    EXPECT_EQ(Take(clicks), Lines{"22 d22 on"});
    EXPECT_EQ(list->GetSelectItem(), std::vector<RewardItem*>{list->GetItemByIndex(22)});
    EXPECT_TRUE(list->IsSelect(list->GetItemByIndex(22)));
    EXPECT_FALSE(list->IsSelect(list->GetItemByIndex(23)));

    // 100 equals the size of the data and is already out of range, the last valid index being 99.
    // The upper number in the log line is the count, not the last index.
    list->OnClickItem(100);
    list->OnClickItem(-1);
    EXPECT_EQ(Errors(), (Lines{"索引越界100  0 - 100", "索引越界-1  0 - 100"}));
    EXPECT_EQ(list->GetSelectIndex(), std::vector<int>{22});
    EXPECT_EQ(Take(clicks), Lines{});
}

TEST_F(LumoLoopScrollTest, DefaultSelectionClearingAndTheMaximum) {
    control->u_MaxClickCount = 3;
    auto list = NewList();
    ListenToClicks(*list);
    // Index 70 is out of view but counts towards the maximum of 3 like the other two. Only 1 and 2
    // have a cell that can be drawn as selected.
    list->SetDataRefresh(data, std::vector<int>{1, 2, 70});
    EXPECT_EQ(Take(clicks), Lines{});  // no callback for a default selection
    EXPECT_EQ(Take(rendered), (Lines{"0 d0 off", "1 d1 on", "2 d2 on", "3 d3 off"}));
    list->SetDataRefresh(data);  // the selection survives new data
    EXPECT_EQ(list->GetSelectIndex(), (std::vector<int>{1, 2, 70}));
    EXPECT_EQ(list->GetSelectData(), (std::vector<std::string>{"d1", "d2", "d70"}));
    Take(rendered);

    list->RemoveSelectIndexRefresh(1);
    EXPECT_EQ(Take(clicks), Lines{});
    EXPECT_EQ(list->GetSelectIndex(), (std::vector<int>{2, 70}));
    // All four cells in view are filled again, not just the one that lost its selection.
    EXPECT_EQ(Take(rendered), (Lines{"0 d0 off", "1 d1 off", "2 d2 on", "3 d3 off"}));

    // Reset calls back for the selected indices on screen, oldest first.
    list->SetDataRefresh(data, 3);
    Take(rendered);
    list->ClearSelect();
    EXPECT_EQ(Take(clicks), (Lines{"2 d2 off", "3 d3 off"}));
    EXPECT_EQ(list->GetSelectIndex(), std::vector<int>{});

    list->SetDataRefresh(data, std::vector<int>{0, 1});
    // The selection {0, 1} is emptied, and the false here goes with no callback being heard for
    // either index, unlike ClearSelect above.
    list->ChangeMaxClickCount(3, false);
    EXPECT_EQ(Take(clicks), Lines{});
    EXPECT_EQ(list->GetSelectIndex(), std::vector<int>{});
    for (const int index : {0, 1, 2}) Click(list->GetItemByIndex(index));
    EXPECT_EQ(list->GetSelectIndex(), (std::vector<int>{0, 1, 2}));

    // The rules can change on their own.
    list->ChangeAutoCancelLast(false);
    list->ChangeRepetitionCancel(true);
    Take(clicks);
    // {0, 1, 2} is full and dropping is now off, so the click on 3 is refused with "off". The
    // click on 0 then deselects it, because repetition cancels.
    Click(list->GetItemByIndex(3));
    Click(list->GetItemByIndex(0));
    EXPECT_EQ(Take(clicks), (Lines{"3 d3 off", "0 d0 off"}));
    EXPECT_EQ(list->GetSelectIndex(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(LumoLoopScrollTest, ClickHandlingIsSetUpOnceAndOnlyForItemsMadeAfterIt) {
    auto early = NewList();
    early->SetDataRefresh(data);  // items made before the set-up never raise clicks
    // The four items in view exist already, so they are not connected. A click on one neither
    // calls back nor changes the selection.
    ListenToClicks(*early);
    Click(early->GetItemByIndex(0));
    EXPECT_EQ(Take(clicks), Lines{});
    EXPECT_EQ(early->GetSelectIndex(), std::vector<int>{});
    // Ends this list before another is built over the same control, so that the two never share
    // it.
    early.reset();

    auto list = NewList();
    Lines second;
    ListenToClicks(*list);
    // The second set-up is refused with an error, but the call still returns the list, so the
    // chained SetDataRefresh runs and fills it.
    list->SetOnClickInfo("u_EventOther", [&](int, const std::string&, RewardItem*,
                                             bool) { second.push_back("second"); })
        .SetDataRefresh(data);
    EXPECT_EQ(Errors(), Lines{"OnClick 相关只能初始化一次 且不能修改"});
    // The first event and callback remain in force; the refused ones have replaced neither.
    Click(list->GetItemByIndex(0));
    EXPECT_EQ(Take(clicks), Lines{"0 d0 on"});
    EXPECT_EQ(second, Lines{});
}

TEST_F(LumoLoopScrollTest, ClickSetUpFailures) {
    struct Case {
        const char* name;
        const char* eventName;
        bool withCallback;
        Lines errors;
    };
    const Case cases[] = {
        {"no name", "", true, {"必须有事件名称"}},
        {"no callback", "u_EventClick", false, {"必须有点击事件"}},
        {"an event the item lacks",
         "u_EventMissing",
         true,
         {"当前监听的事件未找到 请检查 RewardItem 中是否有这个事件 u_EventMissing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        auto list = NewList();
        // Stays an empty function when the case asks for no callback.
        List::OnClickItemEvent callback;
        if (c.withCallback)
            callback = [this](int, const std::string&, RewardItem*, bool) {
                clicks.push_back("click");
            };
        list->SetOnClickInfo(c.eventName, callback);
        list->SetDataRefresh({"a"});
        Click(list->GetItemByIndex(0));
        EXPECT_EQ(Take(clicks), Lines{});
        // Read after set-up, filling and a click, so an error from any of these steps counts.
        // Exactly one is expected per case, and the cells are created all the same.
        EXPECT_EQ(Errors(), c.errors);
    }
}

TEST_F(LumoLoopScrollTest, ScrollingToACellClampsTheIndexAndNeedsItems) {
    auto list = NewList();
    // With no data there is no cell to scroll to, so the call returns without starting a scroll.
    list->ScrollToCell(3, 0.0f);  // no data
    EXPECT_FALSE(control->isScrolling());
    list->SetDataRefresh(data);
    // Starts from the middle, so both the jump to the top and the jump to the end really have to
    // move.
    list->RefillCells(50);

    // Clamped to 0. In the same way 500 below is clamped to 99, the last index, which gives an
    // ItemEnd of 100.
    list->ScrollToCell(-5, 0.0f);
    // The scroll is carried out by the control during a frame, so the position is read after one.
    player.Step();
    EXPECT_EQ(list->ItemStart(), 0);
    list->ScrollToCellWithinTime(500, 0.0f);
    player.Step();
    EXPECT_EQ(list->ItemEnd(), 100);
    // Starts at a value that differs from the expected result, so the check shows that GetLastItem
    // writes it.
    float offset = -1.0f;
    EXPECT_EQ(list->GetLastItem(offset), 99);
    EXPECT_FLOAT_EQ(offset, 0.0f);
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(LumoLoopScrollTest, AListWithoutARecordDoesNothing) {
    LumoLoopScroll<int, UnlistedItem> list(control, [](int, int, UnlistedItem*, bool) {});
    EXPECT_FALSE(list.IsBound());
    // Only the number of lines is checked here; their wording belongs to the registry.
    EXPECT_EQ(Errors().size(), 1u);  // the registry's line
    log->Clear();
    // The constructor leaves the control as it was: no source is installed and both sample cells
    // are still in the content.
    EXPECT_EQ(control->prefabSource(), nullptr);
    EXPECT_EQ(control->content()->childCount(), 2u);
    // From here on each call meets an unbound list. It must neither log nor keep anything, so the
    // count stays 0 although three values were passed.
    list.SetDataRefresh({1, 2, 3}, 0);
    list.SetOnClickInfo("u_EventClick", [](int, int, UnlistedItem*, bool) {});
    list.OnClickItem(0);
    list.ScrollToCell(1, 0.0f);
    list.ClearSelect();
    EXPECT_EQ(list.TotalCount(), 0);
    EXPECT_EQ(list.GetSelectIndex(), std::vector<int>{});
    EXPECT_EQ(list.GetShowData(), std::vector<int>{});
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(LumoLoopScrollTest, DataShorterThanTheControlsCountIsNeverReadPast) {
    auto list = NewList();
    list->SetDataRefresh(data);
    Take(rendered);
    // Raises the control's count behind the list's back. It will then ask for rows 98 to 101,
    // while the data ends at 99.
    control->SetTotalCount(102);
    list->RefillCells(98);
    // Rows 98 and 99 are filled, and the two without data are logged and not passed to the
    // renderer. GetShowData leaves them out too.
    EXPECT_EQ(Take(rendered), (Lines{"98 d98 off", "99 d99 off"}));
    EXPECT_EQ(Errors(), (Lines{"索引越界100  0 - 100", "索引越界101  0 - 100"}));
    EXPECT_EQ(list->GetShowData(), (std::vector<std::string>{"d98", "d99"}));
}

TEST_F(LumoLoopScrollTest, ACallbackMaySetNewDataAndTheListMayGoBeforeItsItems) {
    auto list = NewList();
    std::string heard;
    list->SetOnClickInfo("u_EventClick",
                         [&](int, const std::string& value, RewardItem*, bool) {
                             // Replaces the data that `value` refers to while the callback is
                             // still running. Reading it afterwards has to give "d2", so the list
                             // must keep the element alive until the callback returns.
                             list->SetDataRefresh({"new"});
                             heard = value;  // the element it was given is still there
                         })
        .SetDataRefresh(data);
    RewardItem* item = list->GetItemByIndex(2);
    Click(item);
    EXPECT_EQ(heard, "d2");

    // Gone: the control has no sources, and the items' clicks reach nothing.
    item = list->GetItemByIndex(0);
    list.reset();
    EXPECT_EQ(control->prefabSource(), nullptr);
    EXPECT_EQ(control->dataSource(), nullptr);
    // The item outlives the list and its event can still be raised. If the click got through, the
    // callback would set `heard` to "new".
    Click(item);
    EXPECT_EQ(heard, "d2");
}

TEST_F(LumoLoopScrollTest, AControlThatIsGoneLeavesTheListDoingNothing) {
    auto list = NewList();
    list->SetDataRefresh(data);
    // Takes the content and its cells with it. The `control` member dangles from here on, so the
    // rest of the test speaks to the list alone.
    engine::Object::DestroyImmediate(control->sceneObject());
    EXPECT_FALSE(list->IsBound());
    list->SetDataRefresh(data);
    list->OnClickItem(1);
    list->ScrollToCell(1, 0.0f);
    // The data was passed in twice, but without a control the list reports no rows.
    EXPECT_EQ(list->TotalCount(), 0);
    EXPECT_EQ(list->ItemEnd(), 0);
    // The destructor also has to cope with the missing control, which it would otherwise detach
    // from.
    list.reset();
}

}  // namespace
}  // namespace loopscrolltest
