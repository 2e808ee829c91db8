/*
 * Drives a float on a component either at once or step by step. OnValueChanged only records the
 * target and raises m_PlayingTween; Update does the moving, reading and writing the component
 * through the virtual Current and SetCurrent. Those dereference the component, so FetchTarget or
 * HasTarget has to succeed first.
 */
#include "ui/binding/UIDataBindTween.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace LumoBind {

// ---- UIDataBindTweenBase ------------------------------------------------------------------------

void UIDataBindTweenBase::OnRefreshData() {
    if (!FetchTarget()) return;
    m_TargetValue = GetFirstValue<float>();
    SetCurrent(m_TargetValue);
    m_PlayingTween = false;
}

void UIDataBindTweenBase::OnValueChanged() {
    if (!HasTarget()) return;
    m_TargetValue = GetFirstValue<float>();
    if (m_TweenSpeed > 0.0f && engine::Application::isPlaying()) {
        // Update reads the target afresh each frame, so a change in mid-tween simply redirects the
        // movement from the value reached so far.
        m_PlayingTween = true;
        return;
    }
    SetCurrent(m_TargetValue);
    m_PlayingTween = false;
}

void UIDataBindTweenBase::Update() {
    // A speed set to 0 during a tween pauses it: the flag stays up and movement resumes once the
    // speed is positive again.
    if (!m_PlayingTween || !(m_TweenSpeed > 0.0f) || !HasTarget()) return;
    const float current = Current();
    // The one-way modes depend on this return: at the target their comparison fails, and the value
    // would set out on another lap through the range.
    if (engine::Mathf::Approximately(current, m_TargetValue)) return;
    const float step = m_TweenSpeed * engine::Time::deltaTime();
    switch (m_TweenType) {
        case ETweenType::DoubleWay: StepTowards(current, step); break;
        case ETweenType::IncreaseOnly:
            if (m_TargetValue > current) {
                StepTowards(current, step);
            } else {
                // In a range of 0 to 1 with value 0.9, target 0.2 and step 0.15, the sum 1.05
                // passes the top and 0 is set, the excess being dropped. The next frames give 0.15
                // and then 0.2.
                const float next = current + step;
                SetCurrent(next >= High() ? Low() : next);
            }
            break;
        case ETweenType::DecreaseOnly:
            if (m_TargetValue < current) {
                StepTowards(current, step);
            } else {
                // Value 0.1, target 0.8 and step 0.15 give -0.05, so the top, 1, is set; then come
                // 0.85 and 0.8.
                const float next = current - step;
                SetCurrent(next <= Low() ? High() : next);
            }
            break;
    }
}

void UIDataBindTweenBase::StepTowards(float current, float step) {
    // The comparison is strict: a step equal to the distance takes the plain move below and leaves
    // the flag up, and the approximate test in Update then holds the value.
    if (step > std::fabs(m_TargetValue - current)) {
        SetCurrent(m_TargetValue);
        m_PlayingTween = false;
        return;
    }
    SetCurrent(current < m_TargetValue ? current + step : current - step);
}

// The target and the playing flag are not visited; they are running state, set again from the
// data.
void UIDataBindTweenBase::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindSelectBase::VisitFields(visitor);
    visitor.Field("m_TweenSpeed", m_TweenSpeed);
    visitor.Field("m_TweenType", m_TweenType);
}

// ---- The three components -----------------------------------------------------------------------

bool UIDataBindImageFill::FetchTarget() {
    // A component already stored wins over the one on the object. The same holds for the slider
    // and the scrollbar.
    if (!m_Image) m_Image = GetComponent<engine::Image>();
    return HasTarget();
}

void UIDataBindImageFill::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindTweenBase::VisitFields(visitor);
    visitor.Field("m_Image", m_Image);
}

bool UIDataBindSlider::FetchTarget() {
    if (!m_Slider) m_Slider = GetComponent<engine::Slider>();
    return HasTarget();
}

void UIDataBindSlider::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindTweenBase::VisitFields(visitor);
    visitor.Field("m_Slider", m_Slider);
}

bool UIDataBindScrollbar::FetchTarget() {
    if (!m_Scrollbar) m_Scrollbar = GetComponent<engine::Scrollbar>();
    return HasTarget();
}

void UIDataBindScrollbar::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindTweenBase::VisitFields(visitor);
    visitor.Field("m_Scrollbar", m_Scrollbar);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBindTweenBase, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindTweenBase");
STG_REGISTER_TYPE(LumoBind::UIDataBindImageFill, LumoBind::UIDataBindTweenBase,
                  "LumoBind.UIDataBindImageFill");
STG_REGISTER_TYPE(LumoBind::UIDataBindSlider, LumoBind::UIDataBindTweenBase,
                  "LumoBind.UIDataBindSlider");
STG_REGISTER_TYPE(LumoBind::UIDataBindScrollbar, LumoBind::UIDataBindTweenBase,
                  "LumoBind.UIDataBindScrollbar");
