#pragma once
// BaseWindow: the common base of the two kinds of window, BasePanel (BasePanel.h) and BaseView
// (BaseView.h). It carries the window options (WindowOptions.h) with one property per flag, the
// open and close handlers' defaults, and the two tween gates through which every open and close
// animates. A registration record whose CodeType is BasePanel is a panel: the registry also finds
// it by its panel name (UIBindHelper.h).
//
// The tween gates (InternalOnWindowOpenTween, InternalOnWindowCloseTween) decide whether the
// window's tween step runs:
//
//   | call                         | tween flag of the window | runs                             |
//   |------------------------------|--------------------------|----------------------------------|
//   | the first one                | not set: set now         | the tween step, whatever `tween` |
//   | later, `tween` true          | set                      | the tween step, unless repetition|
//   |                              |                          | is banned (BanRepetition...)     |
//   | later, `tween` false         | set                      | the end handler only             |
//
// Every call runs the start handler (OnOpenTweenStart, OnCloseTweenStart) once and, sooner or
// later, the end handler once. With BanAwaitOpenTween (BanAwaitCloseTween) the step is started
// and the gate completes at once.
//
// The tween step (WindowOpenTweenStep, WindowCloseTweenStep, which the two kinds of window make
// their final SealedOnWindow...Tween) skips the animation under PanelMgr::IsLowQuality or
// BanTween (and, for a close, on a window whose own active flag is off); otherwise it holds an
// input block code of the panel manager (none with AllowOptionByTween) while it awaits the
// animation. An animation that throws is logged ("{0} 打开动画执行报错 {1}",
// "{0} 关闭动画执行报错 {1}") and never fails the open or close that awaited it, never leaves the
// block on. A window destroyed while it animates gives its code back and runs no end handler.
//
// Main thread only; two gates of one window may overlap.

#include "engine/async/Task.h"
#include "foundation/ParamVo.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/WindowOptions.h"

namespace LumoFramework {

class BaseWindow : public UIBase {
public:
    // ---- Options ------------------------------------------------------------------------------
    virtual EWindowOption WindowOption() const { return EWindowOption::None; }
    // Each tests its flag in WindowOption(), read every time.
    virtual bool WindowCanUseBaseOpen() const { return Has(EWindowOption::CanUseBaseOpen); }
    virtual bool WindowBanParamOpen() const { return Has(EWindowOption::BanParamOpen); }
    virtual bool WindowHaveIOpenAllowOpen() const { return Has(EWindowOption::HaveIOpenAllowOpen); }
    virtual bool WindowFirstOpen() const { return Has(EWindowOption::FirstOpen); }
    virtual bool WindowLastClose() const { return Has(EWindowOption::LastClose); }
    virtual bool WindowBanTween() const { return Has(EWindowOption::BanTween); }
    virtual bool WindowBanRepetitionOpenTween() const {
        return Has(EWindowOption::BanRepetitionOpenTween);
    }
    virtual bool WindowBanRepetitionCloseTween() const {
        return Has(EWindowOption::BanRepetitionCloseTween);
    }
    virtual bool WindowBanAwaitOpenTween() const { return Has(EWindowOption::BanAwaitOpenTween); }
    virtual bool WindowBanAwaitCloseTween() const { return Has(EWindowOption::BanAwaitCloseTween); }
    virtual bool WindowSkipOtherOpenTween() const { return Has(EWindowOption::SkipOtherOpenTween); }
    virtual bool WindowSkipOtherCloseTween() const {
        return Has(EWindowOption::SkipOtherCloseTween);
    }
    virtual bool WindowSkipHomeOpenTween() const { return Has(EWindowOption::SkipHomeOpenTween); }
    virtual bool WindowAllowOptionByTween() const { return Has(EWindowOption::AllowOptionByTween); }

    // ---- The framework's own ------------------------------------------------------------------
    // The open tween gate: awaited by every successful open, and when the panel manager shows a
    // panel again.
    engine::Task<void> InternalOnWindowOpenTween(bool tween = true);
    // The close tween gate: awaited by a view's close, and when the panel manager closes or hides
    // a panel.
    engine::Task<void> InternalOnWindowCloseTween(bool tween = true);
    // Runs OnClose(); the panel manager's close calls it.
    void OnWindowClose() { OnClose(); }

protected:
    BaseWindow() = default;

    // ---- Tween steps and handlers -------------------------------------------------------------
    // Made final by BasePanel and BaseView, as WindowOpenTweenStep / WindowCloseTweenStep.
    virtual engine::Task<void> SealedOnWindowOpenTween() = 0;
    // The animation of an open.
    virtual engine::Task<void> OnOpenTween() = 0;
    // Runs before every open tween decision.
    virtual void OnOpenTweenStart() = 0;
    // Runs when an open tween ends or is skipped.
    virtual void OnOpenTweenEnd() = 0;
    virtual engine::Task<void> SealedOnWindowCloseTween() = 0;
    virtual engine::Task<void> OnCloseTween() = 0;
    virtual void OnCloseTweenStart() = 0;
    virtual void OnCloseTweenEnd() = 0;

    // ---- Open and close handlers --------------------------------------------------------------
    // Succeeds by default.
    virtual engine::Task<bool> OnOpen();
    // Ignores `param` and answers OnOpen().
    virtual engine::Task<bool> OnOpen(ParamVo* param);
    virtual void OnClose() {}

    // The body both kinds of window give their sealed tween steps.
    engine::Task<void> WindowOpenTweenStep();
    engine::Task<void> WindowCloseTweenStep();

private:
    bool Has(EWindowOption flag) const { return detail::HasFlag(WindowOption(), flag); }

    // Awaits the animation holding a block code, logs what it throws, gives the code back and
    // runs the end handler (unless the window is gone by then).
    engine::Task<void> RunTweenStep(bool open);

    // The open (close) tween has been started at least once.
    bool m_FirstOpenTween = false;
    bool m_FirstCloseTween = false;
};

}  // namespace LumoFramework

// The two kinds of window, for code that includes only this header.
#include "ui/panels/BasePanel.h"
#include "ui/panels/BaseView.h"
