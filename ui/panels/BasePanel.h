#pragma once
// BasePanel: the window kind of the panels that the panel manager stacks on its layers. Its
// default tweens are WindowFadeAnim's; it is shown before its open tween step and hidden after
// its close tween step, so a panel that bans tweens is still shown and hidden.

#include "engine/async/Task.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/WindowFadeAnim.h"

namespace LumoFramework {

class BasePanel : public BaseWindow {
protected:
    BasePanel() = default;

    engine::Task<void> SealedOnWindowOpenTween() final { return WindowOpenTweenStep(); }
    engine::Task<void> SealedOnWindowCloseTween() final { return WindowCloseTweenStep(); }

    engine::Task<void> OnOpenTween() override { return WindowFadeAnim::In(this); }
    engine::Task<void> OnCloseTween() override { return WindowFadeAnim::Out(this); }
    void OnOpenTweenStart() override { SetActive(true); }
    void OnOpenTweenEnd() override {}
    void OnCloseTweenStart() override {}
    void OnCloseTweenEnd() override { SetActive(false); }
};

}  // namespace LumoFramework
