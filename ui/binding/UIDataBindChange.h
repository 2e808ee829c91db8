#pragma once
// UIDataBindChange: writes preset values into its selected data when its object is clicked or when
// asked (ChangeDataValue), then runs its change callbacks (the event bind
// UIEventBindChangeDataValue raises its event from one).
//
// One preset (UIDataChangeRef) per selection, kept at binding as the boolean binds keep their
// comparisons (by the data's identity; a preset of another type than its data gets a fresh cell).
// ChangeDataValue writes each preset in list order with UIDataHelper::SetValueFrom (forced and
// notifying: every bind and listener of that data refreshes, even for an equal value; a cell of
// another type logs and is skipped), then runs the callbacks once; with no presets it does nothing
// at all. A callback's exception is logged and thrown on. The bind does not react to changes of
// its data.
//
// A click writes unless `m_InvokeClick` is off, the selectable (`m_Selectable`, else the one of
// its object) is there and its own interactable setting is off, or `m_SkipWhenDrag` is set and the
// click ends a drag.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "ui/binding/UIDataBind.h"
#include "ui/binding/UIDataValue.h"

namespace LumoBind {

// One preset write of a change bind (framework-internal).
class UIDataChangeRef {
public:
    UIDataChangeRef() = default;
    // Refresh(data).
    explicit UIDataChangeRef(const UIDataLink& data) { Refresh(data); }

    UIData* Data() const { return m_Data.Get(); }
    const UIDataLink& DataLink() const { return m_Data; }
    const std::string& DataName() const { return m_DataName; }
    UIDataValue* ChangeData() const { return m_ChangeData.get(); }
    // Sets the preset (the editor's, and tests').
    void SetChangeData(std::unique_ptr<UIDataValue> value) { m_ChangeData = std::move(value); }

    // Refers to `data` and takes its name; a missing preset, or one of another type than the
    // data's cell, becomes a new cell of the data's type in its initial state.
    void Refresh(const UIDataLink& data);

    void VisitFields(engine::FieldVisitor& visitor);

private:
    UIDataLink m_Data;
    std::string m_DataName;
    std::unique_ptr<UIDataValue> m_ChangeData;
};

class UIDataBindChange : public UIDataBindSelectBase, public engine::IPointerClickHandler {
public:
    using ChangeAction = engine::Delegate<void()>;

    std::vector<UIDataChangeRef> m_Datas;
    bool m_InvokeClick = true;
    bool m_SkipWhenDrag = false;

    // Writes the presets now.
    void ChangeDataValue();
    // Registers a callback run after the presets were written; an equal one is removed first.
    void AddChangeAction(ChangeAction changeAction);
    void RemoveChangeAction(const ChangeAction& changeAction);

    engine::Selectable* Selectable() const { return m_Selectable.Get(); }

    void OnPointerClick(engine::PointerEventData& eventData) override;
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    std::int32_t Mask() const override { return -1; }
    void OnRefreshData() override;
    void OnValueChanged() override {}

private:
    engine::Ref<engine::Selectable> m_Selectable;
    engine::Event<void()> OnChangeDataValueAction;
};

}  // namespace LumoBind
