/*
 * Finds, clears and retires the events of a table. Awake runs the bind walk; OnDestroy and
 * ClearAllEvents share RetireAllEvents, which moves each non-null event from m_EventDic to
 * m_Retired, so raw pointers given out by FindEvent stay valid as long as the table object exists.
 */
#include "ui/binding/UIBindEventTable.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "foundation/Logger.h"
#include "ui/binding/UIEventBind.h"
#include "ui/binding/detail/BindWalk.h"

namespace LumoBind {

UIEventBase* UIBindEventTable::FindEvent(std::string_view name) {
    if (name.empty()) {
        LumoFramework::Logger::LogError("空的事件名称  请检查");
        return nullptr;
    }
    const std::unique_ptr<UIEventBase>* entry = m_EventDic.Find(name);
    // A missing name and an entry stored as null look the same to the caller.
    return entry != nullptr ? entry->get() : nullptr;
}

bool UIBindEventTable::ClearEvent(std::string_view name) {
    const std::unique_ptr<UIEventBase>* entry = m_EventDic.Find(name);
    if (entry == nullptr) {
        std::string line = "没有这个事件定义";
        line += name;
        LumoFramework::Logger::LogError(line);
        return false;
    }
    // An entry stored as null has nothing to clear.
    return *entry != nullptr && (*entry)->Clear();
}

void UIBindEventTable::ClearAllEvents() {
    RetireAllEvents();
}

void UIBindEventTable::RetireAllEvents() {
    // Taken out first: a handler list being cleared may not reach back into the dictionary.
    Dictionary events = std::move(m_EventDic);
    m_EventDic.Clear();
    // Events retired earlier stay, so the room is for both: 2 already retired plus 3 taken out
    // reserves 5.
    m_Retired.reserve(m_Retired.size() + events.size());
    for (const auto& [name, event] : events) {
        if (event == nullptr) continue;
        event->Clear();
        // The loop sees its entries as const, so Find fetches the same slot for moving; the key
        // stays and the slot becomes null, which leaves the iteration intact.
        m_Retired.push_back(std::move(*events.Find(name)));
    }
}

void UIBindEventTable::InitEventTable() {
    detail::InitializeBinds<UIBindEventTable, UIEventBind>(*sceneObject());
}

void UIBindEventTable::Awake() {
    InitEventTable();
}

void UIBindEventTable::OnDestroy() {
    RetireAllEvents();
}

void UIBindEventTable::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_EventDic", m_EventDic);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIBindEventTable, engine::Component, "LumoBind.UIBindEventTable");
