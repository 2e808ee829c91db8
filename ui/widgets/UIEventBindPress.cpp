/*
 * Turns a held pointer into an event through a countdown: pointer down registers OnPressEnd, while
 * pointer up and disabling remove it. Pointer exit cancels nothing and just leaves a flag for
 * OnPressEnd to read. Adding and removing both build the callback with PressEndCallback, so they
 * name the same countdown.
 */
#include "ui/widgets/UIEventBindPress.h"

#include <cmath>

#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/TestPointer.h"
#include "ui/binding/UIBindCommon.h"
#include "ui/binding/UIEventBaseHelper.h"

namespace LumoBind {

namespace {

// Reads live input because OnPressEnd receives no event data; both ends of the press are thus
// measured from the same source.
engine::Vector2 PointerPosition() {
    const engine::Vector3 position = engine::Input::mousePosition();
    return {position.x, position.y};
}

}  // namespace

void UIEventBindPress::Awake() {
    if (!m_Selectable) m_Selectable = GetComponent<engine::Selectable>();
}

void UIEventBindPress::OnPointerDown(engine::PointerEventData& /*eventData*/) {
    m_PointerExit = false;
    m_LastPos = PointerPosition();
    if (m_PressTime <= 0.0f) {
        // The interactable check still applies on this path, but m_SkipExit can't block it, since
        // m_PointerExit was just cleared.
        OnPressEnd(0.0, 0.0, 0.0);
        return;
    }
    const auto timers = LumoFramework::CountDownMgr::Inst();
    if (timers == nullptr) return;
    timers->Remove(PressEndCallback());
    timers->Add(PressEndCallback(), m_PressTime, false);
}

void UIEventBindPress::OnPointerUp(engine::PointerEventData& /*eventData*/) {
    CancelPressEnd();
}

void UIEventBindPress::OnPointerExit(engine::PointerEventData& /*eventData*/) {
    m_PointerExit = true;
}

void UIEventBindPress::OnDisable() {
    CancelPressEnd();
}

void UIEventBindPress::CancelPressEnd() {
    // Without a manager there is no countdown to remove, so Inst isn't called.
    if (!LumoFramework::CountDownMgr::Exist()) return;
    if (const auto timers = LumoFramework::CountDownMgr::Inst()) {
        timers->Remove(PressEndCallback());
    }
}

void UIEventBindPress::OnPressEnd(double /*residueTime*/, double /*elapseTime*/,
                                  double /*totalTime*/) {
    detail::LogAndRethrow([this] {
        if (const engine::Selectable* selectable = m_Selectable.Get();
            selectable != nullptr && !selectable->interactable()) {
            return;
        }
        if (m_SkipExit && m_PointerExit) return;
        const engine::Vector2 position = PointerPosition();
        // The range is a box, not a circle. With the default 50 by 50 and a press at (100, 100),
        // (150, 150) still counts although it is about 71 pixels away, while (151, 100) doesn't.
        if (std::fabs(position.x - m_LastPos.x) <= m_EffectiveRange.x &&
            std::fabs(position.y - m_LastPos.y) <= m_EffectiveRange.y) {
            OnUIEvent();
        }
    });
}

void UIEventBindPress::OnUIEvent() {
    // A bind whose UIEvent() is null raises nothing.
    if (UIEventBase* event = UIEvent()) UIEventBaseHelper::Invoke(*event);
}

void UIEventBindPress::VisitFields(engine::FieldVisitor& visitor) {
    UIEventBind::VisitFields(visitor);
    visitor.Field("m_PressTime", m_PressTime);
    visitor.Field("m_SkipExit", m_SkipExit);
    visitor.Field("m_EffectiveRange", m_EffectiveRange);
    visitor.Field("m_Selectable", m_Selectable);
    visitor.Field("m_FilterParamType", m_FilterParamType);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIEventBindPress, LumoBind::UIEventBind, "LumoBind.UIEventBindPress");
