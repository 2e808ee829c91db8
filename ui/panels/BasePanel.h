#pragma once
// BasePanel: the base of every generated panel, a window that the panel manager places on one of
// its layers, opens, closes, caches and destroys, and that hosts views (BaseView.h).
//
// Settings, read by the panel manager through these properties each time (override to change):
//
//   | setting        | default  | meaning                                                      |
//   |----------------|----------|--------------------------------------------------------------|
//   | Layer          | Panel    | the layer the panel stands on                                |
//   | PanelOption    | None     | EPanelOption flags (WindowOptions.h), one property per flag  |
//   | StackOption    | Visible  | what the panel undergoes when covered (WindowStackOptions.h) |
//   | Priority       | 0        | order within the layer, ascending, the last in front         |
//   | CachePanelTime | 10 s     | scaled seconds a TimeCache panel stays parked before it goes |
//
// Timed destruction: the panel manager parks a closed TimeCache (and not ForeverCache) panel in
// the Cache layer and calls CacheTimeCountDownDestroyPanel; after CachePanelTime seconds of
// scaled game time (standing still at time scale 0) the panel's template instance is destroyed,
// which runs the panel's destroy steps, and the manager's record lets go of it (RemoveUIReset).
// Placing the panel again (StopCountDownDestroyPanel) cancels the countdown; the panel's own
// destruction does too.
//
// Views: a panel's template lists the parent rectangle of each view (UIPanelSplitData); a view is
// named after its parent with every "Parent" taken out. The views that stand in the template
// (common views) are made and hidden when the panel is initialised, the others from their own
// templates on first use, each at most once per name under the name's asynchronous lock. Opening
// a view of kind View switches the panel's current view:
//
//   | current view's StackOption | it undergoes                                                |
//   |----------------------------|-------------------------------------------------------------|
//   | None                       | nothing: it stays shown                                     |
//   | Visible                    | hidden at once (its close handler does not run)             |
//   | VisibleTween               | CloseAsync, with its tween unless the new view has          |
//   |                            | SkipOtherCloseTween; the new view is current once it ended  |
//
// before the new view opens, or after it opened successfully when the new view has FirstOpen. A
// Popup view neither replaces nor becomes the current view. A view whose open fails is closed
// without tween and still yielded. Views are never destroyed by the panel: closing only hides.
//
// Main thread only. A coroutine of the panel that resumes after the panel is gone touches nothing
// of it and yields none.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "foundation/ParamVo.h"
#include "foundation/TypeName.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/ILumoPanel.h"
#include "ui/panels/UIPanelSplitData.h"
#include "ui/panels/UIType.h"
#include "ui/panels/detail/ViewHosting.h"

namespace LumoFramework {

// BaseWindow.h, which BaseView.h includes, includes this header: BaseView may be incomplete here,
// and the templates below use it only in expressions that depend on their parameters.
class BaseView;

class BasePanel : public BaseWindow, public ILumoPanel {
public:
    // ---- Open and close -----------------------------------------------------------------------
    using ILumoWindow::Open;
    engine::Task<bool> Open() final;
    engine::Task<bool> Open(ParamVo* param) final;
    // Starts CloseAsync and does not wait.
    void Close(bool tween = true, bool ignoreElse = false) final;
    // The panel manager's close of this panel (PanelMgr::ClosePanelAsync under its UIResName);
    // `ignoreElse` leaves the panels below as they are.
    engine::Task<void> CloseAsync(bool tween = true, bool ignoreElse = false);

    // ---- Settings -----------------------------------------------------------------------------
    EWindowOption WindowOption() const override { return BaseWindow::WindowOption(); }
    bool ActiveSelf() const final { return UIBase::ActiveSelf(); }
    EPanelLayer Layer() const override { return EPanelLayer::Panel; }
    EPanelOption PanelOption() const override { return EPanelOption::None; }
    EPanelStackOption StackOption() const override { return EPanelStackOption::Visible; }
    std::int32_t Priority() const override { return 0; }
    virtual bool PanelContainer() const { return Has(EPanelOption::Container); }
    virtual bool PanelForeverCache() const { return Has(EPanelOption::ForeverCache); }
    virtual bool PanelTimeCache() const { return Has(EPanelOption::TimeCache); }
    virtual bool PanelDisClose() const { return Has(EPanelOption::DisClose); }
    virtual bool PanelIgnoreBack() const { return Has(EPanelOption::IgnoreBack); }

