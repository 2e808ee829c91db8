/*
 * Resolves a component's event by name in an event table and then hands over to RefreshBind.
 * Initialize runs this once unless forced, while Refresh repeats it on each call.
 */
#include "ui/binding/UIEventBind.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "foundation/Logger.h"
#include "foundation/SceneObjectExtensions.h"

namespace LumoBind {

void UIEventBind::Initialize(bool refresh) {
    // The flag is set even if the lookup then fails, so a retry needs refresh = true or a direct
    // Refresh.
    if (!refresh && m_Binded) return;
    m_Binded = true;
    Refresh();
}

void UIEventBind::Refresh() {
    if (!m_EventTable) {
        m_EventTable =
            LumoFramework::ComponentExtensions::GetComponentInParentHard<UIBindEventTable>(this);
    }
    // An event that is still bound supplies the name first, so a rename is followed instead of
    // looking up the old name.
    if (UIEventBase* current = UIEvent()) m_EventName = current->EventName();
    m_UIEvent = FindEvent(m_EventName);
    m_UIEventTable = m_UIEvent != nullptr ? m_EventTable : nullptr;
    if (m_UIEvent != nullptr) m_EventName = m_UIEvent->EventName();
    // Runs after a failed lookup too, with m_UIEvent null.
    RefreshBind();
}

UIEventBase* UIEventBind::FindEvent(const std::string& name) const {
    // An empty name gives none silently, before the table is checked.
    if (name.empty()) return nullptr;
    UIBindEventTable* table = m_EventTable.Get();
    if (table == nullptr) {
        LumoFramework::Logger::LogErrorContext(this, sceneObject()->name() + " 事件表==ull 请检查");
        return nullptr;
    }
    UIEventBase* found = table->FindEvent(name);
    if (found == nullptr) {
        LumoFramework::Logger::LogErrorContext(
            this, sceneObject()->name() + "没找到这个事件 " + name + " 请检查配置");
    }
    return found;
}

void UIEventBind::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_EventTable", m_EventTable);
    visitor.Field("m_EventName", m_EventName);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIEventBind, engine::Component, "LumoBind.UIEventBind");
