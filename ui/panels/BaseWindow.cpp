/*
 * Runs a window's open and close tweens. A gate calls the start hook, then either calls the end
 * hook at once or starts the sealed tween step, awaited or not. RunTweenStep plays the overridable
 * tween, logs its exception and calls the end hook if the window still lives.
 */
#include "ui/panels/BaseWindow.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/detail/ExceptionText.h"

namespace LumoFramework {

engine::Task<bool> BaseWindow::OnOpen() {
    co_return true;
}

engine::Task<bool> BaseWindow::OnOpen(ParamVo* /*param*/) {
    return OnOpen();
}

engine::Task<void> BaseWindow::InternalOnWindowOpenTween(bool tween) {
    OnOpenTweenStart();
    // The first open takes the sealed step even with tween false, as m_FirstOpenTween is not yet
    // set; a second open with tween false goes straight to the end hook.
    if (m_FirstOpenTween && (!tween || WindowBanRepetitionOpenTween())) {
        OnOpenTweenEnd();
        co_return;
    }
    m_FirstOpenTween = true;
    if (WindowBanAwaitOpenTween()) {
        SealedOnWindowOpenTween().Forget();
        co_return;
    }
    co_await SealedOnWindowOpenTween();
}

engine::Task<void> BaseWindow::InternalOnWindowCloseTween(bool tween) {
    OnCloseTweenStart();
    if (m_FirstCloseTween && (!tween || WindowBanRepetitionCloseTween())) {
        OnCloseTweenEnd();
        co_return;
    }
    m_FirstCloseTween = true;
    if (WindowBanAwaitCloseTween()) {
        SealedOnWindowCloseTween().Forget();
        co_return;
    }
    co_await SealedOnWindowCloseTween();
}

engine::Task<void> BaseWindow::WindowOpenTweenStep() {
    return RunTweenStep(true);
}

engine::Task<void> BaseWindow::WindowCloseTweenStep() {
    return RunTweenStep(false);
}

engine::Task<void> BaseWindow::RunTweenStep(bool open) {
    // Closing an inactive window skips the animation, yet the end hook still runs.
    const bool skip = PanelMgr::IsLowQuality() || WindowBanTween() || (!open && !ActiveSelf());
    if (skip) {
        if (open) {
            OnOpenTweenEnd();
        } else {
            OnCloseTweenEnd();
        }
        co_return;
    }
    // The window may be destroyed while it animates: what the step needs afterwards is kept here.
    const engine::Ref<UIBase> self(this);
    const std::shared_ptr<PanelMgr> panelMgr = m_PanelMgr;
    const std::string resName = UIResName();
    const std::int32_t code =
        WindowAllowOptionByTween() || panelMgr == nullptr ? 0 : panelMgr->BanLayerOptionForever();
    std::exception_ptr failure;
    try {
        engine::Task<void> animation = open ? OnOpenTween() : OnCloseTween();
        co_await std::move(animation);
    } catch (...) {
        // Held rather than passed on, so that a throwing tween still reaches the layer option
        // recovery and the end hook below.
        failure = std::current_exception();
    }
    if (failure) {
        const char* what = open ? " 打开动画执行报错 " : " 关闭动画执行报错 ";
        engine::Log::Error(resName + what + detail::FullExceptionText(failure));
    }
    if (panelMgr != nullptr) panelMgr->RecoverLayerOptionForever(code);
    if (self.Get() == nullptr) co_return;
    if (open) {
        OnOpenTweenEnd();
    } else {
        OnCloseTweenEnd();
    }
}

}  // namespace LumoFramework
