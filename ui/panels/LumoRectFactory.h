#pragma once
// LumoRectFactory: the rectangle resets that every placement of a UI object applies, and new
// empty UI rectangles. Main thread only.

#include "engine/core/RectTransform.h"

namespace LumoFramework {

class LumoRectFactory {
public:
    LumoRectFactory() = delete;

    // A new scene object with a screen-space rectangle; attached to `parent`, when given, keeping
    // its world position. None when no Player runs.
    static engine::RectTransform* CreateUIRect(engine::RectTransform* parent = nullptr);
    // Stretches the rectangle over its parent: anchors (0, 0) to (1, 1), no offsets, centred
    // pivot, no rotation, scale one.
    static void ResetToFullScreen(engine::RectTransform* rect);
    // Local position zero and no local rotation.
    static void ResetLocalPosAndRot(engine::RectTransform* rect);
    // A stretched rectangle (anchors (0, 0) to (1, 1), by the engine's approximate equality) is
    // reset to full screen; any other keeps its size and anchors and gets scale one. Both then
    // lose their local position and rotation.
    static void AutoReset(engine::RectTransform* rect);
};

}  // namespace LumoFramework
