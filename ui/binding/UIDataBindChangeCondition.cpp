/*
 * Each refresh with a true result calls ChangeDataValue on the change bind, and a flag held for
 * the length of that call turns nested refreshes away.
 */
#include "ui/binding/UIDataBindChangeCondition.h"

#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"

namespace LumoBind {

void UIDataBindChangeCondition::OnRefreshData() {
    UIDataBindBool::OnRefreshData();
    if (!m_UIDataBindChange) m_UIDataBindChange = GetComponent<UIDataBindChange>();
}

void UIDataBindChangeCondition::OnValueChanged() {
    if (m_changing || !GetResult()) return;
    UIDataBindChange* change = m_UIDataBindChange.Get();
    if (change == nullptr) return;
    // The change call can end with this bind destroyed, so m_changing is cleared only while this
    // reference still tests true.
    const engine::Ref<UIDataBindChangeCondition> alive(this);
    m_changing = true;
    try {
        change->ChangeDataValue();
    } catch (...) {
        // Without this reset one exception would leave the flag set, and later refreshes would be
        // ignored.
        if (alive) m_changing = false;
        throw;
    }
    if (alive) m_changing = false;
}

void UIDataBindChangeCondition::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindBool::VisitFields(visitor);
    visitor.Field("m_UIDataBindChange", m_UIDataBindChange);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBindChangeCondition, LumoBind::UIDataBindBool,
                  "LumoBind.UIDataBindChangeCondition");
