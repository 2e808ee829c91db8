/*
 * Turns a bind's boolean result into visible activity along two separate paths. UIDataBindActive
 * switches its own object directly or hands the change to a fade routine, whose handle it keeps so
 * that the next result can stop it. The delayed binds share one change handler that either applies
 * the result immediately or starts a waiting routine, and each concrete bind supplies the final
 * step through Apply. Both paths take the result once, when the change arrives, and the routines
 * carry that value with them.
 */
#include "ui/binding/UIDataBindActive.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "foundation/Logger.h"
#include "foundation/SceneObjectExtensions.h"

namespace LumoBind {

// ---- UIDataBindActive
// -----------------------------------------------------------------------------

void UIDataBindActive::OnValueChanged() {
    engine::SceneObject* self = sceneObject();
    if (self == nullptr) return;
    const bool result = GetResult();
    // Instant leaves before the canvas group lookup, so an object that uses this mode gets no
    // group added.
    if (m_TransitionMode == UITransitionModeEnum::Instant) {
        self->SetActive(result);
        return;
    }
    if (!m_CanvasGroup) {
        m_CanvasGroup =
            LumoFramework::SceneObjectExtensions::GetOrAddComponent<engine::CanvasGroup>(self);
    }
    engine::CanvasGroup* group = m_CanvasGroup.Get();
    // The old fade has to stop before any alpha is written below: it would go on overwriting the
    // alpha each frame and finally set the activity of an outdated result.
    engine::StopRoutine(m_fade);
    switch (m_TransitionMode) {
        case UITransitionModeEnum::FadeOut:
            // Fade takes its starting alpha from the group, so the 1 must be written before
            // StartFade.
            group->SetAlpha(1.0f);
            if (result) {
                self->SetActive(true);
            } else {
                StartFade(group, 0.0f, false);
            }
            return;
        case UITransitionModeEnum::FadeIn:
            if (!result) {
                self->SetActive(false);
                return;
            }
            // The object becomes active before the fade because the routine sets activity only at
            // its end; otherwise the rising alpha would not be seen.
            self->SetActive(true);
            group->SetAlpha(0.0f);
            StartFade(group, 1.0f, true);
            return;
        // No alpha is written here, so the fade starts from the present value. A fade-out stopped
        // at 0.4 rises from 0.4 to 1, and takes the full m_TransitionTime for that shorter way.
        case UITransitionModeEnum::Fade:
            if (result) self->SetActive(true);
            StartFade(group, result ? 1.0f : 0.0f, result);
            return;
        default:
            self->SetActive(result);
            LumoFramework::Logger::LogError("不支持的功能 {0}",
                                            static_cast<std::int32_t>(m_TransitionMode));
            return;
    }
}

// Overwrites m_fade without stopping what it referred to, so the caller must have stopped the
// earlier fade.
void UIDataBindActive::StartFade(engine::CanvasGroup* group, float targetAlpha, bool active) {
    m_fade = engine::StartRoutine(this, Fade(group, targetAlpha, active));
}

// The group arrives as a Ref because the routine outlives the call that started it, and the group
// can disappear between two frames.
engine::Routine UIDataBindActive::Fade(engine::Ref<engine::CanvasGroup> group, float targetAlpha,
                                       bool active) {
    // The duration is copied, so changing m_TransitionTime affects the next fade and not a running
    // one.
    const float time = m_TransitionTime;
    float leftTime = time;
    const float alphaStart = group ? group->alpha() : 0.0f;
    while (leftTime > 0.0f) {
        // Waiting comes before subtracting, so the first step uses the delta time of the following
        // frame.
        co_yield nullptr;
        if (!group) co_return;
        leftTime -= engine::Time::deltaTime();
        // With time 0.5 and 0.3 left, progress is 0.4, and a fade from 1 to 0 stands at 0.6. A
        // last step that overshoots to -0.01 gives 1.02, clamped to 1, so the alpha ends on the
        // target. The division is reached only with time above 0.
        const float progress = engine::Mathf::Clamp01(1.0f - leftTime / time);
        group->SetAlpha(alphaStart + progress * (targetAlpha - alphaStart));
    }
    // Covers a duration of 0 or less, where the loop and its own check never ran.
    if (!group) co_return;
    // Without a transition the target alpha is set here: a fade-in would otherwise show its
    // object at the alpha 0 it starts from.
    if (time <= 0.0f) group->SetAlpha(targetAlpha);
    group->sceneObject()->SetActive(active);
}

void UIDataBindActive::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindBool::VisitFields(visitor);
    visitor.Field("m_TransitionMode", m_TransitionMode);
    visitor.Field("m_TransitionTime", m_TransitionTime);
    visitor.Field("m_CanvasGroup", m_CanvasGroup);
}

