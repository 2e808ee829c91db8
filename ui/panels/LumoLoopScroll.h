#pragma once
// LumoLoopScroll<TData, TItemRenderer>: the framework's recycled list. A plain object that drives
// one engine::LoopScrollRect as its item source and data source: the cells are UI objects of the
// generated class TItemRenderer, made by LumoFactory from the class's registration record and
// kept in a cache when they scroll out of view; filling a cell calls the renderer with the index,
// the data element, the item and whether the index is selected.
//
//     LumoLoopScroll<RewardVo, RewardItem> list(u_ComList,
//         [](int index, const RewardVo& vo, RewardItem* item, bool select) { item->Show(vo,
//         select); });
//     list.SetOnClickInfo("u_EventClick", [&](int index, const RewardVo& vo, RewardItem* item,
//                                             bool select) { ... });
//     list.SetDataRefresh(rewards);
//
// Selection: indices in click order, at most u_MaxClickCount (at least 1). A click on a new index
// when the selection is full drops the oldest (u_AutoCancelLast; the callback hears false for it
// when it is on screen) or is refused (the callback hears false); a click on a selected index
// deselects it with u_RepetitionCancel, else confirms it (true). The click is the zero-parameter
// event of the item's event table named in SetOnClickInfo, set up once for good; items made
// before it never raise clicks. The selection survives data refreshes until it is cleared. The
// rules keep their built-in values (1, drop the oldest, repetition cancels) until SetOnClickInfo
// copies the control's settings.
//
// Cells move between the control's content (shown) and u_CacheRect (returned, hidden; the list
// makes a hidden child "Cache" of the control when none is set). Items belong to their scene
// objects (LumoFactory.h): the list never destroys one, and forgets one that is gone.
//
// Without a registration record for TItemRenderer (the registry logs it) the list stays unbound
// and every operation does nothing; so does every operation once the control is gone. Failures
// log one error line straight to the engine log and leave the selection and the data as they
// were; nothing throws. The list unregisters its sources and its click handlers when it goes.
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/LoopScrollRect.h"
#include "ui/binding/UIEvent.h"
#include "ui/panels/LumoFactory.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/UIBindVo.h"

