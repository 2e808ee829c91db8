#pragma once
// WindowFadeAnim: the default open and close tweens of a panel.
//
// In shows the panel, sets it to m_AnimScale and grows it back to scale 1 over `time` seconds
// (an overshooting ease); Out shrinks it to m_AnimScale and then hides it at scale 1. A canvas
// group on the panel's object fades in and out over the same time. Both complete when their
// animation ends, in unscaled time, so a paused game (time scale 0) still opens and closes its
// panels. Each first stops the other's animation of the same panel: an Out cut short by an In
// leaves the panel shown. A missing panel or owner object does nothing at once.

#include "engine/async/Task.h"
#include "engine/core/Math.h"

namespace LumoFramework {

class UIBase;

class WindowFadeAnim {
public:
    WindowFadeAnim() = delete;

    // The scale a panel opens from and closes to.
    static const engine::Vector3 m_AnimScale;

    static engine::Task<void> In(UIBase* uiBase, float time = 0.25f);
    static engine::Task<void> Out(UIBase* uiBase, float time = 0.25f);
};

}  // namespace LumoFramework