// ---- The delayed binds
// ----------------------------------------------------------------------------

void UIDataBindActiveDelayed::OnValueChanged() {
    if (!HasTargets()) return;
    const bool result = GetResult();
    if (m_TransitionMode == UITransitionModeEnum::Instant) {
        Apply(result);
        return;
    }
    // The optional tells "not read yet" from a stored delay of 0.
    if (!m_delay) m_delay = m_TransitionTime;
    // Replacing the handle leaves earlier waits running: with a delay of 0.1, true at 0 and false
    // at 0.05 are applied at about 0.1 and 0.15.
    m_lastApplication = engine::StartRoutine(this, ApplyAfterDelay(*m_delay, result));
}

engine::Routine UIDataBindActiveDelayed::ApplyAfterDelay(double seconds, bool result) {
    co_yield engine::WaitForSeconds(seconds);
    // Asked again because the target can vanish during the wait.
    if (HasTargets()) Apply(result);
}

void UIDataBindActiveDelayed::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindBool::VisitFields(visitor);
    visitor.Field("m_TransitionMode", m_TransitionMode);
    visitor.Field("m_TransitionTime", m_TransitionTime);
}

void UIDataBindActiveComponent::Apply(bool result) {
    if (engine::Component* target = m_Target.Get()) target->SetEnabled(result);
}

void UIDataBindActiveComponent::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindActiveDelayed::VisitFields(visitor);
    visitor.Field("m_Target", m_Target);
}

void UIDataBindActiveComponents::Apply(bool result) {
    // An empty list simply does nothing here; HasTargets stays true for the list binds, so the
    // delay is still started.
    for (const engine::Ref<engine::Component>& each : m_Targets) {
        if (engine::Component* target = each.Get()) target->SetEnabled(result);
    }
}

void UIDataBindActiveComponents::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindActiveDelayed::VisitFields(visitor);
    visitor.Field("m_Targets", m_Targets);
}

void UIDataBindActiveSceneObjects::Apply(bool result) {
    for (const engine::Ref<engine::SceneObject>& each : m_Targets) {
        if (engine::SceneObject* target = each.Get()) target->SetActive(result);
    }
}

void UIDataBindActiveSceneObjects::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindActiveDelayed::VisitFields(visitor);
    visitor.Field("m_Targets", m_Targets);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBindActive, LumoBind::UIDataBindBool,
                  "LumoBind.UIDataBindActive");
STG_REGISTER_TYPE(LumoBind::UIDataBindActiveDelayed, LumoBind::UIDataBindBool,
                  "LumoBind.UIDataBindActiveDelayed");
STG_REGISTER_TYPE(LumoBind::UIDataBindActiveComponent, LumoBind::UIDataBindActiveDelayed,
                  "LumoBind.UIDataBindActiveComponent");
STG_REGISTER_TYPE(LumoBind::UIDataBindActiveComponents, LumoBind::UIDataBindActiveDelayed,
                  "LumoBind.UIDataBindActiveComponents");
STG_REGISTER_TYPE(LumoBind::UIDataBindActiveSceneObjects, LumoBind::UIDataBindActiveDelayed,
                  "LumoBind.UIDataBindActiveSceneObjects");
