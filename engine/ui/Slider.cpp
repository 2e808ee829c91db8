/*
 * Turns a requested number into one the control may keep, and the kept number into anchors. Set
 * applies the control's Kept, stores a changed result, places the rectangles and then notifies;
 * changes of bounds, whole numbers or steps go through Rekeep, so the old value meets the new
 * rule. Reading stored data bypasses Set: each concrete control applies Kept itself without
 * notifying, and OnEnable places the rectangles.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

namespace {

// A number that is not one counts as the low end.
float Finite(float value, float fallback) {
    // NaN is unequal even to itself, so once kept it would make Set see a change and notify on
    // every call.
    return std::isnan(value) ? fallback : value;
}

// Places `rect` along the direction's axis between the fractions `from` and `to` of the track,
// counted from the direction's start.
void PlaceAlong(RectTransform* rect, SlideDirection direction, float from, float to) {
    if (rect == nullptr) return;
    const bool vertical =
        direction == SlideDirection::BottomToTop || direction == SlideDirection::TopToBottom;
    const bool reversed =
        direction == SlideDirection::RightToLeft || direction == SlideDirection::TopToBottom;
    // A reversed direction counts from the far end, so the span is mirrored and its ends swap to
    // keep low below high: 0 to 0.25 becomes 0.75 to 1.
    const float low = reversed ? 1.0f - to : from;
    const float high = reversed ? 1.0f - from : to;
    // Both anchors are copied whole so that the other axis keeps its values.
    Vector2 anchorMin = rect->anchorMin();
    Vector2 anchorMax = rect->anchorMax();
    (vertical ? anchorMin.y : anchorMin.x) = low;
    (vertical ? anchorMax.y : anchorMax.x) = high;
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
}

}  // namespace

// ---- SlidingControl -----------------------------------------------------------------------------

void SlidingControl::Set(float value, bool notify) {
    const float kept = Kept(value);
    // Compared after Kept, so a request that clamps to the current value does nothing: at 1 in a
    // range of 0 to 1, setting 5 raises no event.
    if (kept == m_Value) return;
    m_Value = kept;
    UpdateVisuals();
    if (notify) m_OnValueChanged.RaiseCatching(nullptr, kept);
}

void SlidingControl::Rekeep() {
    Set(m_Value, true);
    // Set returns early when the value stands, yet its place may have moved: 5 sits at 0.5 of 0 to
    // 10 but at 0.25 of 0 to 20.
    UpdateVisuals();
}

void SlidingControl::SetDirection(Direction direction) {
    m_Direction = direction;
    UpdateVisuals();
}

void SlidingControl::SetHandleRect(RectTransform* rect) {
    m_HandleRect = rect;
    UpdateVisuals();
}

// The value is left to the derived controls, whose Kept depends on settings they read themselves.
void SlidingControl::VisitFields(FieldVisitor& visitor) {
    Selectable::VisitFields(visitor);
    visitor.Field("m_HandleRect", m_HandleRect);
    visitor.Field("m_Direction", m_Direction);
}

// ---- Slider -------------------------------------------------------------------------------------

float Slider::Kept(float value) const {
    float kept = Mathf::Clamp(Finite(value, m_MinValue), m_MinValue, m_MaxValue);
    if (m_WholeNumbers) kept = std::round(kept);
    return kept;
}

float Slider::normalizedValue() const {
    return Mathf::Approximately(m_MinValue, m_MaxValue)
               ? 0.0f
               : Mathf::InverseLerp(m_MinValue, m_MaxValue, m_Value);
}

void Slider::SetNormalizedValue(float fraction) {
    // The result still passes through Kept: 0.25 of 10 to 20 is 12.5, which whole numbers round to
    // 13, so normalizedValue then gives 0.3.
    SetValue(Mathf::Lerp(m_MinValue, m_MaxValue, Finite(fraction, 0.0f)));
}

void Slider::SetMinValue(float min) {
    m_MinValue = Finite(min, 0.0f);
    Rekeep();
}

void Slider::SetMaxValue(float max) {
    m_MaxValue = Finite(max, 0.0f);
    Rekeep();
}

void Slider::SetWholeNumbers(bool whole) {
    m_WholeNumbers = whole;
    Rekeep();
}

void Slider::SetFillRect(RectTransform* rect) {
    m_FillRect = rect;
    UpdateVisuals();
}

void Slider::UpdateVisuals() const {
    const float at = normalizedValue();
    PlaceAlong(m_FillRect.Get(), direction(), 0.0f, at);
    // A span of no length puts both anchors on the value.
    PlaceAlong(handleRect(), direction(), at, at);
}

void Slider::VisitFields(FieldVisitor& visitor) {
    SlidingControl::VisitFields(visitor);
    visitor.Field("m_FillRect", m_FillRect);
    visitor.Field("m_MinValue", m_MinValue);
    visitor.Field("m_MaxValue", m_MaxValue);
    visitor.Field("m_WholeNumbers", m_WholeNumbers);
    visitor.Field("m_Value", m_Value);
    // Has to follow the reads above, since Kept uses the bounds and the whole-number setting.
    if (visitor.isReading()) m_Value = Kept(m_Value);
}

// ---- Scrollbar ----------------------------------------------------------------------------------

float Scrollbar::Kept(float value) const {
    float kept = Mathf::Clamp01(Finite(value, 0.0f));
    if (m_NumberOfSteps > 1) {
        // Five steps have four gaps between them: 0.3 times 4 is 1.2, rounds to 1 and is kept as
        // 0.25. Above 1 the divisor is at least 1.
        const float steps = static_cast<float>(m_NumberOfSteps - 1);
        kept = std::round(kept * steps) / steps;
    }
    return kept;
}

void Scrollbar::SetSize(float size) {
    m_Size = Mathf::Clamp01(Finite(size, 0.0f));
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    m_NumberOfSteps = steps;
    Rekeep();
}

void Scrollbar::UpdateVisuals() const {
    // The handle's start travels only the part of the track its size leaves free, so it never runs
    // past the end: with size 0.2, value 1 covers 0.8 to 1 and value 0.5 covers 0.4 to 0.6.
    const float start = m_Value * (1.0f - m_Size);
    PlaceAlong(handleRect(), direction(), start, start + m_Size);
}

void Scrollbar::VisitFields(FieldVisitor& visitor) {
    SlidingControl::VisitFields(visitor);
    visitor.Field("m_Value", m_Value);
    visitor.Field("m_Size", m_Size);
    visitor.Field("m_NumberOfSteps", m_NumberOfSteps);
    if (visitor.isReading()) {
        m_Size = Mathf::Clamp01(Finite(m_Size, 0.0f));
        m_Value = Kept(m_Value);
    }
}

STG_REGISTER_TYPE(engine::SlidingControl, engine::Selectable, "engine.SlidingControl");
STG_REGISTER_TYPE(engine::Slider, engine::SlidingControl, "engine.Slider");
STG_REGISTER_TYPE(engine::Scrollbar, engine::SlidingControl, "engine.Scrollbar");

}  // namespace engine
