/*
 * Writes a list of preset values into the selected data, on a click that passes the gate or on a
 * direct call, and then raises one event. Binding keeps a preset per selection, and each write is
 * followed by a refresh of that preset against its data.
 */
#include "ui/binding/UIDataBindChange.h"

#include "engine/core/TypeInfo.h"
#include "ui/binding/UIBindCommon.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/detail/ClickGate.h"
#include "ui/binding/detail/MatchSelections.h"

namespace LumoBind {

// ---- UIDataChangeRef ----------------------------------------------------------------------------

void UIDataChangeRef::Refresh(const UIDataLink& data) {
    // The returned type is not needed, since a preset has no compare mode to adjust.
    detail::RefreshRecord(m_Data, m_DataName, m_ChangeData, data);
}

void UIDataChangeRef::VisitFields(engine::FieldVisitor& visitor) {
    m_Data.Visit(visitor, "m_Data");
    visitor.Field("m_DataName", m_DataName);
    visitor.Field("m_ChangeData", m_ChangeData);
}

// ---- UIDataBindChange ---------------------------------------------------------------------------

void UIDataBindChange::OnRefreshData() {
    // Only an empty field is filled, so a selectable set in the template takes precedence over the
    // object's own.
    if (!m_Selectable) m_Selectable = GetComponent<engine::Selectable>();
    detail::MatchSelections(m_Datas, DataSelectDic());
}

void UIDataBindChange::OnPointerClick(engine::PointerEventData& eventData) {
    if (m_InvokeClick && detail::ClickCounts(m_Selectable.Get(), m_SkipWhenDrag, eventData)) {
        ChangeDataValue();
    }
}

void UIDataBindChange::ChangeDataValue() {
    // Returning here also keeps the callbacks from running when nothing could be written.
    if (m_Datas.empty()) return;
    for (UIDataChangeRef& preset : m_Datas) {
        if (UIData* data = preset.Data()) UIDataHelper::SetValueFrom(*data, preset.ChangeData());
        // DataLink returns a reference to the very member that Refresh updates, so a temporary
        // copy is passed. Coming after the write, the refresh readies the preset for the next
        // call, not for this one.
        preset.Refresh(UIDataLink(preset.DataLink()));
    }
    // Raised after the loop, so callbacks see all presets written.
    detail::LogAndRethrow([this] { OnChangeDataValueAction.Raise(); });
}

void UIDataBindChange::AddChangeAction(ChangeAction changeAction) {
    OnChangeDataValueAction.Add(std::move(changeAction));
}

void UIDataBindChange::RemoveChangeAction(const ChangeAction& changeAction) {
    OnChangeDataValueAction.Remove(changeAction);
}

void UIDataBindChange::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindSelectBase::VisitFields(visitor);
    // The registered callbacks are not visited; they have to be added again at run time.
    visitor.Field("m_Datas", m_Datas);
    visitor.Field("m_InvokeClick", m_InvokeClick);
    visitor.Field("m_SkipWhenDrag", m_SkipWhenDrag);
    visitor.Field("m_Selectable", m_Selectable);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBindChange, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindChange");
