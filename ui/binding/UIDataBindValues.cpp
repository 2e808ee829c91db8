/*
 * Copies the first selected value onto a component: a drop-down's index, a graphic's colour, a
 * rectangle's position, rotation, scale or size, or the name of an animation clip to play. For the
 * drop-down, colour and animation binds, OnRefreshData finds the component and OnValueChanged
 * applies the value, doing nothing when the component is absent. The rectangle binds supply only
 * an Apply step for a transform handed to them. The drop-down is the one that also works
 * backwards, writing the user's choice into the data.
 */
#include "ui/binding/UIDataBindValues.h"

#include <algorithm>
#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "foundation/Logger.h"

namespace LumoBind {

using LumoFramework::Logger;

// ---- UIDataBindDropdown -------------------------------------------------------------------------

UIDataBindDropdown::~UIDataBindDropdown() {
    // The drop-down may outlive the bind: its list must not keep calling into it.
    if (engine::Dropdown* dropdown = m_Dropdown.Get()) {
        // The pair of object and method must match the one added in OnRefreshData. If the
        // drop-down went first, the reference gives null and there is nothing to remove.
        dropdown->onValueChanged().Remove({this, &UIDataBindDropdown::DropdownChanged});
    }
}

void UIDataBindDropdown::OnRefreshData() {
    if (!m_Dropdown) m_Dropdown = GetComponent<engine::Dropdown>();
    if (engine::Dropdown* dropdown = m_Dropdown.Get()) {
        dropdown->onValueChanged().Add({this, &UIDataBindDropdown::DropdownChanged});
    }
}

void UIDataBindDropdown::OnValueChanged() {
    engine::Dropdown* dropdown = m_Dropdown.Get();
    if (dropdown == nullptr) return;
    const std::int32_t index = GetFirstValue<std::int32_t>();
    // When the drop-down already stands at the index, nothing is set, so a choice that
    // DropdownChanged has just stored does not come back as a second SetValue.
    if (index != dropdown->value()) dropdown->SetValue(index);
}

// The way back from component to data: the index chosen in the drop-down goes into the first
// selected data.
void UIDataBindDropdown::DropdownChanged(int index) {
    SetFirstValue<std::int32_t>(index, false);
}

void UIDataBindDropdown::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindSelectBase::VisitFields(visitor);
    visitor.Field("m_Dropdown", m_Dropdown);
}

// ---- UIDataBindColor ----------------------------------------------------------------------------

void UIDataBindColor::OnRefreshData() {
    if (!m_Graphic) m_Graphic = GetComponent<engine::Graphic>();
}

void UIDataBindColor::OnValueChanged() {
    if (engine::Graphic* graphic = m_Graphic.Get()) {
        // The colour passed in has zero alpha, so where it serves as the fallback the graphic
        // turns fully transparent instead of keeping its previous colour.
        graphic->SetColor(GetFirstValue<engine::Color>(engine::Color(0.0f, 0.0f, 0.0f, 0.0f)));
    }
}

void UIDataBindColor::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindSelectBase::VisitFields(visitor);
    visitor.Field("m_Graphic", m_Graphic);
}

// ---- The rectangle binds ------------------------------------------------------------------------

void UIDataBindRectPos2::Apply(engine::RectTransform& rect) {
    const engine::Vector2 value = GetFirstValue<engine::Vector2>();
    // The depth is always 0: a value of (30, -5) is placed at (30, -5, 0). Data that must set z
    // needs the three-component bind, which goes through the same Place.
    Place(rect, engine::Vector3(value.x, value.y, 0.0f));
}

void UIDataBindRectPos3::Apply(engine::RectTransform& rect) {
    Place(rect, GetFirstValue<engine::Vector3>());
}

