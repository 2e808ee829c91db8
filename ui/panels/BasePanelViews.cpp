// The view hosting of BasePanel: the view data, finding and making views, the open protocol of
// the OpenViewAsync forms, the current-view switch, and closing views.

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "foundation/AsyncLockMgr.h"
#include "foundation/TransformExtensions.h"
#include "ui/loading/LumoLoadHelper.h"
#include "ui/panels/BasePanel.h"
#include "ui/panels/LumoFactory.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/detail/WindowOpen.h"

namespace LumoFramework {

namespace {

void LogNoSuchView(std::string_view viewName) {
    engine::Log::Error("不存在这个View  请检查 " + std::string(viewName));
}

}  // namespace

// ---- View data --------------------------------------------------------------------------------

void BasePanel::SealedInitialize() {
    InitPanelViewData();
}

// Fills m_ViewParent, which maps each view name to its parent transform, and m_ExistView, which
// holds the views made so far. Common views are made here; for names in the other two lists just
// the parent is recorded, and GetView makes the view on first demand. Without a CDETable,
// m_PanelSplitData keeps what it held.
void BasePanel::InitPanelViewData() {
    m_ExistView.clear();
    m_ViewParent.clear();
    if (const UIBindCDETable* table = CDETable()) m_PanelSplitData = table->PanelSplitData;
    CreateCommonView();
    AddViewParent(m_PanelSplitData.AllCommonView);
    AddViewParent(m_PanelSplitData.AllCreateView);
    AddViewParent(m_PanelSplitData.AllPopupView);
}

// Builds each common view from the child object that already stands under its parent. A missing
// child is merely logged, because AddViewParent still records the parent and GetView can then
// create the view later.
void BasePanel::CreateCommonView() {
    for (const engine::Ref<engine::RectTransform>& parentRef : m_PanelSplitData.AllCommonView) {
        engine::RectTransform* parent = parentRef.Get();
        if (parent == nullptr) continue;  // AddViewParent reports it
        const std::string viewName = detail::ViewNameOfParent(parent->name());
        engine::Transform* found = TransformExtensions::FindChildByName(parent, viewName);
        if (found == nullptr) {
            engine::Log::Error(viewName +
                               " 当前通用View 不存在于父级下 所以无法自动创建 将会动态创建");
            continue;
        }
        UIBase* ui = LumoFactory::CreateCommon(UIPkgName(), viewName, found->sceneObject());
        if (ui == nullptr) continue;
        // Stays hidden until opened, when BaseView's default open start hook activates it. This
        // precedes the cast, so an object that is no BaseView gets hidden too.
        found->sceneObject()->SetActive(false);
        auto* view = dynamic_cast<BaseView*>(ui);
        if (view == nullptr) {
            engine::Log::Error(viewName + " 不应该存在的错误 当前创建的View 不是BaseView");
            continue;
        }
        if (!m_ExistView.emplace(viewName, engine::Ref<BaseView>(view)).second) {
            throw std::invalid_argument("a view name stands twice in the panel's view data: " +
                                        viewName);
        }
    }
}

void BasePanel::AddViewParent(const std::vector<engine::Ref<engine::RectTransform>>& listParent) {
    for (const engine::Ref<engine::RectTransform>& parentRef : listParent) {
        engine::RectTransform* parent = parentRef.Get();
        if (parent == nullptr) {
            engine::Log::Error("a view parent of " + UIResName() +
                               " is missing; its view is skipped");
            continue;
        }
        const std::string viewName = detail::ViewNameOfParent(parent->name());
        // The three lists share this map, so a name must be unique across them: one that stands in
        // both AllCommonView and AllPopupView throws during the third AddViewParent call.
        if (!m_ViewParent.emplace(viewName, parentRef).second) {
            throw std::invalid_argument("a view name stands twice in the panel's view data: " +
                                        viewName);
        }
    }
}

// Null means either that the name is unknown or that its parent transform has since been
// destroyed; GetView and ExistView treat both as a missing view.
engine::RectTransform* BasePanel::GetViewParent(std::string_view viewName) const {
    const auto found = m_ViewParent.find(std::string(viewName));
    return found != m_ViewParent.end() ? found->second.Get() : nullptr;
}

// ---- Finding and making views -----------------------------------------------------------------

engine::Task<BaseView*> BasePanel::GetView(std::string viewName,
                                           std::optional<ViewClass> viewClass) {
    // Finds the living view of this name or makes it under its parent. An unknown name, a missing
    // binding, a failed creation or a destroyed panel gives null, while a view of the wrong class
    // throws InvalidCastError.
    const engine::Ref<engine::RectTransform> parent(GetViewParent(viewName));
    if (parent.Get() == nullptr) {
        LogNoSuchView(viewName);
        co_return nullptr;
    }
    const engine::Ref<BasePanel> self(this);
    // Held until this returns, however it returns. Without the lock manager (the singletons are
    // closed, which is logged) the view is found or made unlocked.
    engine::Task<AsyncLockHandle> locking = detail::LockName(viewName);
    const AsyncLockHandle lock = co_await std::move(locking);
    if (self.Get() == nullptr) co_return nullptr;
    // Looked up only after the wait for the lock: if two calls want the same unmade view, the
    // second then finds the entry stored by the first instead of making another.
    const auto existing = m_ExistView.find(viewName);
    if (existing != m_ExistView.end()) {
        BaseView* view = existing->second.Get();
        if (view != nullptr) {
            if (viewClass && !viewClass->isClass(*view)) {
                throw InvalidCastError("the view " + viewName + " is not a " +
                                       std::string(viewClass->type.name()));
            }
            co_return view;
        }
        // Its object was destroyed: it is made again.
        m_ExistView.erase(existing);
    }
    std::optional<LumoFramework::UIBindVo> vo =
        viewClass ? UIBindHelper::GetBindVoByType(viewClass->type)
                  : UIBindHelper::GetBindVoByPath(UIPkgName(), viewName);
    if (!vo) co_return nullptr;
    engine::Task<UIBase*> creating = LumoFactory::InstantiateAsync(std::move(*vo), parent);
    UIBase* ui = co_await std::move(creating);
    if (ui == nullptr) co_return nullptr;
    auto* view = dynamic_cast<BaseView*>(ui);
    if (view == nullptr || (viewClass && !viewClass->isClass(*view))) {
        throw InvalidCastError("the UI object " + viewName + " is not the view asked for");
    }
    if (self.Get() == nullptr) {
        // The panel went while the view was made: the view has no home.
        engine::Object::Destroy(view->OwnerObject());
        co_return nullptr;
    }
    // Stored last, under the name that later lookups use, so a failed creation, a wrong class or a
    // vanished panel leaves no entry behind.
    m_ExistView[viewName] = engine::Ref<BaseView>(view);
    co_return view;
}

// Does not make views: a known name whose view is unmade or destroyed gives {false, nullptr}
// silently, while an unknown name is also logged. A closed, hidden view still counts as existing.
std::pair<bool, BaseView*> BasePanel::ExistView(std::string_view viewName) const {
    if (GetViewParent(viewName) == nullptr) {
        LogNoSuchView(viewName);
        return {false, nullptr};
    }
    const auto found = m_ExistView.find(std::string(viewName));
    BaseView* view = found != m_ExistView.end() ? found->second.Get() : nullptr;
    return {view != nullptr, view};
}

std::pair<bool, BaseView*> BasePanel::ExistViewOfType(const UIType& type) const {
    const std::optional<LumoFramework::UIBindVo> vo = UIBindHelper::GetBindVoByType(type);
    if (!vo) return {false, nullptr};
    return ExistView(vo->ResName);
}

// ---- Opening views ----------------------------------------------------------------------------

engine::Task<BaseView*> BasePanel::OpenViewAsync(std::string viewName) {
    engine::Task<BaseView*> obtaining = GetView(std::move(viewName));
    return OpenViewWith(std::move(obtaining), [](BaseView* view) { return view->Open(); });
}

engine::Task<BaseView*> BasePanel::OpenViewAsync(std::string viewName, engine::Value param) {
    engine::Task<BaseView*> obtaining = GetView(std::move(viewName));
    ViewOpen open = [param = std::move(param)](BaseView* view) mutable {
        return detail::OpenWithHolder(view, std::move(param));
    };
    return OpenViewWith(std::move(obtaining), std::move(open));
}

engine::Task<BaseView*> BasePanel::OpenViewAsync(std::string viewName, engine::Value param1,
                                                 engine::Value param2) {
    return OpenPackedView(std::move(viewName), std::make_unique<detail::PackedOpenList>(
                                                   std::initializer_list<engine::Value>{
                                                       std::move(param1), std::move(param2)},
                                                   std::span<const engine::Value>()));
}

engine::Task<BaseView*> BasePanel::OpenViewAsync(std::string viewName, engine::Value param1,
                                                 engine::Value param2, engine::Value param3) {
    return OpenPackedView(std::move(viewName),
                          std::make_unique<detail::PackedOpenList>(
                              std::initializer_list<engine::Value>{
                                  std::move(param1), std::move(param2), std::move(param3)},
                              std::span<const engine::Value>()));
}

engine::Task<BaseView*> BasePanel::OpenViewAsync(std::string viewName, engine::Value param1,
                                                 engine::Value param2, engine::Value param3,
                                                 engine::Value param4) {
    return OpenViewAsync(std::move(viewName), std::move(param1), std::move(param2),
                         std::move(param3), std::move(param4), std::vector<engine::Value>());
}

engine::Task<BaseView*> BasePanel::OpenViewAsync(std::string viewName, engine::Value param1,
                                                 engine::Value param2, engine::Value param3,
                                                 engine::Value param4,
                                                 std::vector<engine::Value> paramMore) {
    return OpenPackedView(std::move(viewName), std::make_unique<detail::PackedOpenList>(
                                                   std::initializer_list<engine::Value>{
                                                       std::move(param1), std::move(param2),
                                                       std::move(param3), std::move(param4)},
                                                   std::span<const engine::Value>(paramMore)));
}

// Takes the type's own name as the view name and passes no ViewClass, so GetView checks only for a
// BaseView. ExistViewOfType goes by the binding's ResName instead.
engine::Task<BaseView*> BasePanel::OpenViewAsync(UIType viewType) {
    return OpenViewAsync(std::string(viewType.name()));
}

// Reduces the forms with several values to one parameter, the pointer to the list. It awaits the
// open rather than returning the inner task, which would destroy the list while the open still
// uses that pointer.
engine::Task<BaseView*> BasePanel::OpenPackedView(std::string viewName,
                                                  std::unique_ptr<detail::PackedOpenList> list) {
    // `list` lives in this frame until the open has ended.
    ObjectList* objects = list->List();
    engine::Task<BaseView*> opening = OpenViewAsync(std::move(viewName), objects);
    co_return co_await std::move(opening);
}

// Runs in a fixed order: obtain the view, OpenViewBefore, open, OpenViewAfter. Panel or view can
// be destroyed during a wait, hence the Refs and repeated checks, which end in a null result. An
// exception from open is caught, but one from the other steps reaches the caller.
engine::Task<BaseView*> BasePanel::OpenViewWith(engine::Task<BaseView*> obtaining, ViewOpen open) {
    const engine::Ref<BasePanel> self(this);
    BaseView* found = co_await std::move(obtaining);
    if (found == nullptr || self.Get() == nullptr) co_return nullptr;
    const engine::Ref<BaseView> view(found);
    engine::Task<void> before = OpenViewBefore(found);
    co_await std::move(before);
    if (self.Get() == nullptr || view.Get() == nullptr) co_return nullptr;
    const std::string resName = found->UIResName();
    bool success = false;
    std::exception_ptr failure;
    try {
        engine::Task<bool> opening = open(found);
        success = co_await std::move(opening);
    } catch (...) {
        // success is still false here, so an open that throws continues on the same path as one
        // that returned false.
        failure = std::current_exception();
    }
    if (failure) {
        engine::Log::Error("ResName=" + resName +
                           ", err=" + engine::detail::ExceptionText(failure));
    }
    if (self.Get() == nullptr || view.Get() == nullptr) co_return nullptr;
    engine::Task<void> after = OpenViewAfter(view.Get(), success);
    co_await std::move(after);
    // A failed open also returns the view while it is alive, so a non-null result does not prove
    // success.
    co_return view.Get();
}

// With WindowFirstOpen false the switch comes first: if A is current and B opens, A is retired
// before B's open starts. OpenViewAfter handles the opposite case, so one open calls CloseLastView
// at most once.
engine::Task<void> BasePanel::OpenViewBefore(BaseView* view) {
    if (!view->WindowFirstOpen()) co_await CloseLastView(view);
}

// A failed view is closed without waiting for it. If its WindowFirstOpen is true, the previous
// view stays current, since that switch follows only a successful open.
engine::Task<void> BasePanel::OpenViewAfter(BaseView* view, bool success) {
    if (!success) {
        view->CloseAsync(false).Forget();
        co_return;
    }
    if (view->WindowFirstOpen()) co_await CloseLastView(view);
}

// Makes the given view current and retires the previous one. The outgoing view's StackOption
// decides how it is retired; the incoming view decides whether a close tween is skipped. Window
// types other than View leave the current view untouched.
engine::Task<void> BasePanel::CloseLastView(BaseView* view) {
    if (view->ViewWindowType() != EViewWindowType::View) co_return;
    const bool skip = view->WindowSkipOtherCloseTween();
    BaseView* current = u_CurrentOpenView.Get();
    // Reopening the current view must stop here, or with the default Visible option it would be
    // hidden by its own switch.
    if (current == nullptr || current == view) {
        u_CurrentOpenView = view;
        co_return;
    }
    const EViewStackOption option = current->StackOption();
    switch (option) {
        case EViewStackOption::None: break;
        case EViewStackOption::Visible: current->SetActive(false); break;
        case EViewStackOption::VisibleTween: {
            const engine::Ref<BasePanel> self(this);
            const engine::Ref<BaseView> next(view);
            // The flag is inverted: skip true gives CloseAsync(false). The switch waits for this
            // close, and the panel or the next view may be gone afterwards, so both are checked
            // before u_CurrentOpenView is written.
            engine::Task<void> closing = current->CloseAsync(!skip);
            co_await std::move(closing);
            if (self.Get() == nullptr || next.Get() == nullptr) co_return;
            break;
        }
        default:
            engine::Log::Error("新增类型未实现 " +
                               std::to_string(static_cast<std::int32_t>(option)));
            current->SetActive(false);
            break;
    }
    u_CurrentOpenView = view;
}

// ---- Closing views ----------------------------------------------------------------------------

engine::Task<bool> BasePanel::CloseViewAsync(std::string resName, bool tween) {
    // A view that was not made yet has nothing to close, which gives false rather than an error.
    const auto [exists, view] = ExistView(resName);
    if (!exists) co_return false;
    co_return co_await CloseViewAsync(view, tween);
}

engine::Task<bool> BasePanel::CloseViewOfTypeAsync(UIType type, bool tween) {
    const auto [exists, view] = ExistViewOfType(type);
    if (!exists) co_return false;
    co_return co_await CloseViewAsync(view, tween);
}

// True says that CloseAsync was awaited, not that the view had been open. u_CurrentOpenView is not
// changed here, so a closed view can still be met as the current one at the next switch.
engine::Task<bool> BasePanel::CloseViewAsync(BaseView* view, bool tween) {
    if (view == nullptr) co_return false;
    co_await view->CloseAsync(tween);
    co_return true;
}

}  // namespace LumoFramework
