// The panels of PanelMgr: the records, opening, stacking, the walks of the Panel layer, closing,
// caching, going home, the top panel and the lookups.

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "foundation/AsyncLockMgr.h"
#include "ui/panels/BasePanel.h"
#include "ui/panels/BaseView.h"
#include "ui/panels/ILumoBack.h"
#include "ui/panels/LumoFactory.h"
#include "ui/panels/LumoRectFactory.h"
#include "ui/panels/PanelInfo.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/detail/ExceptionText.h"
#include "ui/panels/detail/ViewHosting.h"
#include "ui/panels/detail/WindowOpen.h"

namespace LumoFramework {

namespace {

// Keeps one record per panel name and carries panels through creation, stacking, hiding and
// closing. An open finds or makes the record, creates or reuses the panel and stacks it under a
// lock on its name, then runs the panel's own open; a close takes the same lock and ends by
// destroying or caching the panel. The per-layer lists of records are the shared state: back to
// front, sorted by priority. Opening in the Panel layer hides or closes the others according to
// their stack option, and closing brings back what stands behind. Awaits may let a panel vanish,
// so pointers are read again or held by Ref.
constexpr int kLayerCount = static_cast<int>(EPanelLayer::Count);

// Logs only. The walks that call it then treat an unknown option like Visible, so a new enum value
// still shows or hides its panel.
void LogUnknownStackOption(EPanelStackOption option) {
    engine::Log::Error("新增类型未实现 " + std::to_string(static_cast<std::int32_t>(option)));
}

// A value without a name falls back to its number, so an unnamed layer 42 still reads as "42" in
// the log instead of as nothing.
std::string LayerText(EPanelLayer layer) {
    const std::string_view name = EnumToName(layer);
    return name.empty() ? std::to_string(static_cast<std::int32_t>(layer)) : std::string(name);
}

}  // namespace

// ---- The record -------------------------------------------------------------------------------

bool PanelInfo::ActiveSelf() const {
    const BasePanel* panel = UIBasePanel();
    return panel != nullptr && panel->ActiveSelf();
}

// Null detaches the panel and counts as success. An object that is not a BasePanel is refused and
// leaves the earlier pointer as it was, so the caller still has to dispose of that object.
bool PanelInfo::Reset(UIBase* uiBase) {
    if (uiBase == nullptr) {
        m_UIBasePanel = nullptr;
        return true;
    }
    auto* panel = dynamic_cast<BasePanel*>(uiBase);
    if (panel == nullptr) {
        engine::Log::Error("当前UI 不是Panel 请检查 " + m_PkgName + " " + m_ResName);
        return false;
    }
    m_UIBasePanel = panel;
    return true;
}

// Only looks, never adds. Code that must not register a name as a side effect uses this one rather
// than GetPanelInfo.
PanelInfo* PanelMgr::FindPanelInfo(std::string_view panelName) const {
    const auto found = m_PanelCfgMap.find(std::string(panelName));
    return found != m_PanelCfgMap.end() ? found->second.get() : nullptr;
}

// The binding is tested before operator[] so that an unknown name leaves no empty slot in the map.
// An existing record is returned unchanged. The unique_ptr keeps the record's address stable when
// the map grows, which the layer lists need because they store raw pointers.
PanelInfo* PanelMgr::FindOrAddPanelInfo(const std::optional<UIBindVo>& vo, std::string name) {
    if (!vo) return nullptr;
    std::unique_ptr<PanelInfo>& slot = m_PanelCfgMap[name];
    if (slot == nullptr) slot = std::make_unique<PanelInfo>(vo->PkgName, vo->ResName, name);
    return slot.get();
}

// Makes the record on first use if the name has a binding, and returns null otherwise. The opens
// call it first because OpenPanelStartAsync only looks the record up.
PanelInfo* PanelMgr::GetPanelInfo(std::string_view panelName) {
    return FindOrAddPanelInfo(UIBindHelper::GetBindVoByPanelName(panelName),
                              std::string(panelName));
}

// Clears just the panel pointer. A stack entry for the record stays where it is, which is why the
// walks and GetTopPanel skip records without a panel.
void PanelMgr::RemoveUIReset(std::string_view panelName) {
    if (PanelInfo* info = FindPanelInfo(panelName)) info->Reset(nullptr);
}

// ---- Opening ----------------------------------------------------------------------------------

engine::Task<BasePanel*> PanelMgr::OpenPanelAsync(std::string panelName, engine::Value param) {
    if (GetPanelInfo(panelName) == nullptr) co_return nullptr;
    // The lambda moves param out when it runs, so it is good for a single call. OpenPanelWith
    // calls it once at most.
    PanelOpen open = [param = std::move(param)](BasePanel* panel) mutable {
        return detail::OpenWithHolder(panel, std::move(param));
    };
    engine::Task<BasePanel*> opening = OpenPanelWith(std::move(panelName), std::move(open));
    co_return co_await std::move(opening);
}

engine::Task<BasePanel*> PanelMgr::OpenPanelAsync(std::string panelName, engine::Value param1,
                                                  engine::Value param2) {
    return OpenPackedPanel(std::move(panelName), std::make_unique<detail::PackedOpenList>(
                                                     std::initializer_list<engine::Value>{
                                                         std::move(param1), std::move(param2)},
                                                     std::span<const engine::Value>()));
}

engine::Task<BasePanel*> PanelMgr::OpenPanelAsync(std::string panelName, engine::Value param1,
                                                  engine::Value param2, engine::Value param3) {
    return OpenPackedPanel(std::move(panelName),
                           std::make_unique<detail::PackedOpenList>(
                               std::initializer_list<engine::Value>{
                                   std::move(param1), std::move(param2), std::move(param3)},
                               std::span<const engine::Value>()));
}

engine::Task<BasePanel*> PanelMgr::OpenPanelAsync(std::string panelName, engine::Value param1,
                                                  engine::Value param2, engine::Value param3,
                                                  engine::Value param4) {
    // Goes through the overload with extra values, passing an empty vector, so that four
    // parameters are packed in one place.
    return OpenPanelAsync(std::move(panelName), std::move(param1), std::move(param2),
                          std::move(param3), std::move(param4), std::vector<engine::Value>());
}

engine::Task<BasePanel*> PanelMgr::OpenPanelAsync(std::string panelName, engine::Value param1,
                                                  engine::Value param2, engine::Value param3,
                                                  engine::Value param4,
                                                  std::vector<engine::Value> paramMore) {
    // The span only views paramMore, which dies when this function returns the task. The list
    // therefore has to be built here, and cannot rely on the span once its constructor is done.
    return OpenPackedPanel(std::move(panelName), std::make_unique<detail::PackedOpenList>(
                                                     std::initializer_list<engine::Value>{
                                                         std::move(param1), std::move(param2),
                                                         std::move(param3), std::move(param4)},
                                                     std::span<const engine::Value>(paramMore)));
}

// Starts the open and drops the task, so the caller learns neither the panel nor whether the open
// worked. The other OpenPanel overloads do the same for their parameter counts.
void PanelMgr::OpenPanel(std::string panelName, engine::Value param) {
    OpenPanelAsync(std::move(panelName), std::move(param)).Forget();
}

void PanelMgr::OpenPanel(std::string panelName, engine::Value param1, engine::Value param2) {
    OpenPanelAsync(std::move(panelName), std::move(param1), std::move(param2)).Forget();
}

void PanelMgr::OpenPanel(std::string panelName, engine::Value param1, engine::Value param2,
                         engine::Value param3) {
    OpenPanelAsync(std::move(panelName), std::move(param1), std::move(param2), std::move(param3))
        .Forget();
}

void PanelMgr::OpenPanel(std::string panelName, engine::Value param1, engine::Value param2,
                         engine::Value param3, engine::Value param4) {
    OpenPanelAsync(std::move(panelName), std::move(param1), std::move(param2), std::move(param3),
                   std::move(param4))
        .Forget();
}

void PanelMgr::OpenPanel(std::string panelName, engine::Value param1, engine::Value param2,
                         engine::Value param3, engine::Value param4,
                         std::vector<engine::Value> paramMore) {
    OpenPanelAsync(std::move(panelName), std::move(param1), std::move(param2), std::move(param3),
                   std::move(param4), std::move(paramMore))
        .Forget();
}

// Counterpart of the single-value open for packed parameters: the values reach the panel as one
// list inside a Value, and the raw list pointer goes along so that the items can be given back.
engine::Task<BasePanel*> PanelMgr::OpenPackedPanel(std::string panelName,
                                                   std::unique_ptr<detail::PackedOpenList> list) {
    if (GetPanelInfo(panelName) == nullptr) co_return nullptr;
    // `list` lives in this frame until the open has ended; its items are lent to the holder
    // meanwhile and come back before the list goes back to its pool.
    ObjectList* objects = list->List();
    PanelOpen open = [objects](BasePanel* panel) {
        return detail::OpenWithHolder(panel, engine::Value(std::move(*objects)), objects);
    };
    engine::Task<BasePanel*> opening = OpenPanelWith(std::move(panelName), std::move(open));
    co_return co_await std::move(opening);
}

// Runs the phases of every open in order: create and stack, deal with the others if the panel
// opens first, run the panel's own open, then deal with the others or undo. The name lock covers
// just the first phase, so a close may slip in later.
engine::Task<BasePanel*> PanelMgr::OpenPanelWith(std::string panelName, PanelOpen open) {
    // The frame owns a share of the manager, since the coroutine can outlive its caller and uses
    // members after awaiting. The same line serves that purpose in the other coroutines here.
    const std::shared_ptr<PanelMgr> keep = weak_from_this().lock();
    engine::Task<PanelInfo*> starting = OpenPanelStartAsync(std::move(panelName));
    PanelInfo* info = co_await std::move(starting);
    if (info == nullptr) co_return nullptr;
    engine::Task<void> before = OpenPanelBefore(info);
    co_await std::move(before);
    BasePanel* panel = info->UIBasePanel();
    if (panel == nullptr) co_return nullptr;  // gone meanwhile
    bool success = false;
    // A handler cannot co_await, so the exception is stored and dealt with after the try block. An
    // open that throws leaves success false and is then handled like one that returned false.
    std::exception_ptr failure;
    try {
        engine::Task<bool> opening = open(panel);
        success = co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        engine::Log::Error("panel=" + info->ResName() +
                           ", err=" + detail::FullExceptionText(failure));
    }
    engine::Task<void> after = OpenPanelAfter(info, success);
    co_await std::move(after);
    // Read again from the record rather than from the local, because the steps before may have
    // released the panel. In that case the result is null.
    co_return info->UIBasePanel();
}

engine::Task<PanelInfo*> PanelMgr::OpenPanelStartAsync(std::string panelName) {
    if (panelName.empty()) {
        engine::Log::Error("<color=red> 无法打开 这是一个空名称 </color>");
        co_return nullptr;
    }
    const std::shared_ptr<PanelMgr> keep = weak_from_this().lock();
    engine::Task<AsyncLockHandle> locking = detail::LockName(panelName);
    // Held until this coroutine ends. With two opens of the same name at once, the first creates
    // the panel while the second waits, then finds it in the record and reuses it instead of
    // making another.
    const AsyncLockHandle lock = co_await std::move(locking);
    PanelInfo* info = FindPanelInfo(panelName);
    if (info == nullptr) {
        engine::Log::Error(
            "请检查 " + panelName +
            " 没有获取到PanelInfo  1. 必须继承IPanel 的才可行  2. 检查是否没有注册上");
        co_return nullptr;
    }
    // Remembers whether this call makes the panel. If stacking fails, just a new panel is
    // destroyed; one that came from the cache stays there with its record intact.
    const bool create = info->UIBasePanel() == nullptr;
    if (create) {
        engine::Task<UIBase*> creating =
            LumoFactory::CreatePanelAsync(info->PkgName(), info->ResName());
        UIBase* ui = co_await std::move(creating);
        if (ui == nullptr) {
            engine::Log::Error("面板[" + panelName + "]没有创建成功，packName=" + info->PkgName() +
                               ", resName=" + info->ResName());
            co_return nullptr;
        }
        // Made inactive before it is parented into a layer, so that it does not appear before its
        // own open has run.
        ui->SetActive(false);
        if (!info->Reset(ui)) {
            // Not a panel: it is not kept, so that nothing stands unowned in the scene.
            engine::Object::Destroy(ui->OwnerObject());
            co_return nullptr;
        }
    }
    if (!AddUI(info)) {
        // Nowhere to stack it: a panel made for this open goes again.
        if (BasePanel* panel = info->UIBasePanel(); create && panel != nullptr) {
            engine::Object::Destroy(panel->OwnerObject());
            info->Reset(nullptr);
        }
        co_return nullptr;
    }
    co_return info;
}

// WindowFirstOpen decides which side of the panel's open the walk over the others takes: false
// means here, before it, and true means in OpenPanelAfter, once the open has succeeded.
engine::Task<void> PanelMgr::OpenPanelBefore(PanelInfo* info) {
    const BasePanel* panel = info->UIBasePanel();
    if (panel != nullptr && !panel->WindowFirstOpen()) co_await AddUICloseElse(info);
}

engine::Task<void> PanelMgr::OpenPanelAfter(PanelInfo* info, bool success) {
    BasePanel* panel = info->UIBasePanel();
    if (panel == nullptr) co_return;
    // A failed open hides the panel at once and then closes it the normal way, so that it leaves
    // the stack through the same path as any other panel.
    if (!success) {
        panel->SetActive(false);
        panel->Close(true, false);
        co_return;
    }
    if (panel->WindowFirstOpen()) co_await AddUICloseElse(info);
}

// ---- Stacking ---------------------------------------------------------------------------------

bool PanelMgr::IsStacked(const PanelInfo* info) const {
    for (const auto& [layer, entry] : m_AllPanelLayer) {
        if (std::find(entry.panels.begin(), entry.panels.end(), info) != entry.panels.end()) {
            return true;
        }
    }
    return false;
}

// Harmless if the record is in no list. Clearing it from every list keeps a record from standing
// in two places after its layer changed.
void PanelMgr::RemoveLayerPanelInfo(PanelInfo* info) {
    for (auto& [layer, entry] : m_AllPanelLayer) std::erase(entry.panels, info);
}

// Files the record in its layer and places the panel's rect to match. Returns false, with nothing
// changed, if the record has no panel or if neither its layer nor Bottom has a living rect.
bool PanelMgr::AddUI(PanelInfo* info) {
    BasePanel* panel = info->UIBasePanel();
    if (panel == nullptr) return false;
    const EPanelLayer layer = panel->Layer();
    const std::int32_t priority = panel->Priority();
    auto found = m_AllPanelLayer.find(layer);
    if (found == m_AllPanelLayer.end() || found->second.rect.Get() == nullptr) {
        engine::Log::Error("没有找到这个UILayer " + LayerText(layer) +
                           "  强制修改为使用最低层 请检查");
        found = m_AllPanelLayer.find(EPanelLayer::Bottom);
        if (found == m_AllPanelLayer.end() || found->second.rect.Get() == nullptr) {
            engine::Log::Error("没有这个层级 请检查 " + LayerText(EPanelLayer::Bottom));
            return false;
        }
    }
    engine::RectTransform* layerRect = found->second.rect.Get();
    PanelInfoList& list = found->second.panels;
    engine::RectTransform* rect = panel->OwnerRect();
    // A panel that is stacked already is taken out first, so the position is worked out without it
    // and it cannot appear twice. `list` refers to the live entry, so it has shrunk before the
    // scan below starts.
    if (IsStacked(info)) {
        RemoveLayerPanelInfo(info);
        if (rect != nullptr) rect->SetParent(m_UILayerRoot.Get(), false);
    }
    std::size_t index = 0;
    // Scans from the front for the first entry whose priority is not higher and inserts just after
    // it, so a newcomer lands in front of its equals. With priorities 0, 0, 5 and a new 0, the
    // scan passes 5, stops at i = 2 and gives 0, 0, new, 5. If all are higher, index stays 0. A
    // record without a panel counts as priority 0.
    for (std::size_t i = list.size(); i > 0; --i) {
        const BasePanel* other = list[i - 1]->UIBasePanel();
        const std::int32_t otherPriority = other != nullptr ? other->Priority() : 0;
        if (otherPriority <= priority) {
            index = i;
            break;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), info);
    if (rect != nullptr) {
        rect->SetParent(layerRect, false);
        // The list index doubles as the sibling index, so drawing order depends on the layer's
        // children following the list. size() already includes the new entry, hence the minus one.
        if (index == list.size() - 1) {
            rect->SetAsLastSibling();
        } else {
            rect->SetSiblingIndex(index);
        }
        LumoRectFactory::ResetToFullScreen(rect);
        LumoRectFactory::ResetLocalPosAndRot(rect);
    }
    // RemoveUI may have started a countdown when the panel was cached. Without this stop, a
    // reopened panel could be destroyed while in use.
    panel->StopCountDownDestroyPanel();
    return true;
}

// Last step of a close. A panel without a cache flag is destroyed and its record cleared, so the
// next open creates a new one. A cached panel is parked inactive under the cache node and keeps
// its record, so the next open reuses it.
void PanelMgr::RemoveUI(PanelInfo* info) {
    BasePanel* panel = info->UIBasePanel();
    if (panel == nullptr) {
        engine::Log::Error("无法移除一个null panelInfo 数据 " + info->ResName());
        return;
    }
    RemoveLayerPanelInfo(info);
    if (!panel->PanelForeverCache() && !panel->PanelTimeCache()) {
        engine::Object::Destroy(panel->OwnerObject());
        info->Reset(nullptr);
        return;
    }
    if (engine::RectTransform* rect = panel->OwnerRect()) rect->SetParent(UICache(), false);
    panel->SetActive(false);
    // The forever flag wins if both are set: such a panel is parked without a countdown.
    if (panel->PanelTimeCache() && !panel->PanelForeverCache()) {
        panel->CacheTimeCountDownDestroyPanel();
    }
}

PanelMgr::PanelInfoList PanelMgr::PanelLayerSnapshot() const {
    const auto found = m_AllPanelLayer.find(EPanelLayer::Panel);
    return found != m_AllPanelLayer.end() ? found->second.panels : PanelInfoList();
}

// ---- The walks of the Panel layer --------------------------------------------------------------
// Each walks a copy of the stack from its front-most entry: the awaits in between may change the
// stack. Records are never freed, but their panels may be gone: such entries are passed over.

PanelMgr::PanelInfoList PanelMgr::OthersToWalk(const PanelInfo* info) const {
    const BasePanel* panel = info->UIBasePanel();
    if (panel == nullptr || panel->Layer() != EPanelLayer::Panel || panel->PanelIgnoreBack()) {
        return {};
    }
    PanelInfoList others = PanelLayerSnapshot();
    std::erase(others, info);
    std::reverse(others.begin(), others.end());
    return others;
}

// Makes room for a panel being opened. Unlike RemoveUIAddElse it does not stop early: each living
// panel in the copy is told through DoBackClose and then handled by its own stack option.
engine::Task<void> PanelMgr::AddUICloseElse(PanelInfo* info) {
    const PanelInfoList others = OthersToWalk(info);
    if (others.empty()) co_return;
    const std::shared_ptr<PanelMgr> keep = weak_from_this().lock();
    // The panel cannot be null here: OthersToWalk returned entries, so it was alive, and nothing
    // has been awaited since.
    const bool skip = info->UIBasePanel()->WindowSkipOtherCloseTween();
    for (PanelInfo* entry : others) {
        BasePanel* other = entry->UIBasePanel();
        if (other == nullptr) continue;
        if (auto* back = dynamic_cast<ILumoBack*>(other)) back->DoBackClose(info);
        const EPanelStackOption option = other->StackOption();
        switch (option) {
            case EPanelStackOption::None: break;
            case EPanelStackOption::Visible: other->SetActive(false); break;
            case EPanelStackOption::VisibleTween: {
                if (!skip) {
                    // The panel may be destroyed while its tween runs. The Ref then reads null,
                    // where the raw pointer would dangle.
                    const engine::Ref<BasePanel> kept(other);
                    engine::Task<void> tween = other->InternalOnWindowCloseTween(true);
                    co_await std::move(tween);
                    other = kept.Get();
                }
                if (other != nullptr) other->SetActive(false);
                break;
            }
            case EPanelStackOption::Omit:
                // Omit asks the panel to close instead of hiding it. With skip set, the walk moves
                // on without waiting; otherwise the next panel has its turn after this close has
                // ended.
                if (skip) {
                    other->Close(true, true);
                } else {
                    engine::Task<void> closing = other->CloseAsync(true, true);
                    co_await std::move(closing);
                }
                break;
            default:
                LogUnknownStackOption(option);
                other->SetActive(false);
                break;
        }
    }
}

// Brings back what stands behind a closing panel, and must run while that panel is still in its
// record, since OthersToWalk reads its layer from there. The first living entry that is not Omit
// ends the walk. With Main (Visible) behind Bag (Omit), Bag is told through DoBackAdd and passed
// over, then Main is shown and the walk stops.
engine::Task<void> PanelMgr::RemoveUIAddElse(PanelInfo* info) {
    const PanelInfoList others = OthersToWalk(info);
    if (others.empty()) co_return;
    const std::shared_ptr<PanelMgr> keep = weak_from_this().lock();
    const bool skip = info->UIBasePanel()->WindowSkipOtherOpenTween();
    for (PanelInfo* entry : others) {
        BasePanel* other = entry->UIBasePanel();
        if (other == nullptr) continue;
        if (auto* back = dynamic_cast<ILumoBack*>(other)) back->DoBackAdd(info);
        const EPanelStackOption option = other->StackOption();
        switch (option) {
            // A None panel was not hidden by AddUICloseElse, so there is nothing to show, but it
            // still ends the walk and what lies behind it stays as it is.
            case EPanelStackOption::None: co_return;
            case EPanelStackOption::Visible: other->SetActive(true); co_return;
            case EPanelStackOption::VisibleTween:
                other->SetActive(true);
                if (!skip) co_await other->InternalOnWindowOpenTween(true);
                co_return;
            case EPanelStackOption::Omit: continue;
            default:
                LogUnknownStackOption(option);
                other->SetActive(true);
                co_return;
        }
    }
}

// Closes the rest of the Panel layer from front to back and shows home when its turn comes. It
// does nothing if home has no panel or belongs to another layer.
engine::Task<void> PanelMgr::RemoveUIToHome(PanelInfo* home, bool tween) {
    BasePanel* homePanel = home->UIBasePanel();
    if (homePanel == nullptr || homePanel->Layer() != EPanelLayer::Panel) co_return;
    const std::shared_ptr<PanelMgr> keep = weak_from_this().lock();
    // A cached home panel stands in no stack: the walk would close everything and show nothing.
    if (!IsStacked(home) && !AddUI(home)) co_return;
    // Both flags are read before the first await of the walk, because the home panel may be gone
    // by the time they are needed.
    const bool skipClose = homePanel->WindowSkipOtherCloseTween();
    const bool skipOpen = homePanel->WindowSkipHomeOpenTween();
    const PanelInfoList stack = PanelLayerSnapshot();
    for (std::size_t i = stack.size(); i > 0; --i) {
        PanelInfo* entry = stack[i - 1];
        BasePanel* panel = entry->UIBasePanel();
        if (panel == nullptr) continue;
        if (entry == home) {
            const EPanelStackOption option = panel->StackOption();
            switch (option) {
                case EPanelStackOption::None:
                case EPanelStackOption::Visible:
                case EPanelStackOption::Omit: panel->SetActive(true); break;
                case EPanelStackOption::VisibleTween:
                    panel->SetActive(true);
                    if (tween && !skipOpen) co_await panel->InternalOnWindowOpenTween(true);
                    break;
                default:
                    LogUnknownStackOption(option);
                    panel->SetActive(true);
                    break;
            }
            // Home does not end the walk: panels behind it are closed as well.
            continue;
        }
        if (auto* back = dynamic_cast<ILumoBack*>(panel)) back->DoBackHome(home);
        // The last argument is ignoreElse. It keeps each close from showing the panel behind it,
        // which would be closed a moment later. With skipClose the closes are started without
        // tween and not awaited; otherwise they run one after another.
        if (skipClose) {
            ClosePanel(entry->Name(), false, true);
        } else {
            engine::Task<void> closing = ClosePanelAsync(entry->Name(), tween, true);
            co_await std::move(closing);
        }
    }
}

// ---- Closing ----------------------------------------------------------------------------------

engine::Task<void> PanelMgr::ClosePanelAsync(std::string panelName, bool tween, bool ignoreElse) {
    if (panelName.empty()) co_return;
    const std::shared_ptr<PanelMgr> keep = weak_from_this().lock();
    engine::Task<AsyncLockHandle> locking = detail::LockName(panelName);
    const AsyncLockHandle lock = co_await std::move(locking);
    PanelInfo* info = FindPanelInfo(panelName);
    if (info == nullptr) co_return;
    engine::Task<void> closing = CloseUnderLock(info, tween, ignoreElse);
    co_await std::move(closing);
}

void PanelMgr::ClosePanel(std::string panelName, bool tween, bool ignoreElse) {
    ClosePanelAsync(std::move(panelName), tween, ignoreElse).Forget();
}

// The caller must hold the name lock and keep the manager alive, as ClosePanelAsync does.
// WindowLastClose picks the order: false plays the panel's own close first and then brings back
// the others; true brings back the others first. RemoveUI comes last in both cases.
engine::Task<void> PanelMgr::CloseUnderLock(PanelInfo* info, bool tween, bool ignoreElse) {
    BasePanel* panel = info->UIBasePanel();
    // No panel, or one in no stack: closed already (a cached panel is not closed twice).
    if (panel == nullptr || !IsStacked(info)) co_return;
    if (panel->PanelDisClose()) {
        // A panel with PanelDisClose set closes only if it implements ILumoBanClose and DoBanClose
        // returns true. Here true lets the close through; false or a missing interface stops it
        // with an error.
        auto* ban = dynamic_cast<ILumoBanClose*>(panel);
        if (ban == nullptr || !ban->DoBanClose()) {
            engine::Log::Error(info->Name() + " 这个界面禁止被关闭 请检查");
            co_return;
        }
    }
    const engine::Ref<BasePanel> kept(panel);
    const bool lastClose = panel->WindowLastClose();
    if (!lastClose) {
        engine::Task<void> closeTween = panel->InternalOnWindowCloseTween(tween);
        co_await std::move(closeTween);
        // The panel was destroyed during the tween, so there is no object left for RemoveUI to
        // handle and only the stack entry has to go. The same check follows the other awaits
        // below.
        if (kept.Get() == nullptr) {
            RemoveLayerPanelInfo(info);
            co_return;
        }
        panel->OnWindowClose();
    }
    if (!ignoreElse) {
        engine::Task<void> reshow = RemoveUIAddElse(info);
        co_await std::move(reshow);
        if (kept.Get() == nullptr) {
            RemoveLayerPanelInfo(info);
            co_return;
        }
    }
    if (lastClose) {
        engine::Task<void> closeTween = panel->InternalOnWindowCloseTween(tween);
        co_await std::move(closeTween);
        if (kept.Get() == nullptr) {
            RemoveLayerPanelInfo(info);
            co_return;
        }
        panel->OnWindowClose();
    }
    RemoveUI(info);
}

// ---- Home and the top panel -------------------------------------------------------------------

engine::Task<void> PanelMgr::HomePanel(std::string homeName, bool tween) {
    PanelInfo* home = FindPanelInfo(homeName);
    if (home == nullptr || home->UIBasePanel() == nullptr) co_return;
    const std::shared_ptr<PanelMgr> keep = weak_from_this().lock();
    engine::Task<void> walking = RemoveUIToHome(home, tween);
    co_await std::move(walking);
}

// Finds the front-most panel that may be closed. Panels with PanelDisClose set, or sharing any bit
// with ignoreOption, are passed over. With Any, layers are tried in ascending number and the first
// match wins, so a lower-numbered layer comes before a higher one.
PanelInfo* PanelMgr::GetTopPanel(EPanelLayer layer, EPanelOption ignoreOption) {
    for (int number = 0; number < kLayerCount; ++number) {
        const auto current = static_cast<EPanelLayer>(number);
        if (layer != EPanelLayer::Any && layer != current) continue;
        const auto found = m_AllPanelLayer.find(current);
        if (found == m_AllPanelLayer.end()) continue;
        const PanelInfoList& list = found->second.panels;
        for (std::size_t i = list.size(); i > 0; --i) {
            const BasePanel* panel = list[i - 1]->UIBasePanel();
            if (panel == nullptr || panel->PanelDisClose()) continue;
            if ((panel->PanelOption() & ignoreOption) != EPanelOption::None) continue;
            // A panel that AddUI put into Bottom as a fallback still reports its own layer, so a
            // search for Bottom skips it. A search with Any accepts it.
            if (layer != EPanelLayer::Any && panel->Layer() != layer) continue;
            return list[i - 1];
        }
    }
    return nullptr;
}

// False means no panel qualified. True means one was found and its close has run to an end, even
// if the close found it gone after waiting for the lock.
engine::Task<bool> PanelMgr::CloseLayerTopPanelAsync(EPanelLayer layer, EPanelOption ignoreOption) {
    const PanelInfo* top = GetTopPanel(layer, ignoreOption);
    if (top == nullptr) co_return false;
    const std::shared_ptr<PanelMgr> keep = weak_from_this().lock();
    engine::Task<void> closing = ClosePanelAsync(top->Name(), true, false);
    co_await std::move(closing);
    co_return true;
}

void PanelMgr::CloseLayerTopPanel(EPanelLayer layer, EPanelOption ignoreOption) {
    CloseLayerTopPanelAsync(layer, ignoreOption).Forget();
}

// The usual back step: it looks in the Panel layer alone and passes over Container panels, so
// those are not closed by it.
engine::Task<bool> PanelMgr::CloseTopPanelAsync() {
    return CloseLayerTopPanelAsync(EPanelLayer::Panel, EPanelOption::Container);
}

void PanelMgr::CloseTopPanel() {
    CloseTopPanelAsync().Forget();
}

// ---- Lookups ----------------------------------------------------------------------------------

BasePanel* PanelMgr::GetPanel(std::string_view panelName) {
    return PanelOf(GetPanelInfo(panelName));
}

BaseView* PanelMgr::GetPanelView(std::string_view panelName, std::string_view viewName) {
    return ExistViewOf(GetPanel(panelName), viewName);
}

bool PanelMgr::ActiveSelf(std::string_view panelName) {
    const PanelInfo* info = GetPanelInfo(panelName);
    return info != nullptr && info->ActiveSelf();
}

bool PanelMgr::ActiveSelfView(std::string_view panelName, std::string_view viewName) {
    return ViewActive(GetPanelView(panelName, viewName));
}

// Accepts a null panel, so GetPanelView can chain the lookups without testing each step; a missing
// panel ends as a null view, which ViewActive reports as false.
BaseView* PanelMgr::ExistViewOf(const BasePanel* panel, std::string_view viewName) {
    return panel != nullptr ? panel->ExistView(viewName).second : nullptr;
}

bool PanelMgr::ViewActive(const BaseView* view) {
    return view != nullptr && view->ActiveSelf();
}

// Does not return. The message names the object's resource and the wanted type, as in "PanelMgr:
// Shop is not a BagPanel".
void PanelMgr::ThrowInvalidCast(const UIBase& ui, const std::string& wanted) {
    throw InvalidCastError("PanelMgr: " + ui.UIResName() + " is not a " + wanted);
}

}  // namespace LumoFramework