void UIDataBindRectRot1::Apply(engine::RectTransform& rect) {
    // The float is a factor on the stored Euler angles, not an angle itself: with m_TargetRot at
    // (0, 0, 90), a value of 0.5 gives (0, 0, 45) and 0 gives no rotation.
    rect.SetRotation(engine::Quaternion::Euler(m_TargetRot * GetFirstValue<float>()));
}

void UIDataBindRectRot1::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindRect::VisitFields(visitor);
    visitor.Field("m_TargetRot", m_TargetRot);
}

void UIDataBindRectRot3::Apply(engine::RectTransform& rect) {
    // Here the data holds the Euler angles themselves, with no stored vector to scale.
    rect.SetRotation(engine::Quaternion::Euler(GetFirstValue<engine::Vector3>()));
}

void UIDataBindRectScale1::Apply(engine::RectTransform& rect) {
    // The stored vector sets the proportions and the float scales them: (1, 2, 1) with 1.5 becomes
    // (1.5, 3, 1.5), and a value of 0 collapses the rectangle.
    rect.SetLocalScale(m_Target * GetFirstValue<float>());
}

void UIDataBindRectScale1::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindRect::VisitFields(visitor);
    visitor.Field("m_Target", m_Target);
}

void UIDataBindRectScale3::Apply(engine::RectTransform& rect) {
    rect.SetLocalScale(GetFirstValue<engine::Vector3>());
}

void UIDataBindRectSize::Apply(engine::RectTransform& rect) {
    rect.SetSizeDelta(GetFirstValue<engine::Vector2>());
}

// ---- UIDataBindAnimationByName ------------------------------------------------------------------

void UIDataBindAnimationByName::OnRefreshData() {
    if (!m_Animation) m_Animation = GetComponent<engine::Animation>();
    // Playing is left to OnValueChanged, so that a clip starts because the data names it and not
    // by itself.
    if (engine::Animation* animation = m_Animation.Get()) animation->SetPlayAutomatically(false);
}

void UIDataBindAnimationByName::OnValueChanged() {
    engine::Animation* animation = m_Animation.Get();
    if (animation == nullptr) return;
    const std::optional<std::string> name = GetFirstValue<std::optional<std::string>>();
    // An absent or empty name means no request: it neither logs nor stops a clip that is already
    // running.
    if (!name || name->empty()) return;
    // The name is checked against the stored list, not against the component, so a clip missing
    // from the list is logged and not played even if the component has it. The match is exact:
    // with "open" listed, "Open" fails.
    if (std::find(m_AllClipName.begin(), m_AllClipName.end(), *name) != m_AllClipName.end()) {
        animation->Play(*name);
        return;
    }
    Logger::LogErrorContext(this,
                            sceneObject()->name() + " 播放失败 请检查动画名称是否存在 " + *name);
}

void UIDataBindAnimationByName::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindSelectBase::VisitFields(visitor);
    visitor.Field("m_Animation", m_Animation);
    visitor.Field("m_AllClipName", m_AllClipName);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBindDropdown, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindDropdown");
STG_REGISTER_TYPE(LumoBind::UIDataBindColor, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindColor");
// The rectangle types are registered directly under UIDataBindSelectBase, although their field
// visiting passes through UIDataBindRect.
STG_REGISTER_TYPE(LumoBind::UIDataBindRectPos2, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindRectPos2");
STG_REGISTER_TYPE(LumoBind::UIDataBindRectPos3, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindRectPos3");
STG_REGISTER_TYPE(LumoBind::UIDataBindRectRot1, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindRectRot1");
STG_REGISTER_TYPE(LumoBind::UIDataBindRectRot3, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindRectRot3");
STG_REGISTER_TYPE(LumoBind::UIDataBindRectScale1, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindRectScale1");
STG_REGISTER_TYPE(LumoBind::UIDataBindRectScale3, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindRectScale3");
STG_REGISTER_TYPE(LumoBind::UIDataBindRectSize, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindRectSize");
STG_REGISTER_TYPE(LumoBind::UIDataBindAnimationByName, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindAnimationByName");
