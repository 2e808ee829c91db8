#pragma once
// Layout rebuilds: UI code marks a rectangle whose layout must be worked out again (a child came
// or went, a size changed); the UI stage of the frame (Player.h) rebuilds each marked rectangle
// once, after the canvases have sized themselves and before the cameras render.
//
// A rebuild calls OnLayoutRebuild on every enabled component of the rectangle's object that is a
// LayoutRebuildTarget, in component order. Marked rectangles are rebuilt parents before children
// (by depth in the hierarchy, then in the order they were marked), so that a child is laid out
// in its parent's final size. Marking a rectangle twice before the stage rebuilds it once; a mark
// made while the rebuilds run waits for the next frame's stage; a rectangle destroyed or made
// inactive meanwhile is skipped. An exception of a target is logged and the rebuilds go on.
// Main thread only.

namespace engine {

class RectTransform;

// A component that lays something out when its rectangle is rebuilt.
class LayoutRebuildTarget {
public:
    virtual void OnLayoutRebuild() = 0;

protected:
    ~LayoutRebuildTarget() = default;
};

class LayoutRebuild {
public:
    LayoutRebuild() = delete;

    // Marks `rect` for this frame's UI stage (the next frame's once it has passed). None, or no
    // Player on this thread, is ignored.
    static void MarkForRebuild(RectTransform* rect);
    // True while `rect` waits for its rebuild.
    static bool IsMarked(const RectTransform* rect);
};

}  // namespace engine
