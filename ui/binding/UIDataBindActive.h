#pragma once
// Boolean binds that show their result as activity: of the bind's own object, with optional fades
// (UIDataBindActive), or of other components and objects, at once or after a delay
// (UIDataBindActiveComponent, UIDataBindActiveComponents, UIDataBindActiveSceneObjects). Each is a
// UIDataBindBool (UIDataBindBool.h): every refresh takes GetResult() and applies it.
//
// UIDataBindActive, by m_TransitionMode:
//
// | mode    | result true                                  | result false                      |
// |---------|----------------------------------------------|-----------------------------------|
// | Instant | active                                       | inactive                          |
// | FadeOut | alpha 1, active                              | alpha 1, fade to 0, then inactive |
// | FadeIn  | active, alpha 0, fade to 1, then active      | inactive at once                  |
// | Fade    | active, fade from the present alpha to 1     | fade from the present alpha to 0, |
// |         |                                              | then inactive                     |
// | other   | active, and "不支持的功能 {0}" is logged       | inactive, and the same error      |
//
// The fades work on m_CanvasGroup, or on the canvas group of the bind's object (added when it has
// none, and remembered). A fade takes m_TransitionTime seconds of scaled time, frame by frame
// (alpha = start + clamp01(1 - left / time) × (target - start)), and then sets the canvas group's
// own object active or inactive. At most one fade runs: a new result stops the running one, so
// Fade reverses smoothly from where it was. A transition time of 0 or less ends the fade at once
// with the target alpha set: left where it was, a fade-in from 0 would show its object invisible.
//
// The delayed binds apply their result to their targets (a component's enabled flag, an object's
// activity; targets gone since are skipped) at once in Instant mode, and in any other mode
// m_TransitionTime seconds of scaled time after the change. That delay is read at the first
// delayed change and kept. Pending applications are not cancelled by later changes: each applies
// its own result, in the order of the changes; destroying the bind drops them. Without a target
// (UIDataBindActiveComponent) a refresh does nothing.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/EnumNames.h"
#include "ui/binding/UIDataBindBool.h"

namespace LumoBind {

enum class UITransitionModeEnum : std::int32_t {
    Instant = 0,
    Fade = 1,
    FadeIn = 2,
    FadeOut = 3,
};

class UIDataBindActive : public UIDataBindBool {
public:
    UITransitionModeEnum m_TransitionMode = UITransitionModeEnum::Instant;
    float m_TransitionTime = 0.5f;

    engine::CanvasGroup* canvasGroup() const { return m_CanvasGroup.Get(); }

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnValueChanged() override;

private:
    engine::Routine Fade(engine::Ref<engine::CanvasGroup> group, float targetAlpha, bool active);
    void StartFade(engine::CanvasGroup* group, float targetAlpha, bool active);

    engine::Ref<engine::CanvasGroup> m_CanvasGroup;
    engine::RoutineHandle m_fade;
};

// What the three delayed binds share: the transition settings and the pending applications.
class UIDataBindActiveDelayed : public UIDataBindBool {
public:
    UITransitionModeEnum m_TransitionMode = UITransitionModeEnum::Instant;
    float m_TransitionTime = 0.1f;

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    UIDataBindActiveDelayed() = default;

    void OnValueChanged() override;
    // Whether there is a target field to apply to.
    virtual bool HasTargets() const { return true; }
    virtual void Apply(bool result) = 0;

private:
    engine::Routine ApplyAfterDelay(double seconds, bool result);

    std::optional<double> m_delay;  // fixed at the first delayed change
    engine::RoutineHandle m_lastApplication;
};

class UIDataBindActiveComponent : public UIDataBindActiveDelayed {
public:
    engine::Component* target() const { return m_Target.Get(); }
    void SetTarget(engine::Component* target) { m_Target = target; }

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    bool HasTargets() const override { return static_cast<bool>(m_Target); }
    void Apply(bool result) override;

private:
    engine::Ref<engine::Component> m_Target;
};

class UIDataBindActiveComponents : public UIDataBindActiveDelayed {
public:
    std::vector<engine::Ref<engine::Component>> m_Targets;

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void Apply(bool result) override;
};

class UIDataBindActiveSceneObjects : public UIDataBindActiveDelayed {
public:
    std::vector<engine::Ref<engine::SceneObject>> m_Targets;

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void Apply(bool result) override;
};

}  // namespace LumoBind

template <>
struct LumoFramework::EnumNames<LumoBind::UITransitionModeEnum> {
    using E = LumoBind::UITransitionModeEnum;
    static constexpr EnumEntry<E> Items[] = {
        {E::Instant, "Instant"}, {E::Fade, "Fade"}, {E::FadeIn, "FadeIn"}, {E::FadeOut, "FadeOut"}};
};
