/*
 * Runs a recycled list as the prefab and data source of one scroll control. The control asks
 * GetObject for a cell, ProvideData gives it an index and renders it, and ReturnObject puts it
 * back in the cache. Two maps keyed by the cell's transform tie these calls together: one finds
 * the item, the other the index it shows, which is how a click on an item becomes a data index.
 * The selection lives in a queue for order and a set for lookup, and both must change together.
 * Click setup has to come before the first items are made, because an item is hooked only on
 * creation.
 */
#include "ui/panels/LumoLoopScroll.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "ui/binding/UIBindEventTable.h"
#include "ui/panels/UIBindCDETable.h"

namespace LumoFramework {

namespace {

const char kNoData[] = "当前没有设定数据 m_Data == null";

void LogOutOfRange(int index, std::size_t count) {
    // The second number is the count itself, so index 7 on 5 elements logs "7  0 - 5" although the
    // last valid index is 4.
    engine::Log::Error("索引越界" + std::to_string(index) + "  0 - " + std::to_string(count));
}

// A query of the control, or `none` once it is gone.
template <class R, class None>
R Ask(const engine::LoopScrollRect* owner, R (engine::LoopScrollRect::*query)() const, None none) {
    // The fallback has its own template type because a literal such as nullptr or 0 would
    // otherwise clash with the R deduced from the query; R(none) converts it.
    return owner != nullptr ? (owner->*query)() : R(none);
}

}  // namespace

LumoLoopScrollBase::LumoLoopScrollBase(engine::LoopScrollRect* owner,
                                       std::optional<UIBindVo> bindVo) {
    // Leaving before m_Owner is set keeps the list unbound: Owner() stays null, and the operations
    // test it first.
    if (!bindVo) return;  // the registry has logged it
    m_BindVo = std::move(bindVo);
    if (owner == nullptr) {
        engine::Log::Error("LumoLoopScroll: no scroll list to drive");
        return;
    }
    m_Owner = owner;
    owner->SetPrefabSource(this);
    owner->SetDataSource(this);
    if (engine::RectTransform* cache = owner->u_CacheRect.Get()) {
        cache->sceneObject()->SetActive(false);
    } else {
        EnsureCacheRect();
    }
    // The template's sample cells. At once, so that the content's children are the cells alone.
    if (engine::RectTransform* content = owner->content()) {
        // Collected first, because destroying a child at once changes the child list that GetChild
        // counts through.
        std::vector<engine::SceneObject*> samples;
        for (std::size_t i = 0; i < content->childCount(); ++i) {
            samples.push_back(content->GetChild(i)->sceneObject());
        }
        for (engine::SceneObject* sample : samples) engine::Object::DestroyImmediate(sample);
    }
}

LumoLoopScrollBase::~LumoLoopScrollBase() {
    // The handlers capture `this`, so they must be ended before the list's memory goes.
    for (LumoBind::UIEventHandleP0& handle : m_ClickHandles) handle.Dispose();
    if (engine::LoopScrollRect* owner = Owner()) {
        // Another list may have taken over the same control since; only a source that is still
        // this object is cleared, so the newer one keeps working.
        if (owner->prefabSource() == static_cast<engine::LoopScrollPrefabSource*>(this)) {
            owner->SetPrefabSource(nullptr);
        }
        if (owner->dataSource() == static_cast<engine::LoopScrollDataSource*>(this)) {
            owner->SetDataSource(nullptr);
        }
    }
}

engine::RectTransform* LumoLoopScrollBase::EnsureCacheRect() {
    engine::LoopScrollRect* owner = Owner();
    if (owner == nullptr) return nullptr;
    if (engine::RectTransform* cache = owner->u_CacheRect.Get()) return cache;
    engine::SceneObject* object = engine::SceneObject::CreateUI("Cache");
    if (object == nullptr) return nullptr;
    object->transform()->SetParent(owner->transform(), false);
    object->SetActive(false);
    auto* cache = object->GetComponent<engine::RectTransform>();
    owner->u_CacheRect = cache;
    return cache;
}

// ---- Items ------------------------------------------------------------------------------------

UIBase* LumoLoopScrollBase::TakeItem() {
    // Takes the item returned last. References whose item or rectangle has gone are popped and
    // dropped on the way, so a pool of three whose last entry is dead shrinks to one and hands out
    // the second.
    while (!m_UIBasePool.empty()) {
        UIBase* item = m_UIBasePool.back().Get();
        m_UIBasePool.pop_back();
        if (item != nullptr && item->OwnerRect() != nullptr) return item;
    }
    UIBase* item = CreateItem();
    if (item == nullptr || item->OwnerRect() == nullptr) return nullptr;
    const engine::Ref<engine::Transform> cell(item->OwnerRect());
    m_ItemTransformDic[cell] = item;
    // No index yet: ProvideData writes the real one when the control fills the cell.
    m_ItemTransformIndexDic[cell] = -1;
    // Hooked here and not when an item comes out of the cache, so a reused item does not get a
    // second handler and report one click twice.
    HookClick(*item);
    return item;
}

void LumoLoopScrollBase::HookClick(UIBase& item) {
    if (!m_OnClickInit) return;
    auto* cde = item.OwnerObject()->GetComponent<UIBindCDETable>();
    LumoBind::UIBindEventTable* table = cde != nullptr ? cde->EventTable.Get() : nullptr;
    if (table == nullptr) {
        engine::Log::Error("目标item 没有 event表 请检查");
        return;
    }
    LumoBind::UIEventP0* click = nullptr;
    // FindEvent may throw; the error is turned into a log line, since the list promises its
    // callers that nothing throws. The item is still used, only without clicks.
    try {
        click = table->FindEvent<LumoBind::UIEventP0>(m_ItemClickEventName);
    } catch (const std::exception& error) {
        engine::Log::Error(error.what());
        return;
    }
    if (click == nullptr) {
        const std::string_view className =
            m_BindVo ? m_BindVo->CreatorType.name() : std::string_view{};
        engine::Log::Error("当前监听的事件未找到 请检查 " + std::string(className) +
                           " 中是否有这个事件 " + m_ItemClickEventName);
        return;
    }
    // The handler holds a reference and not a bare pointer, so a click that arrives after the item
    // has gone finds null and does nothing.
    const engine::Ref<UIBase> clicked(&item);
    m_ClickHandles.push_back(click->Add([this, clicked] {
        if (UIBase* target = clicked.Get()) OnClickItemCell(target);
    }));
}

UIBase* LumoLoopScrollBase::ItemOfCell(engine::Transform* cell) const {
    if (cell == nullptr) return nullptr;
    const auto found = m_ItemTransformDic.find(engine::Ref<engine::Transform>(cell));
    // A known cell whose item has gone gives null just like an unknown cell, and both are logged.
    UIBase* item = found != m_ItemTransformDic.end() ? found->second.Get() : nullptr;
    if (item == nullptr) engine::Log::Error(cell->name() + " 没找到这个关联对象 请检查错误");
    return item;
}

// The index is ignored because any item can show any element; ProvideData ties the two together
// later.
engine::SceneObject* LumoLoopScrollBase::GetObject(int) {
    UIBase* item = TakeItem();
    return item != nullptr ? item->OwnerObject() : nullptr;
}

void LumoLoopScrollBase::ReturnObject(engine::Transform* cell) {
    UIBase* item = ItemOfCell(cell);
    if (item == nullptr) return;
    m_UIBasePool.emplace_back(item);
    // Forgetting the index makes GetItemIndex answer -1, so a cached item counts as neither
    // selected nor clickable.
    m_ItemTransformIndexDic[engine::Ref<engine::Transform>(cell)] = -1;
    cell->SetParent(EnsureCacheRect(), false);
}

void LumoLoopScrollBase::ProvideData(engine::Transform* cell, int index) {
    UIBase* item = ItemOfCell(cell);
    if (item == nullptr) return;
    // Recorded before rendering, so that a renderer asking IsSelect or GetItemIndex about its own
    // item already gets the new index.
    m_ItemTransformIndexDic[engine::Ref<engine::Transform>(cell)] = index;
    const bool select = m_OnClickItemHashSet.contains(index);
    const std::optional<std::size_t> count = DataCount();
    if (!count) {
        engine::Log::Error(kNoData);
        return;
    }
    // The control's count may have been set past the data.
    if (!InData(index)) {
        LogOutOfRange(index, *count);
        return;
    }
    RenderItem(index, item, select);
}

bool LumoLoopScrollBase::InData(int index) const {
    const std::optional<std::size_t> count = DataCount();
    // False while no data is set. With 5 elements, 0 to 4 pass, and -1 is stopped before the cast
    // to an unsigned type.
    return count && index >= 0 && static_cast<std::size_t>(index) < *count;
}

// ---- Selection --------------------------------------------------------------------------------

bool LumoLoopScrollBase::SetUpClickInfo(std::string_view itemClickEventName, bool hasCallback) {
    engine::LoopScrollRect* owner = Owner();
    if (owner == nullptr) return false;
    if (m_OnClickInit) {
        engine::Log::Error("OnClick 相关只能初始化一次 且不能修改");
        return false;
    }
    if (itemClickEventName.empty()) {
        engine::Log::Error("必须有事件名称");
        return false;
    }
    if (!hasCallback) {
        engine::Log::Error("必须有点击事件");
        return false;
    }
    // All checks come before the first write, so a refused call leaves the earlier settings and
    // the selection alone.
    m_ItemClickEventName = itemClickEventName;
    // A limit of 0 would make an empty queue count as full.
    m_MaxClickCount = std::max(owner->u_MaxClickCount, 1);
    m_RepetitionCancel = owner->u_RepetitionCancel;
    m_AutoCancelLast = owner->u_AutoCancelLast;
    m_OnClickInit = true;
    // Drops whatever was selected under the built-in rules, without callbacks. A default index
    // given to SetDataRefresh therefore survives only if the click setup was done before it.
    m_OnClickItemQueue.clear();
    m_OnClickItemHashSet.clear();
    return true;
}

// With a limit of 2 and the queue at 3, 7, a click on 9 drops 3 and leaves 7, 9, returning true;
// without m_AutoCancelLast it returns false and changes nothing. A click on 7 instead leaves just
// 3 and returns false when m_RepetitionCancel is set.
bool LumoLoopScrollBase::OnClickItemQueueEnqueue(int index) {
    if (!m_OnClickItemHashSet.contains(index)) {
        if (static_cast<int>(m_OnClickItemQueue.size()) >= m_MaxClickCount) {
            if (!m_AutoCancelLast) return false;
            // This may call back for the oldest index before the new one is stored, so that
            // callback sees a selection holding neither.
            OnClickItemQueuePeek();
        }
        m_OnClickItemHashSet.insert(index);
        m_OnClickItemQueue.push_back(index);
        return true;
    }
    if (!m_RepetitionCancel) return true;
    Deselect(index);
    return false;
}

void LumoLoopScrollBase::Deselect(int index) {
    // Stopping here for an unselected index also protects the queue: std::find would return end(),
    // which must not be passed to erase.
    if (m_OnClickItemHashSet.erase(index) == 0) return;
    m_OnClickItemQueue.erase(
        std::find(m_OnClickItemQueue.begin(), m_OnClickItemQueue.end(), index));
}

void LumoLoopScrollBase::OnClickItemQueuePeek() {
    if (m_OnClickItemQueue.empty()) return;
    // Copied, since pop_front destroys the element. Queue and set are both updated before the
    // callback, which thus sees the index as already deselected.
    const int oldest = m_OnClickItemQueue.front();
    m_OnClickItemQueue.pop_front();
    m_OnClickItemHashSet.erase(oldest);
    CallBackIfShown(oldest, false);
}

void LumoLoopScrollBase::CallBackIfShown(int index, bool select) {
    // GetItemByIndex finds nothing for an index that is not present.
    if (!InData(index)) return;
    // The InData test above matters because the selection outlives a data refresh: with index 8
    // selected and only 5 new elements, 8 stays selected but has no element to pass on.
    if (UIBase* item = GetItemByIndex(index, false)) CallClickItem(index, item, select);
}

void LumoLoopScrollBase::OnClickItemCell(UIBase* item) {
    if (!IsBound()) return;
    const int index = GetItemIndex(item);
    if (index < 0) {
        engine::Log::Error("无法选中一个不在显示中的对象");
        return;
    }
    // The cell may carry an index past the data, because ProvideData records it before checking
    // the range.
    if (!InData(index)) {
        engine::Log::Error(kNoData);
        return;
    }
    const bool select = OnClickItemQueueEnqueue(index);
    CallClickItem(index, item, select);
}

void LumoLoopScrollBase::OnClickItem(int index) {
    if (!IsBound()) return;
    if (!InData(index)) {
        // With no data set the count reads as 0, so every index ends up here.
        LogOutOfRange(index, DataCount().value_or(0));
        return;
    }
    const bool select = OnClickItemQueueEnqueue(index);
    CallBackIfShown(index, select);
}

void LumoLoopScrollBase::ClearSelect(bool reset) {
    if (!IsBound()) return;
    if (reset) {
        // The callbacks may select again; what they select is cleared with the rest.
        const std::deque<int> selected = std::move(m_OnClickItemQueue);
        // A moved-from deque has unspecified contents, so it is cleared explicitly. Queue and set
        // are empty before the first callback runs.
        m_OnClickItemQueue.clear();
        m_OnClickItemHashSet.clear();
        for (const int index : selected) CallBackIfShown(index, false);
    }
    m_OnClickItemQueue.clear();
    m_OnClickItemHashSet.clear();
}

void LumoLoopScrollBase::ChangeMaxClickCount(int count, bool reset) {
    if (!IsBound()) return;
    // The selection is emptied whatever `reset` says, which matters when the limit shrinks: a
    // click on a full queue drops only one index, not as many as needed.
    ClearSelect(reset);
    m_MaxClickCount = std::max(count, 1);
}

void LumoLoopScrollBase::RemoveSelectIndexRefresh(int index) {
    if (!IsBound()) return;
    // Deselected first, so that the cells provided again read the new state from the set.
    Deselect(index);
    RefreshCells();
}

bool LumoLoopScrollBase::IsSelect(const UIBase* item) const {
    const int index = GetItemIndex(item);
    return index >= 0 && m_OnClickItemHashSet.contains(index);
}

int LumoLoopScrollBase::GetItemIndex(const UIBase* item) const {
    if (item == nullptr || item->OwnerRect() == nullptr) return -1;
    const auto found =
        m_ItemTransformIndexDic.find(engine::Ref<engine::Transform>(item->OwnerRect()));
    return found != m_ItemTransformIndexDic.end() ? found->second : -1;
}

UIBase* LumoLoopScrollBase::GetItemByIndex(int index, bool log) const {
    if (index < ItemStart() || index >= ItemEnd()) return nullptr;
    engine::RectTransform* content = Content();
    if (content == nullptr) return nullptr;
    // Children of the content stand in index order from ItemStart(): with items 10 to 15 present,
    // index 12 is child 2. This holds only while the content has no children other than cells. The
    // range test above keeps the result from being negative.
    const int child = index - ItemStart();
    const std::size_t children = content->childCount();
    if (static_cast<std::size_t>(child) >= children) {
        if (log) {
            engine::Log::Error("索引错误 请检查 index:" + std::to_string(index) +
                               " Start:" + std::to_string(ItemStart()) + " childIndex:" +
                               std::to_string(child) + " childCount:" + std::to_string(children));
        }
        return nullptr;
    }
    const auto found = m_ItemTransformDic.find(
        engine::Ref<engine::Transform>(content->GetChild(static_cast<std::size_t>(child))));
    return found != m_ItemTransformDic.end() ? found->second.Get() : nullptr;
}

// ---- The control ------------------------------------------------------------------------------

void LumoLoopScrollBase::Refresh() {
    engine::LoopScrollRect* owner = Owner();
    if (owner == nullptr) return;
    // The count is set before the refill, so the cells are requested for the new data; without
    // data it is 0.
    owner->SetTotalCount(static_cast<int>(DataCount().value_or(0)));
    owner->RefillCells(0, false, 0.0f);
}

int LumoLoopScrollBase::TotalCount() const {
    return Ask(Owner(), &engine::LoopScrollRect::totalCount, 0);
}
engine::RectTransform* LumoLoopScrollBase::Content() const {
    return Ask(Owner(), &engine::LoopScrollRect::content, nullptr);
}
engine::RectTransform* LumoLoopScrollBase::CacheRect() const {
    return Owner() != nullptr ? Owner()->u_CacheRect.Get() : nullptr;
}
int LumoLoopScrollBase::StartLine() const {
    return Ask(Owner(), &engine::LoopScrollRect::StartLine, 0);
}
int LumoLoopScrollBase::CurrentLines() const {
    return Ask(Owner(), &engine::LoopScrollRect::CurrentLines, 0);
}
int LumoLoopScrollBase::TotalLines() const {
    return Ask(Owner(), &engine::LoopScrollRect::TotalLines, 0);
}
int LumoLoopScrollBase::EndLine() const {
    return std::min(StartLine() + CurrentLines(), TotalLines());
}
int LumoLoopScrollBase::ContentConstraintCount() const {
    return Ask(Owner(), &engine::LoopScrollRect::contentConstraintCount, 0);
}
float LumoLoopScrollBase::ContentSpacing() const {
    return Ask(Owner(), &engine::LoopScrollRect::contentSpacing, 0.0f);
}
int LumoLoopScrollBase::ItemStart() const {
    return Ask(Owner(), &engine::LoopScrollRect::itemStart, 0);
}
int LumoLoopScrollBase::ItemEnd() const {
    return Ask(Owner(), &engine::LoopScrollRect::itemEnd, 0);
}

void LumoLoopScrollBase::RefillCells(int startItem, bool fillViewRect, float contentOffset) {
    if (engine::LoopScrollRect* owner = Owner()) {
        owner->RefillCells(startItem, fillViewRect, contentOffset);
    }
}
void LumoLoopScrollBase::RefillCellsFromEnd(int endItem, bool alignStart) {
    if (engine::LoopScrollRect* owner = Owner()) owner->RefillCellsFromEnd(endItem, alignStart);
}
void LumoLoopScrollBase::RefreshCells() {
    if (engine::LoopScrollRect* owner = Owner()) owner->RefreshCells();
}
void LumoLoopScrollBase::ClearCells() {
    if (engine::LoopScrollRect* owner = Owner()) owner->ClearCells();
}
int LumoLoopScrollBase::GetFirstItem(float& offset) const {
    // Set first, so the caller reads a defined offset even when the control is gone and -1 is
    // returned.
    offset = 0.0f;
    return Owner() != nullptr ? Owner()->GetFirstItem(offset) : -1;
}
int LumoLoopScrollBase::GetLastItem(float& offset) const {
    offset = 0.0f;
    return Owner() != nullptr ? Owner()->GetLastItem(offset) : -1;
}
void LumoLoopScrollBase::StopMovement() {
    if (engine::LoopScrollRect* owner = Owner()) owner->StopMovement();
}
void LumoLoopScrollBase::ScrollToCell(int index, float speed) {
    engine::LoopScrollRect* owner = Owner();
    // An empty list must leave here, because std::clamp needs its lower bound not above its upper
    // one, and 0 items would give 0 and -1. With 20 items, index 25 scrolls to 19.
    if (owner == nullptr || owner->totalCount() <= 0) return;
    owner->ScrollToCell(std::clamp(index, 0, owner->totalCount() - 1), speed);
}
void LumoLoopScrollBase::ScrollToCellWithinTime(int index, float time) {
    engine::LoopScrollRect* owner = Owner();
    if (owner == nullptr || owner->totalCount() <= 0) return;
    owner->ScrollToCellWithinTime(std::clamp(index, 0, owner->totalCount() - 1), time);
}

}  // namespace LumoFramework
