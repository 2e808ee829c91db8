/*
 * Turns clicks, enabling and data-change notifications into raises of a bind's named event, and
 * registers the bind classes as engine types. A click enters at OnPointerClick, passes the click
 * gate and reaches the virtual OnUIEvent, which the int, string and pointer-data binds override
 * only to pass a different argument. The raises go through RaiseWith, so a bind without an event
 * stays silent. The value-change binds keep their logic in the header's template and take only the
 * missing-element log and their registrations from here.
 */
#include "ui/binding/UIEventBinds.h"

#include "engine/core/TypeInfo.h"
#include "engine/core/Value.h"
#include "ui/binding/detail/ClickGate.h"

namespace LumoBind {

// ---- Clicks -------------------------------------------------------------------------------------

void UIEventBindClick::Awake() {
    // A stored selectable wins over one on the object. If neither exists the field stays empty,
    // and no interactable setting can block the click.
    if (!m_Selectable) m_Selectable = GetComponent<engine::Selectable>();
}

// The gate gets the selectable as a plain pointer, which may be null. Subclasses override
// OnUIEvent rather than this method, so they all share the same filtering.
void UIEventBindClick::OnPointerClick(engine::PointerEventData& eventData) {
    if (detail::ClickCounts(m_Selectable.Get(), m_SkipWhenDrag, eventData)) OnUIEvent(eventData);
}

void UIEventBindClick::OnUIEvent(engine::PointerEventData&) {
    // Without type arguments this fits only a parameterless event, in line with the empty
    // m_BaseFilterParamType.
    RaiseWith([](UIEventBase& event) { UIEventBaseHelper::Invoke(event); });
}

void UIEventBindClick::VisitFields(engine::FieldVisitor& visitor) {
    // Each override visits its base first; leaving the call out would hide the inherited fields,
    // such as the event name, from the visitor.
    UIEventBind::VisitFields(visitor);
    visitor.Field("m_Selectable", m_Selectable);
    visitor.Field("m_SkipWhenDrag", m_SkipWhenDrag);
}

void UIEventBindClickInt::OnUIEvent(engine::PointerEventData&) {
    RaiseWith([this](UIEventBase& event) {
        // The parameter is read at the click, so a value assigned to the public field later is
        // used by the next raise. The explicit type must agree with the Int in m_FilterParamType.
        UIEventBaseHelper::Invoke<std::int32_t>(event, m_ExtraParam);
    });
}

void UIEventBindClickInt::VisitFields(engine::FieldVisitor& visitor) {
    UIEventBindClick::VisitFields(visitor);
    visitor.Field("m_ExtraParam", m_ExtraParam);
}

void UIEventBindClickString::OnUIEvent(engine::PointerEventData&) {
    RaiseWith([this](UIEventBase& event) {
        UIEventBaseHelper::Invoke<std::string>(event, m_ExtraParam);
    });
}

void UIEventBindClickString::VisitFields(engine::FieldVisitor& visitor) {
    UIEventBindClick::VisitFields(visitor);
    visitor.Field("m_ExtraParam", m_ExtraParam);
}

void UIEventBindClickPointerData::OnUIEvent(engine::PointerEventData& eventData) {
    // The value wraps the address and copies nothing, so handlers see the very record the engine
    // passed in.
    const engine::Value record = engine::Value::Pointer(&eventData);
    RaiseWith([&](UIEventBase& event) { UIEventBaseHelper::Invoke<engine::Value>(event, record); });
}

// ---- Value changes ------------------------------------------------------------------------------

void detail::LogMissingElement(const engine::Component& bind) {
    // Kept out of the template so that the nine value-change binds share one copy. The bind is
    // also handed over as the log's context.
    LumoFramework::Logger::LogErrorContext(
        &bind, bind.sceneObject()->name() + " 没有找到要监听的UI组件 请检查");
}

// ---- Enabling and data changes ------------------------------------------------------------------

void UIEventBindActive::Raise(bool enabled) {
    RaiseWith([&](UIEventBase& event) {
        // The argument order must match m_FilterParamType, SceneObject then Bool: enabling raises
        // (object, true) and disabling (object, false).
        UIEventBaseHelper::Invoke<engine::SceneObject*, bool>(event, sceneObject(), enabled);
    });
}

// The subscription lasts from here to OnDestroy, so disabling the bind does not end it. Without a
// change bind nothing is subscribed and nothing is logged.
void UIEventBindChangeDataValue::Start() {
    if (!m_UIDataBindChange) m_UIDataBindChange = GetComponent<UIDataBindChange>();
    if (UIDataBindChange* change = m_UIDataBindChange.Get()) change->AddChangeAction(Listener());
}

void UIEventBindChangeDataValue::OnDestroy() {
    // Listener() builds a new delegate on each call, so removal depends on it naming the same
    // object and method as the one added in Start.
    if (UIDataBindChange* change = m_UIDataBindChange.Get()) change->RemoveChangeAction(Listener());
}

void UIEventBindChangeDataValue::Changed() {
    RaiseWith([](UIEventBase& event) { UIEventBaseHelper::Invoke(event); });
}

void UIEventBindChangeDataValue::VisitFields(engine::FieldVisitor& visitor) {
    UIEventBind::VisitFields(visitor);
    visitor.Field("m_UIDataBindChange", m_UIDataBindChange);
}

}  // namespace LumoBind

