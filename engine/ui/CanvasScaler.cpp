/*
 * Turns a canvas's pixel size into a scale factor and hands it to the root canvas on the same
 * object. Handle does both at once, while a changed setting only marks the canvas for an update,
 * so several changes in a row can share one recalculation.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Canvas.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 pixelSize) const {
    if (m_UiScaleMode != ScaleMode::ScaleWithScreenSize) return m_ScaleFactor;
    // Written as a negated test so that a NaN size ends here too; past it both ratios are
    // positive, as log2 needs.
    if (!(pixelSize.x > 0.0f && pixelSize.y > 0.0f && m_ReferenceResolution.x > 0.0f &&
          m_ReferenceResolution.y > 0.0f)) {
        return 1.0f;
    }
    const float widthRatio = pixelSize.x / m_ReferenceResolution.x;
    const float heightRatio = pixelSize.y / m_ReferenceResolution.y;
    // For 1600 x 600 pixels against 800 x 600 the ratios are 2 and 1: Expand gives 1, Shrink 2,
    // and a match of 0.5 gives about 1.41.
    switch (m_ScreenMatchMode) {
        case ScreenMatchMode::Expand: return Mathf::Min(widthRatio, heightRatio);
        case ScreenMatchMode::Shrink: return Mathf::Max(widthRatio, heightRatio);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Blending the ratios' logarithms keeps a screen twice as wide and half as tall at
            // factor 1 with a match of 0.5, which a plain average of the ratios would not.
            const float blended =
                Mathf::LerpUnclamped(std::log2(widthRatio), std::log2(heightRatio),
                                     Mathf::Clamp01(m_MatchWidthOrHeight));
            return std::exp2(blended);
        }
    }
}

void CanvasScaler::Handle() {
    Canvas* canvas = GetComponent<Canvas>();
    if (canvas == nullptr || !canvas->isRootCanvas()) return;
    const float factor = ComputeScaleFactor(canvas->pixelRect().size());
    // The constant factor is stored unchecked, so a zero, negative or infinite one is dropped here
    // and the canvas keeps the factor it had.
    if (factor > 0.0f && std::isfinite(factor) && factor != canvas->scaleFactor()) {
        canvas->SetScaleFactor(factor);
    }
}

void CanvasScaler::SettingChanged() {
    if (!isActiveAndEnabled()) return;
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->MarkForUpdate();
}

void CanvasScaler::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_UiScaleMode", m_UiScaleMode);
    visitor.Field("m_ScaleFactor", m_ScaleFactor);
    visitor.Field("m_ReferenceResolution", m_ReferenceResolution);
    visitor.Field("m_ScreenMatchMode", m_ScreenMatchMode);
    visitor.Field("m_MatchWidthOrHeight", m_MatchWidthOrHeight);
}

STG_REGISTER_TYPE(engine::CanvasScaler, engine::Component, "engine.CanvasScaler");

}  // namespace engine
