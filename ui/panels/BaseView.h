#pragma once
// BaseView: the window kind of the views that a panel hosts (BasePanel.h). A view is opened
// through the window open protocol (ILumoWindow.h) and closed by CloseAsync: its close tween
// gate, then OnClose(). Its default tweens complete at once; it is shown before its open tween
// step and hidden after its close tween step, so with the default handlers a closed view is
// hidden whether or not a tween plays. A closed view stays known to its panel, which may open it
// again.
//
// ViewWindowType and StackOption steer the panel's current-view switch (WindowStackOptions.h).

#include <memory>

#include "engine/async/Task.h"
#include "foundation/ParamVo.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/ILumoWindow.h"
#include "ui/panels/WindowStackOptions.h"

namespace LumoFramework {

class BaseView : public BaseWindow, public ILumoView {
public:
    // ---- Open and close -----------------------------------------------------------------------
    using ILumoWindow::Open;
    engine::Task<bool> Open() final;
    engine::Task<bool> Open(ParamVo* param) final;
    // Starts CloseAsync(tween) and does not wait; `ignoreElse` means nothing to a view.
    void Close(bool tween = true, bool ignoreElse = false) final;
    // The close tween gate, then OnClose().
    engine::Task<void> CloseAsync(bool tween = true);

    // ---- Settings -----------------------------------------------------------------------------
    EWindowOption WindowOption() const override { return BaseWindow::WindowOption(); }
    bool ActiveSelf() const final { return UIBase::ActiveSelf(); }
    virtual EViewWindowType ViewWindowType() const { return EViewWindowType::View; }
    virtual EViewStackOption StackOption() const { return EViewStackOption::Visible; }

protected:
    engine::Task<bool> OpenTyped(std::unique_ptr<detail::TypedOpen> call) final;

    void SealedInitialize() final {}
    void SealedStart() final {}
    void SealedOnDestroy() final {}
    engine::Task<void> SealedOnWindowOpenTween() final { return WindowOpenTweenStep(); }
    engine::Task<void> SealedOnWindowCloseTween() final { return WindowCloseTweenStep(); }

    engine::Task<void> OnOpenTween() override;
    engine::Task<void> OnCloseTween() override;
    void OnOpenTweenStart() override { SetActive(true); }
    void OnOpenTweenEnd() override {}
    void OnCloseTweenStart() override {}
    void OnCloseTweenEnd() override { SetActive(false); }
};

}  // namespace LumoFramework
