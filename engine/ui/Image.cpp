/*
 * Adds a sprite and a fill setting to the base graphic, which change its preferred size and
 * whether it has a mesh. A new sprite marks everything, while the other settings mark only the
 * mesh. Both ways into the fill amount, the setter and reading stored data, go through KeptFill,
 * so later code can rely on its range.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

namespace {

// What the fill amount keeps of a value: within 0 to 1, and 0 for a value that is not a number.
float KeptFill(float amount) {
    return std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
}

}  // namespace

void Image::SetSprite(Sprite* sprite) {
    if (m_Sprite.Get() == sprite) return;
    m_Sprite = sprite;
    SetAllDirty();
}

void Image::SetFillAmount(float amount) {
    // Limited before it is compared: 1.5 on a full image becomes 1, which is no change and marks
    // nothing.
    Change(m_FillAmount, KeptFill(amount));
}

float Image::preferredWidth() const {
    const Sprite* shown = sprite();
    // Sliced and tiled images ask for no size of their own.
    if (shown == nullptr || (m_Type != Type::Simple && m_Type != Type::Filled)) return 0.0f;
    return shown->size().x;
}

float Image::preferredHeight() const {
    const Sprite* shown = sprite();
    if (shown == nullptr || (m_Type != Type::Simple && m_Type != Type::Filled)) return 0.0f;
    return shown->size().y;
}

std::size_t Image::PopulateMesh() const {
    // Only a filled image checks the amount; the other types keep their mesh at 0.
    if (m_Type == Type::Filled && m_FillAmount <= 0.0f) return 0;
    return Graphic::PopulateMesh();
}

void Image::SetNativeSize() {
    const Sprite* shown = sprite();
    RectTransform* rect = rectTransform();
    if (shown == nullptr || rect == nullptr) return;
    // With the anchors apart, the size delta would add to the span between them: a 100 wide sprite
    // over a 300 span would come out 400 wide.
    rect->SetAnchorMax(rect->anchorMin());
    rect->SetSizeDelta(shown->size());
}

void Image::VisitFields(FieldVisitor& visitor) {
    Graphic::VisitFields(visitor);
    visitor.Field("m_Sprite", m_Sprite);
    visitor.Field("m_Type", m_Type);
    visitor.Field("m_FillMethod", m_FillMethod);
    visitor.Field("m_FillAmount", m_FillAmount);
    visitor.Field("m_FillClockwise", m_FillClockwise);
    visitor.Field("m_FillOrigin", m_FillOrigin);
    visitor.Field("m_PreserveAspect", m_PreserveAspect);
    // Stored data outside 0 to 1 reads as what the setter would have kept.
    if (visitor.isReading()) m_FillAmount = KeptFill(m_FillAmount);
}

STG_REGISTER_TYPE(engine::Image, engine::Graphic, "engine.Image");

}  // namespace engine