    // ---- Views --------------------------------------------------------------------------------
    // The resource name of the current view; empty when there is none.
    std::string CurrentOpenViewName() const;
    // (true, view) for a created view; (false, none) otherwise, logged "不存在这个View  请检查 "
    // + name when the panel has no parent of that name.
    std::pair<bool, BaseView*> ExistView(std::string_view viewName) const;
    // By the ResName of T's registration record; (false, none) without one.
    template <class T>
    std::pair<bool, BaseView*> ExistView() const {
        return ExistViewOfType(UIType::Of<T>());
    }
    // Closes a created view (it stays known and current): false when there is none.
    engine::Task<bool> CloseViewAsync(std::string resName, bool tween = true);
    template <class T>
    engine::Task<bool> CloseViewAsync(bool tween = true) {
        return CloseViewOfTypeAsync(UIType::Of<T>(), tween);
    }
    void CloseView(std::string resName, bool tween = true) {
        CloseViewAsync(std::move(resName), tween).Forget();
    }
    template <class T>
    void CloseView(bool tween = true) {
        CloseViewAsync<T>(tween).Forget();
    }

    // ---- The framework's own ------------------------------------------------------------------
    // Starts the timed destruction (a fresh countdown of CachePanelTime scaled seconds).
    void CacheTimeCountDownDestroyPanel();
    // Cancels a pending timed destruction; nothing when none is pending.
    void StopCountDownDestroyPanel();

protected:
    BasePanel() = default;

    virtual float CachePanelTime() const { return 10.0f; }

    // ---- Going home ---------------------------------------------------------------------------
    // Starts the panel manager's return to the panel of that name (PanelMgr::HomePanel), or of
    // class T, and does not wait.
    void Home(std::string homeName, bool tween = true);
    template <class T>
    void Home(bool tween = true) {
        Home(detail::SimpleTypeName<T>(), tween);
    }

    // ---- Opening views ------------------------------------------------------------------------
    // Every form yields the view (also when its open failed), none when there is no such view.
    // By class: the view named after T, opened with Open() or the typed open of `args`.
    template <class T, class... P>
    requires std::is_base_of_v<BaseView, T> engine::Task<T*> OpenViewAsync(P... args);
    // By name: Open() ...
    engine::Task<BaseView*> OpenViewAsync(std::string viewName);
    // ... Open(ParamVo*) with a pooled holder of `param` (reached with an engine::Value) ...
    engine::Task<BaseView*> OpenViewAsync(std::string viewName, engine::Value param);
    // ... the typed open (any other argument types) ...
    template <class... P>
    requires(sizeof...(P) >= 1 &&
             sizeof...(P) <= 5) engine::Task<BaseView*> OpenViewAsync(std::string viewName,
                                                                      P... args);
    // ... or, with two to four engine::Values and a tail, the typed open of one pooled
    // ObjectList holding them in order (ILumoOpen<ObjectList*>).
    engine::Task<BaseView*> OpenViewAsync(std::string viewName, engine::Value param1,
                                          engine::Value param2);
    engine::Task<BaseView*> OpenViewAsync(std::string viewName, engine::Value param1,
                                          engine::Value param2, engine::Value param3);
    engine::Task<BaseView*> OpenViewAsync(std::string viewName, engine::Value param1,
                                          engine::Value param2, engine::Value param3,
                                          engine::Value param4);
    engine::Task<BaseView*> OpenViewAsync(std::string viewName, engine::Value param1,
                                          engine::Value param2, engine::Value param3,
                                          engine::Value param4,
                                          std::vector<engine::Value> paramMore);
    // By class handle: the view named after the class.
    engine::Task<BaseView*> OpenViewAsync(UIType viewType);
    template <class... P>
    requires(sizeof...(P) >= 1 &&
             sizeof...(P) <= 5) engine::Task<BaseView*> OpenViewAsync(UIType viewType, P... args);

    // The same by class, not waited for.
    template <class T, class... P>
    requires std::is_base_of_v<BaseView, T>
    void OpenView(P... args) { OpenViewAsync<T>(std::move(args)...).Forget(); }

    // The view of kind View shown now.
    engine::Ref<BaseView> u_CurrentOpenView;

    // ---- Window steps -------------------------------------------------------------------------
    engine::Task<bool> OpenTyped(std::unique_ptr<detail::TypedOpen> call) final;