namespace LumoFramework {

// What does not depend on the two type parameters: the cells, the item cache, the selection and
// the control's queries. LumoLoopScroll adds the data and the typed callbacks.
class LumoLoopScrollBase : private engine::LoopScrollPrefabSource,
                           private engine::LoopScrollDataSource {
public:
    LumoLoopScrollBase(const LumoLoopScrollBase&) = delete;
    LumoLoopScrollBase& operator=(const LumoLoopScrollBase&) = delete;

    // False when there is no record for the item class, or the control is gone.
    bool IsBound() const { return Owner() != nullptr; }

    // ---- Selection ----------------------------------------------------------------------------
    // A click by index: an index outside the data is logged; else the selection changes, with
    // the callback only when the index is on screen.
    void OnClickItem(int index);
    // With `reset`, deselects every index oldest first, calling back for those on screen; the
    // selection is empty afterwards either way.
    void ClearSelect(bool reset = true);
    void ChangeMaxClickCount(int count, bool reset = true);
    void ChangeAutoCancelLast(bool value) { m_AutoCancelLast = value; }
    void ChangeRepetitionCancel(bool value) { m_RepetitionCancel = value; }
    // Drops the index from the selection without a callback, then provides every cell again.
    void RemoveSelectIndexRefresh(int index);
    // The selected indices, oldest first.
    std::vector<int> GetSelectIndex() const {
        return {m_OnClickItemQueue.begin(), m_OnClickItemQueue.end()};
    }

    // ---- The control --------------------------------------------------------------------------
    int TotalCount() const;
    engine::RectTransform* Content() const;
    engine::RectTransform* CacheRect() const;
    int StartLine() const;
    int CurrentLines() const;
    int TotalLines() const;
    int EndLine() const;
    int ContentConstraintCount() const;
    float ContentSpacing() const;
    // The first present item, and one past the last.
    int ItemStart() const;
    int ItemEnd() const;

    void RefillCells(int startItem = 0, bool fillViewRect = false, float contentOffset = 0.0f);
    void RefillCellsFromEnd(int endItem = 0, bool alignStart = false);
    void RefreshCells();
    void ClearCells();
    int GetFirstItem(float& offset) const;
    int GetLastItem(float& offset) const;
    void StopMovement();
    // Both do nothing without items; the index is clamped to them.
    void ScrollToCell(int index, float speed);
    void ScrollToCellWithinTime(int index, float time);

protected:
    // Unbound without a record.
    LumoLoopScrollBase(engine::LoopScrollRect* owner, std::optional<UIBindVo> bindVo);
    virtual ~LumoLoopScrollBase();

    const std::optional<UIBindVo>& BindVo() const { return m_BindVo; }

    // ---- What the typed list supplies ----------------------------------------------------------
    // A new item, placed anywhere (the control places it); none when it cannot be made.
    virtual UIBase* CreateItem() = 0;
    // The number of data elements; none before data is set.
    virtual std::optional<std::size_t> DataCount() const = 0;
    // Calls the renderer for a cell; `index` lies within the data.
    virtual void RenderItem(int index, UIBase* item, bool select) = 0;
    // Calls the click callback; `index` lies within the data.
    virtual void CallClickItem(int index, UIBase* item, bool select) = 0;

    // The typed list's halves of its operations.
    void Refresh();
    void DefaultSelect(int index) { (void)OnClickItemQueueEnqueue(index); }
    // Sets click handling up once; false (logged) when it was already, or the name or the
    // callback is missing. `hasCallback` tells whether the typed callback is set.
    bool SetUpClickInfo(std::string_view itemClickEventName, bool hasCallback);
    void OnClickItemCell(UIBase* item);
    bool IsSelect(const UIBase* item) const;
    int GetItemIndex(const UIBase* item) const;
    UIBase* GetItemByIndex(int index, bool log) const;

    // Each selected index that passes `keep`, oldest first.
    template <class Keep>
    std::vector<int> SelectedWhere(Keep keep) const {
        std::vector<int> indices;
        for (const int index : m_OnClickItemQueue) {
            if (keep(index)) indices.push_back(index);
        }
        return indices;
    }
    bool InData(int index) const;

private:
    engine::LoopScrollRect* Owner() const { return m_Owner.Get(); }

    // The control's calls.
    engine::SceneObject* GetObject(int index) override;
    void ReturnObject(engine::Transform* cell) override;
    void ProvideData(engine::Transform* cell, int index) override;

    // The parent of returned cells, made when the control has none (or it has gone).
    engine::RectTransform* EnsureCacheRect();
    // A cached item or a new one; none when none can be made.
    UIBase* TakeItem();
    void HookClick(UIBase& item);
    // The item of a cell; none, logged, for a cell the list does not know.
    UIBase* ItemOfCell(engine::Transform* cell) const;

    // Selecting `index`: its new state (false also for a refused click).
    bool OnClickItemQueueEnqueue(int index);
    // Deselects the oldest index, calling back when it is on screen.
    void OnClickItemQueuePeek();
    void CallBackIfShown(int index, bool select);
    void Deselect(int index);

    std::optional<UIBindVo> m_BindVo;
    engine::Ref<engine::LoopScrollRect> m_Owner;
    // Items out of view. The items belong to their scene objects, so the cache holds references.
    std::vector<engine::Ref<UIBase>> m_UIBasePool;
    std::unordered_map<engine::Ref<engine::Transform>, engine::Ref<UIBase>> m_ItemTransformDic;
    // -1 for a returned cell.
    std::unordered_map<engine::Ref<engine::Transform>, int> m_ItemTransformIndexDic;
    // Ended when the list goes, so that no item calls a list that is gone.
    std::vector<LumoBind::UIEventHandleP0> m_ClickHandles;

    bool m_OnClickInit = false;
    std::string m_ItemClickEventName;
    std::deque<int> m_OnClickItemQueue;  // oldest first
    std::unordered_set<int> m_OnClickItemHashSet;
    int m_MaxClickCount = 1;
    bool m_RepetitionCancel = true;
    bool m_AutoCancelLast = true;
};

template <class TData, class TItemRenderer>
class LumoLoopScroll : public LumoLoopScrollBase {
    static_assert(std::is_base_of_v<UIBase, TItemRenderer>, "the cells are UI objects");

public:
    using ListItemRenderer =
        std::function<void(int index, const TData& data, TItemRenderer* item, bool select)>;
    using OnClickItemEvent =
        std::function<void(int index, const TData& data, TItemRenderer* item, bool select)>;

