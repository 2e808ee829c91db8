/*
 * Connects binds to the cells of a data table and keeps that connection releasable. Initialize
 * makes sure of a table and removes old listeners, then BindData resolves each selected name, adds
 * the listener and repoints the selection's link from its stored copy to the table's entry.
 * UnBindData and the destructor later follow those same links back to the cells, and a link checks
 * its weak table reference first, so a cell freed with its table is not touched.
 */
#include "ui/binding/UIDataBind.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "foundation/Logger.h"
#include "foundation/SceneObjectExtensions.h"

namespace LumoBind {

// ---- UIDataLink ---------------------------------------------------------------------------------

void UIDataLink::PointAt(UIData& entry, const UIBindDataTable& table) {
    // Only this link lets go of the copy; links copied from it earlier share it and keep reading
    // it.
    m_Stored.reset();
    m_Entry = &entry;
    m_Table = &table;
}

void UIDataLink::Visit(engine::FieldVisitor& visitor, std::string_view name) {
    if (visitor.isReading()) {
        std::optional<UIData> stored;
        visitor.Field(name, stored);
        // A failed read leaves the link as it was, since the members change only below.
        if (visitor.failed()) return;
        m_Entry = nullptr;
        m_Table.Reset();
        m_Stored = stored ? std::make_shared<UIData>(std::move(*stored)) : nullptr;
        return;
    }
    // A lost link gives none here and is therefore written as null.
    if (UIData* data = Get()) {
        visitor.Field(name, *data);
    } else {
        std::optional<UIData> none;
        visitor.Field(name, none);
    }
}

// ---- UIDataSelect -------------------------------------------------------------------------------

void UIDataSelect::RefreshData(const UIDataLink& data) {
    m_Data = data;
    const UIData* target = m_Data.Get();
    // Without data the name and type stay as they were, though the link has already been replaced.
    if (target == nullptr) return;
    m_DataName = target->Name();
    if (const UIDataValue* cell = target->DataValue()) m_DataType = cell->UIBindDataType();
}

void UIDataSelect::VisitFields(engine::FieldVisitor& visitor) {
    visitor.Field("m_DataName", m_DataName);
    visitor.Field("m_DataType", m_DataType);
    m_Data.Visit(visitor, "m_Data");
}

// ---- UIDataBind ---------------------------------------------------------------------------------

void UIDataBind::Initialize(bool refresh) {
    if (!refresh && m_Binded) return;
    m_Binded = true;
    if (!m_DataTable) {
        m_DataTable =
            LumoFramework::ComponentExtensions::GetComponentInParentHard<UIBindDataTable>(this);
    }
    // Unbinding goes by the current links, so it has to run before BindData repoints them;
    // afterwards the listener on a previously linked cell could no longer be reached.
    UnBindData();
    BindData();
    OnRefreshData();
}

UIData* UIDataBind::FindData(std::string_view dataName) {
    if (dataName.empty()) {
        LumoFramework::Logger::LogWarning(sceneObject()->name() + " 不能找一个空变量 请检查配置");
        return nullptr;
    }
    UIBindDataTable* table = m_DataTable.Get();
    if (table != nullptr) {
        if (UIData* found = table->FindData(dataName)) return found;
    }
    std::string line = sceneObject()->name();
    line += table != nullptr ? " 没有找到这个变量 " : " 未设置变量表 所以无法找到变量 ";
    line += dataName;
    line += " 请检查配置";
    LumoFramework::Logger::LogErrorContext(this, line);
    return nullptr;
}

UIDataLink UIDataBind::LinkTo(UIData* entry) const {
    UIDataLink link;
    // A non-null entry has to come from FindData on this bind, which implies that the table is
    // alive.
    if (entry != nullptr) link.PointAt(*entry, *m_DataTable.Get());
    return link;
}

void UIDataBind::OnDestroy() {
    UnBindData();
    // Clearing the flag makes the destructor skip its own removal.
    m_Binded = false;
}

void UIDataBind::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_DataTable", m_DataTable);
}

// ---- UIDataBindSelectBase -----------------------------------------------------------------------

UIDataBindSelectBase::~UIDataBindSelectBase() {
    // A bind whose object never came alive gets no OnDestroy: its listeners go now, quietly (its
    // table may already be gone, which the links tell).
    if (!m_Binded) return;
    // Removal can match what BindData added because Listener() builds the same object and method
    // pair each time.
    const UIDataValue::ValueChangAction listener = Listener();
    for (const auto& [name, select] : m_DataSelectDic) {
        const UIData* data = select.Data();
        if (data != nullptr && data->DataValue() != nullptr) {
            data->DataValue()->RemoveValueChangeAction(listener);
        }
    }
}

void UIDataBindSelectBase::BindData() {
    for (const auto& [name, stored] : m_DataSelectDic) {
        // The loop gives const access only, so the entry is looked up again to be changed.
        UIDataSelect& select = *m_DataSelectDic.Find(name);
        if (select.DataName().empty()) continue;
        UIData* found = FindData(select.DataName());
        if (found == nullptr) continue;  // keeps the data stored with it in the template
        UIDataHelper::AddValueChangeAction(*found, Listener());
        select.RefreshData(LinkTo(found));
    }
    // Reached even when every name was empty or missing, so OnValueChanged has to cope with
    // selections without data.
    OnValueChanged();
}

void UIDataBindSelectBase::UnBindData() {
    for (const auto& [name, select] : m_DataSelectDic) UnbindData(select);
}

void UIDataBindSelectBase::UnbindData(const UIDataSelect& select) {
    // The listener went with the cell of a table that is gone.
    if (select.DataLink().Lost()) return;
    UIData* data = select.Data();
    if (data == nullptr) {
        LumoFramework::Logger::LogErrorContext(
            this, sceneObject()->name() + "空数据 请检查为什么 当前是否不在预制件编辑器中使用了");
        return;
    }
    UIDataHelper::RemoveValueChangeAction(*data, Listener());
}

UIData* UIDataBindSelectBase::FirstData() const {
    if (m_DataSelectDic.empty()) return nullptr;
    return m_DataSelectDic.begin()->second.Data();
}

void UIDataBindSelectBase::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBind::VisitFields(visitor);
    visitor.Field("m_DataSelectDic", m_DataSelectDic);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBind, engine::Component, "LumoBind.UIDataBind");
STG_REGISTER_TYPE(LumoBind::UIDataBindSelectBase, LumoBind::UIDataBind,
                  "LumoBind.UIDataBindSelectBase");
