#pragma once
// UIDataBindChangeCondition: a boolean bind (UIDataBindBool.h) that runs the change bind on its
// object (UIDataBindChange.h; stored, else taken from the object when the bind is bound) at every
// refresh whose result is true: at binding and at each stored change of a selected data, not only
// when the result turns true.
//
// A change bind that writes the condition's own data refreshes the condition inside the write; as
// the writes are forced, a result that stays true would run the change bind again without end.
// So a refresh that comes while the condition's own change bind runs is ignored.
//
// Main thread only.

#include "engine/core/Ref.h"
#include "ui/binding/UIDataBindBool.h"
#include "ui/binding/UIDataBindChange.h"

namespace LumoBind {

class UIDataBindChangeCondition : public UIDataBindBool {
public:
    UIDataBindChange* change() const { return m_UIDataBindChange.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;

private:
    engine::Ref<UIDataBindChange> m_UIDataBindChange;
    bool m_changing = false;  // the change bind runs
};

}  // namespace LumoBind