    LumoLoopScroll(engine::LoopScrollRect* owner, ListItemRenderer itemRenderer)
        : LumoLoopScrollBase(owner, UIBindHelper::GetBindVoByType<TItemRenderer>()),
          m_ItemRenderer(std::move(itemRenderer)) {}

    // ---- Data ---------------------------------------------------------------------------------
    // Keeps the data and fills the list again from its first item; the selection stays.
    void SetDataRefresh(std::vector<TData> data) {
        if (!IsBound()) return;
        m_Data = std::make_shared<const std::vector<TData>>(std::move(data));
        Refresh();
    }
    // The same after selecting the index, or each index, without a callback (dropping the oldest
    // still calls back for it when it is on screen).
    void SetDataRefresh(std::vector<TData> data, int index) {
        if (!IsBound()) return;
        DefaultSelect(index);
        SetDataRefresh(std::move(data));
    }
    void SetDataRefresh(std::vector<TData> data, const std::vector<int>& indices) {
        if (!IsBound()) return;
        for (const int index : indices) DefaultSelect(index);
        SetDataRefresh(std::move(data));
    }

    // ---- Clicks -------------------------------------------------------------------------------
    // Once only; the list, so that calls can be chained.
    LumoLoopScroll& SetOnClickInfo(std::string_view itemClickEventName,
                                   OnClickItemEvent onClickItemEvent) {
        if (SetUpClickInfo(itemClickEventName, static_cast<bool>(onClickItemEvent))) {
            m_OnClickItemEvent = std::move(onClickItemEvent);
        }
        return *this;
    }
    using LumoLoopScrollBase::OnClickItem;
    // A click on an item; one that shows no index is logged.
    void OnClickItem(TItemRenderer* item) { OnClickItemCell(item); }

    // ---- Queries ------------------------------------------------------------------------------
    bool IsSelect(const TItemRenderer* item) const { return LumoLoopScrollBase::IsSelect(item); }
    // -1 when the item shows none.
    int GetItemIndex(const TItemRenderer* item) const {
        return LumoLoopScrollBase::GetItemIndex(item);
    }
    // None for an index that is not present (an inconsistent content is logged with `log`).
    TItemRenderer* GetItemByIndex(int index, bool log = true) const {
        return static_cast<TItemRenderer*>(LumoLoopScrollBase::GetItemByIndex(index, log));
    }
    // The data of the present items.
    std::vector<TData> GetShowData() const {
        std::vector<TData> shown;
        if (!m_Data) return shown;
        for (int index = ItemStart(); index < ItemEnd() && InData(index); ++index) {
            shown.push_back((*m_Data)[static_cast<std::size_t>(index)]);
        }
        return shown;
    }
    // The on-screen items of the selected indices, oldest first.
    std::vector<TItemRenderer*> GetSelectItem() const {
        std::vector<TItemRenderer*> items;
        for (const int index : GetSelectIndex()) {
            if (TItemRenderer* item = GetItemByIndex(index, false)) items.push_back(item);
        }
        return items;
    }
    // The data of the selected indices that lie within the data, oldest first.
    std::vector<TData> GetSelectData() const {
        std::vector<TData> selected;
        for (const int index : SelectedWhere([this](int i) { return InData(i); })) {
            selected.push_back((*m_Data)[static_cast<std::size_t>(index)]);
        }
        return selected;
    }

protected:
    UIBase* CreateItem() override {
        return LumoFactory::Instantiate<TItemRenderer>(*BindVo(), nullptr);
    }
    std::optional<std::size_t> DataCount() const override {
        if (!m_Data) return std::nullopt;
        return m_Data->size();
    }
    void RenderItem(int index, UIBase* item, bool select) override {
        Call(m_ItemRenderer, index, item, select);
    }
    void CallClickItem(int index, UIBase* item, bool select) override {
        Call(m_OnClickItemEvent, index, item, select);
    }

private:
    template <class Callback>
    void Call(const Callback& callback, int index, UIBase* item, bool select) {
        if (!callback) return;
        // The callback may set new data: the element it was given stays alive until it returns.
        const std::shared_ptr<const std::vector<TData>> data = m_Data;
        callback(index, (*data)[static_cast<std::size_t>(index)], static_cast<TItemRenderer*>(item),
                 select);
    }

    ListItemRenderer m_ItemRenderer;
    // None until set.
    std::shared_ptr<const std::vector<TData>> m_Data;
    OnClickItemEvent m_OnClickItemEvent;
};

}  // namespace LumoFramework
