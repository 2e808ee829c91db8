#pragma once
// BaseView: the window kind of the views that a panel hosts. Its tweens complete at once; it is
// shown before its open tween step and hidden after its close tween step.

#include "engine/async/Task.h"
#include "ui/panels/BaseWindow.h"

namespace LumoFramework {

class BaseView : public BaseWindow {
protected:
    engine::Task<void> SealedOnWindowOpenTween() final { return WindowOpenTweenStep(); }
    engine::Task<void> SealedOnWindowCloseTween() final { return WindowCloseTweenStep(); }

    engine::Task<void> OnOpenTween() override { co_return; }
    engine::Task<void> OnCloseTween() override { co_return; }
    void OnOpenTweenStart() override { SetActive(true); }
    void OnOpenTweenEnd() override {}
    void OnCloseTweenStart() override {}
    void OnCloseTweenEnd() override { SetActive(false); }
};

}  // namespace LumoFramework
