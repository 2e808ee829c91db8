#pragma once
// Internal: the layout root of a rectangle and the walks of one rebuild (LayoutRebuild.h).

namespace engine {
class RectTransform;
}

namespace engine::detail {

// The root of the layout `rect` belongs to; none when it belongs to none.
RectTransform* LayoutRootOf(RectTransform& rect);
// Lays out the layout subtree of `root`: horizontally, then vertically.
void LayOut(RectTransform& root);

}  // namespace engine::detail
