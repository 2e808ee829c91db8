#pragma once
// Layout rebuilds: UI code marks a rectangle whose layout must be worked out again (a child came
// or went, a size or a layout setting changed); the UI stage of the frame (Player.h) lays out each
// marked layout once, after the canvases have sized themselves and before the graphics rebuild
// and the cameras render.
//
// A mark goes to the rectangle's layout root: the rectangle itself, or its highest ancestor
// reached through parents that have an enabled layout group (LayoutGroup.h), since a group lays out
// all of its children. A rectangle that is neither laid out by a group nor a layout controller
// itself belongs to no layout, and its mark does nothing. A rebuild lays out the root's layout
// subtree as Layout.h says: the input walk goes down through objects with layout elements or
// groups, the controller walk through objects with controllers.
//
// Marked roots are rebuilt parents before children (by depth in the hierarchy, then in the order
// they were marked), so that a child is laid out in its parent's final size. Marking a root twice
// rebuilds it once. A root marked while the layouts are rebuilt is rebuilt in the same stage if
// it was not rebuilt yet, and otherwise not again in that frame (laying a root out may change its
// own size, which would mark it again). A root destroyed or made inactive meanwhile is skipped.
// An exception of a layout component is logged and the rebuild goes on. Main thread only.

namespace engine {

class RectTransform;

class LayoutRebuild {
public:
    LayoutRebuild() = delete;

    // Marks the layout of `rect` for this frame's UI stage (the next frame's once it has passed).
    // None, or no Player on this thread, is ignored.
    static void MarkForRebuild(RectTransform* rect);
    // True while the layout root `rect` waits for its rebuild.
    static bool IsMarked(const RectTransform* rect);
    // Lays out the layout subtree of `rect` now, as a rebuild would.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace engine
