#pragma once
// Which clicks the click-driven binds (the change bind, the click event binds) act on.

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace LumoBind::detail {

// False while `selectable` is there with its own interactable setting off, and, with
// `skipWhenDrag`, for a click that ends a drag.
inline bool ClickCounts(const engine::Selectable* selectable, bool skipWhenDrag,
                        const engine::PointerEventData& click) {
    if (selectable != nullptr && !selectable->interactable()) return false;
    return !(skipWhenDrag && click.dragging);
}

}  // namespace LumoBind::detail
