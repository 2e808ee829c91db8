#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    m_FillAmount = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
}

void Image::SetNativeSize() {
    const Sprite* shown = sprite();
    RectTransform* rect = rectTransform();
    if (shown == nullptr || rect == nullptr) return;
    rect->SetAnchorMax(rect->anchorMin());
    rect->SetSizeDelta(shown->size());
}

void Image::VisitFields(FieldVisitor& visitor) {
    Graphic::VisitFields(visitor);
    visitor.Field("m_Sprite", m_Sprite);
    visitor.Field("m_Type", m_Type);
    visitor.Field("m_FillMethod", m_FillMethod);
    visitor.Field("m_FillAmount", m_FillAmount);
    visitor.Field("m_PreserveAspect", m_PreserveAspect);
    // Stored data outside 0 to 1 reads as what the setter would have kept.
    if (visitor.isReading()) SetFillAmount(m_FillAmount);
}

STG_REGISTER_TYPE(engine::Image, engine::Graphic, "engine.Image");

}  // namespace engine