    // Builds the view data.
    void SealedInitialize() final;
    void SealedStart() final {}
    void SealedOnDestroy() final { StopCountDownDestroyPanel(); }
    engine::Task<void> SealedOnWindowOpenTween() final { return WindowOpenTweenStep(); }
    engine::Task<void> SealedOnWindowCloseTween() final { return WindowCloseTweenStep(); }

    engine::Task<void> OnOpenTween() override;
    engine::Task<void> OnCloseTween() override;
    void OnOpenTweenStart() override { SetActive(true); }
    void OnOpenTweenEnd() override {}
    void OnCloseTweenStart() override {}
    void OnCloseTweenEnd() override { SetActive(false); }

private:
    using ViewOpen = std::function<engine::Task<bool>(BaseView*)>;
    // The class a view is asked for by: its registration, and the test that a view is one.
    struct ViewClass {
        UIType type;
        bool (*isClass)(const BaseView& view) = nullptr;
    };
    template <class T>
    static ViewClass ViewClassOf() {
        return {UIType::Of<T>(),
                [](const BaseView& view) { return dynamic_cast<const T*>(&view) != nullptr; }};
    }

    bool Has(EPanelOption flag) const { return detail::HasFlag(PanelOption(), flag); }
    std::pair<bool, BaseView*> ExistViewOfType(const UIType& type) const;
    engine::Task<bool> CloseViewOfTypeAsync(UIType type, bool tween);
    engine::Task<bool> CloseViewAsync(BaseView* view, bool tween);

    // The view data.
    void InitPanelViewData();
    void CreateCommonView();
    void AddViewParent(const std::vector<engine::Ref<engine::RectTransform>>& listParent);
    engine::RectTransform* GetViewParent(std::string_view viewName) const;

    // Finds the view or makes it, under the name's lock; none when there is none. With a class,
    // the view is made from the class's record and must be one (InvalidCastError otherwise).
    engine::Task<BaseView*> GetView(std::string viewName,
                                    std::optional<ViewClass> viewClass = std::nullopt);

    // The open protocol of every form: obtain, switch, open with `open`, yield.
    engine::Task<BaseView*> OpenViewWith(engine::Task<BaseView*> obtaining, ViewOpen open);
    engine::Task<BaseView*> OpenPackedView(std::string viewName,
                                           std::unique_ptr<detail::PackedOpenList> list);
    engine::Task<void> OpenViewBefore(BaseView* view);
    engine::Task<void> OpenViewAfter(BaseView* view, bool success);
    engine::Task<void> CloseLastView(BaseView* view);

    engine::Task<void> CountDownDestroyPanel(engine::CancellationToken token);

    UIPanelSplitData m_PanelSplitData;
    std::unordered_map<std::string, engine::Ref<BaseView>> m_ExistView;
    std::unordered_map<std::string, engine::Ref<engine::RectTransform>> m_ViewParent;
    // The pending timed destruction.
    std::unique_ptr<engine::CancellationSource> m_Cts;
};

// ---- Templates --------------------------------------------------------------------------------

template <class T, class... P>
requires std::is_base_of_v<BaseView, T> engine::Task<T*> BasePanel::OpenViewAsync(P... args) {
    static_assert(sizeof...(P) <= 5, "a typed open takes one to five parameters");
    engine::Task<BaseView*> obtaining = GetView(detail::SimpleTypeName<T>(), ViewClassOf<T>());
    ViewOpen open = [args...](auto* view) mutable { return view->Open(std::move(args)...); };
    BaseView* view = co_await OpenViewWith(std::move(obtaining), std::move(open));
    co_return static_cast<T*>(view);
}

template <class... P>
requires(sizeof...(P) >= 1 &&
         sizeof...(P) <= 5) engine::Task<BaseView*> BasePanel::OpenViewAsync(std::string viewName,
                                                                             P... args) {
    engine::Task<BaseView*> obtaining = GetView(std::move(viewName));
    ViewOpen open = [args...](auto* view) mutable { return view->Open(std::move(args)...); };
    return OpenViewWith(std::move(obtaining), std::move(open));
}

template <class... P>
requires(sizeof...(P) >= 1 &&
         sizeof...(P) <= 5) engine::Task<BaseView*> BasePanel::OpenViewAsync(UIType viewType,
                                                                             P... args) {
    return OpenViewAsync(std::string(viewType.name()), std::move(args)...);
}

}  // namespace LumoFramework

#include "ui/panels/BaseView.h"
