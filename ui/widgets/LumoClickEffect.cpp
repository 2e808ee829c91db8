/*
 * Awake takes the two scales once, and the pointer handlers only tween towards them. Neither
 * handler reads the live scale, so repeated presses don't compound the shrink. No pressed state is
 * kept: the handlers share just the stored target, its scales and the tweens running on it.
 */
#include "ui/widgets/LumoClickEffect.h"

#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/tween/Tween.h"

namespace LumoFramework {

void LumoClickEffect::Awake() {
    m_button = GetComponent<engine::Button>();
    if (!m_targetTsf) m_targetTsf = GetComponent<engine::RectTransform>();
    if (const engine::RectTransform* target = m_targetTsf.Get()) {
        m_atScale = target->localScale();
        // A resting scale of (1, 1, 1) with scaleValue 0.9 gives (0.9, 0.9, 0.9). Changing
        // scaleValue later has no effect on this result.
        m_targetScale = {m_atScale.x * scaleValue, m_atScale.y * scaleValue,
                         m_atScale.z * scaleValue};
    }
}

void LumoClickEffect::OnPointerDown(engine::PointerEventData& /*eventData*/) {
    engine::RectTransform* target = m_targetTsf.Get();
    if (target == nullptr) return;
    const engine::Button* button = m_button.Get();
    // An object without a button counts as pressable.
    if (button == nullptr || (button->enabled() && button->interactable())) {
        engine::ScaleTo(target, m_targetScale, scaleTime).SetEase(ease);
    }
}

void LumoClickEffect::OnPointerUp(engine::PointerEventData& /*eventData*/) {
    engine::RectTransform* target = m_targetTsf.Get();
    if (target == nullptr) return;
    // Ends a shrink still under way, so that it can't compete with the scale back.
    engine::KillTweens(target);
    engine::ScaleTo(target, m_atScale, popTime).SetEase(ease);
}

void LumoClickEffect::OnDestroy() {
    if (engine::RectTransform* target = m_targetTsf.Get()) engine::KillTweens(target);
}

void LumoClickEffect::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("targetTsf", m_targetTsf);
    visitor.Field("scaleValue", scaleValue);
    visitor.Field("scaleTime", scaleTime);
    visitor.Field("popTime", popTime);
    visitor.Field("ease", ease);
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::LumoClickEffect, engine::Component,
                  "LumoFramework.LumoClickEffect");
