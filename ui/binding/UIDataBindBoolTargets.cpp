/*
 * Shows a boolean result on a single component: an animation, a grayscale effect, a selectable or
 * a toggle. The four binds follow one pattern. OnRefreshData lets the base match the comparisons
 * and then fills an empty target from the bind's own object, and OnValueChanged pushes GetResult
 * into that target. The target reference is the state the two steps share, so a bind whose target
 * was not set can act only after the first step has found one.
 */
#include "ui/binding/UIDataBindBoolTargets.h"

#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"

namespace LumoBind {

namespace {

// Takes the target from the bind's own object when the field is empty.
template <class T>
void FetchWhenEmpty(const engine::Component& bind, engine::Ref<T>& target) {
    // A target that is already set is never replaced. If the object has no such component the
    // field stays empty, and the next OnRefreshData searches again.
    if (!target) target = bind.GetComponent<T>();
}

}  // namespace

// ---- UIDataBindAnimation
// --------------------------------------------------------------------------

void UIDataBindAnimation::OnRefreshData() {
    UIDataBindBool::OnRefreshData();
    FetchWhenEmpty(*this, m_Animation);
    // Playing is left to OnValueChanged; automatic play could start the clip while the result is
    // false.
    if (engine::Animation* animation = m_Animation.Get()) animation->SetPlayAutomatically(false);
}

void UIDataBindAnimation::OnValueChanged() {
    engine::Animation* animation = m_Animation.Get();
    // The clip check also protects the name lookup below, which reads through the clip pointer.
    if (animation == nullptr || animation->clip() == nullptr) return;
    const std::string name = animation->clip()->m_Name;
    // The previous result is not remembered, so each refresh that yields true calls Play again,
    // and each false one calls Stop.
    if (GetResult()) {
        animation->Play(name);
    } else {
        animation->Stop(name);
    }
}

void UIDataBindAnimation::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindBool::VisitFields(visitor);
    visitor.Field("m_Animation", m_Animation);
}

// ---- UIDataBindGray
// -------------------------------------------------------------------------------

void UIDataBindGray::OnRefreshData() {
    UIDataBindBool::OnRefreshData();
    FetchWhenEmpty(*this, m_Grayscale);
}

void UIDataBindGray::OnValueChanged() {
    LumoFramework::UIGrayscale* grayscale = m_Grayscale.Get();
    // Leaving here also skips GetResult, so without a target no comparison is evaluated or logs an
    // error.
    if (grayscale == nullptr) return;
    // A byte of the stored number: modulo 256, as the amount is a byte.
    const std::int32_t amount = GetResult() ? m_EnabledGray : m_DisabledGray;
    // The unsigned conversion comes first so that negative amounts wrap in a defined way: -1
    // becomes 255, 256 becomes 0 and 300 becomes 44.
    grayscale->SetGrayScale(static_cast<std::uint8_t>(static_cast<std::uint32_t>(amount) & 0xFFu));
}

void UIDataBindGray::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindBool::VisitFields(visitor);
    visitor.Field("m_Grayscale", m_Grayscale);
    visitor.Field("m_EnabledGray", m_EnabledGray);
    visitor.Field("m_DisabledGray", m_DisabledGray);
}

// ---- UIDataBindSelectable
// -------------------------------------------------------------------------

void UIDataBindSelectable::OnRefreshData() {
    UIDataBindBool::OnRefreshData();
    FetchWhenEmpty(*this, m_Selectable);
}

void UIDataBindSelectable::OnValueChanged() {
    // GetResult runs only when a selectable is present. The flag is written on every refresh
    // without comparing it to the current one, unlike the toggle bind.
    if (engine::Selectable* selectable = m_Selectable.Get())
        selectable->SetInteractable(GetResult());
}

void UIDataBindSelectable::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindBool::VisitFields(visitor);
    visitor.Field("m_Selectable", m_Selectable);
}

// ---- UIDataBindToggle
// -----------------------------------------------------------------------------

void UIDataBindToggle::OnRefreshData() {
    UIDataBindBool::OnRefreshData();
    FetchWhenEmpty(*this, m_Toggle);
}

void UIDataBindToggle::OnValueChanged() {
    engine::Toggle* toggle = m_Toggle.Get();
    if (toggle == nullptr) return;
    // Kept in a local because it is used twice; a second GetResult call would evaluate the
    // comparisons again and repeat any error they log.
    const bool result = GetResult();
    if (toggle->isOn() != result) toggle->SetIsOn(result);
}

void UIDataBindToggle::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindBool::VisitFields(visitor);
    visitor.Field("m_Toggle", m_Toggle);
}

}  // namespace LumoBind

// The second argument repeats the C++ base class, so the two have to be changed together.
STG_REGISTER_TYPE(LumoBind::UIDataBindAnimation, LumoBind::UIDataBindBool,
                  "LumoBind.UIDataBindAnimation");
STG_REGISTER_TYPE(LumoBind::UIDataBindGray, LumoBind::UIDataBindBool, "LumoBind.UIDataBindGray");
STG_REGISTER_TYPE(LumoBind::UIDataBindSelectable, LumoBind::UIDataBindBool,
                  "LumoBind.UIDataBindSelectable");
STG_REGISTER_TYPE(LumoBind::UIDataBindToggle, LumoBind::UIDataBindBool,
                  "LumoBind.UIDataBindToggle");
