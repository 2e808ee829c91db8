/*
 * Walks the canvas groups afresh on each call, so nothing here needs updating when one changes.
 */
#include "engine/ui/CanvasRenderer.h"

#include "engine/ui/CanvasGroup.h"

namespace engine {

float CanvasRenderer::GetInheritedAlpha() const {
    return CanvasGroup::CombinedAlpha(transform());
}

STG_REGISTER_TYPE(engine::CanvasRenderer, engine::Component, "engine.CanvasRenderer");

}  // namespace engine
