/*
 * Looks a component up by name and answers with a live pointer or none. The public template of the
 * class passes that answer to detail::EntryAs, which casts it, so a miss is logged here before the
 * cast sees null.
 */
#include "ui/binding/UIBindComponentTable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "foundation/Logger.h"

namespace LumoBind {

engine::Component* UIBindComponentTable::FindComponent(std::string_view name) const {
    const engine::Ref<engine::Component>* entry = m_AllBindDic.Find(name);
    engine::Component* found = entry != nullptr ? entry->Get() : nullptr;
    // Two cases meet here, no entry at all and an entry whose reference reads null; both log the
    // same line.
    if (found == nullptr) {
        std::string line = " ";
        line += sceneObject()->name();
        line += " 组件表中没有这个组件 ";
        line += name;
        LumoFramework::Logger::LogErrorContext(sceneObject(), line);
    }
    // A reference to a destroyed component reads as none: handing it out would dangle.
    return found;
}

void UIBindComponentTable::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_AllBindDic", m_AllBindDic);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIBindComponentTable, engine::Component,
                  "LumoBind.UIBindComponentTable");
