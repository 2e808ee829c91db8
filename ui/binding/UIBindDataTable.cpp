/*
 * Resolves names to data entries and their cells, and starts the binding of the data binds below
 * the table's object. FindDataValue goes through FindCell, which goes through FindData, so the
 * empty-name rule holds for typed lookups too, while logging begins at FindCell.
 */
#include "ui/binding/UIBindDataTable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "foundation/Logger.h"
#include "ui/binding/UIDataBind.h"
#include "ui/binding/detail/BindWalk.h"

namespace LumoBind {

UIData* UIBindDataTable::FindData(std::string_view name) {
    if (name.empty()) return nullptr;
    return m_DataDic.Find(name);
}

UIDataValue* UIBindDataTable::FindCell(std::string_view name) {
    const UIData* data = FindData(name);
    if (data != nullptr && data->DataValue() != nullptr) return data->DataValue();
    std::string line = sceneObject()->name();
    // A non-null entry at this point means that only its cell is absent, so the two failures get
    // different texts.
    line += data != nullptr ? " 数据没有初始化没有值 " : " 未找到这个数据请检查 ";
    line += name;
    LumoFramework::Logger::LogErrorContext(sceneObject(), line);
    return nullptr;
}

void UIBindDataTable::InitDataTable() {
    detail::InitializeBinds<UIBindDataTable, UIDataBind>(*sceneObject());
}

void UIBindDataTable::Awake() {
    InitDataTable();
}

void UIBindDataTable::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_DataDic", m_DataDic);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIBindDataTable, engine::Component, "LumoBind.UIBindDataTable");