// The value-change binds' bases are templates: each registers with UIEventBind as its base.
STG_REGISTER_TYPE(LumoBind::UIEventBindClick, LumoBind::UIEventBind, "LumoBind.UIEventBindClick");
// Names the direct base UIEventBindClick, as the C++ class does, while the value-change binds
// below name UIEventBind.
STG_REGISTER_TYPE(LumoBind::UIEventBindClickInt, LumoBind::UIEventBindClick,
                  "LumoBind.UIEventBindClickInt");
STG_REGISTER_TYPE(LumoBind::UIEventBindClickString, LumoBind::UIEventBindClick,
                  "LumoBind.UIEventBindClickString");
STG_REGISTER_TYPE(LumoBind::UIEventBindClickPointerData, LumoBind::UIEventBindClick,
                  "LumoBind.UIEventBindClickPointerData");
STG_REGISTER_TYPE(LumoBind::UIEventBindDropdown, LumoBind::UIEventBind,
                  "LumoBind.UIEventBindDropdown");
STG_REGISTER_TYPE(LumoBind::UIEventBindDropdownRich, LumoBind::UIEventBind,
                  "LumoBind.UIEventBindDropdownRich");
STG_REGISTER_TYPE(LumoBind::UIEventBindInputField, LumoBind::UIEventBind,
                  "LumoBind.UIEventBindInputField");
STG_REGISTER_TYPE(LumoBind::UIEventBindInputFieldRich, LumoBind::UIEventBind,
                  "LumoBind.UIEventBindInputFieldRich");
STG_REGISTER_TYPE(LumoBind::UIEventBindInputFieldEnd, LumoBind::UIEventBind,
                  "LumoBind.UIEventBindInputFieldEnd");
STG_REGISTER_TYPE(LumoBind::UIEventBindInputFieldEndRich, LumoBind::UIEventBind,
                  "LumoBind.UIEventBindInputFieldEndRich");
STG_REGISTER_TYPE(LumoBind::UIEventBindScrollbar, LumoBind::UIEventBind,
                  "LumoBind.UIEventBindScrollbar");
STG_REGISTER_TYPE(LumoBind::UIEventBindSlider, LumoBind::UIEventBind, "LumoBind.UIEventBindSlider");
STG_REGISTER_TYPE(LumoBind::UIEventBindToggle, LumoBind::UIEventBind, "LumoBind.UIEventBindToggle");
STG_REGISTER_TYPE(LumoBind::UIEventBindActive, LumoBind::UIEventBind, "LumoBind.UIEventBindActive");
STG_REGISTER_TYPE(LumoBind::UIEventBindChangeDataValue, LumoBind::UIEventBind,
                  "LumoBind.UIEventBindChangeDataValue");
