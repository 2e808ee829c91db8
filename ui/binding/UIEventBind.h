#pragma once
// UIEventBind: the base of the event binds, engine components that raise one named event of their
// template's event table when their UI element signals. The concrete binds (click, value change,
// active, data change) derive from it.
//
// The event table of the template initialises every event bind of its subtree with
// Initialize(true) when it is created; Initialize marks the bind bound and refreshes it:
//   1. without a live table, the first UIBindEventTable on the bind's object or up its parents
//      (inactive ones included) becomes its table;
//   2. the event is looked up by m_EventName: an empty name gives none silently; without a table
//      the bind's object name + " 事件表==ull 请检查" is logged, and for a name the table lacks
//      the object name + "没找到这个事件 " + name + " 请检查配置"; a failed lookup leaves no event;
//   3. RefreshBind(), the subclasses' hook.
// The event belongs to the table: the bind reaches it only while that table lives.
//
// Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/templates/FieldVisitor.h"
#include "ui/binding/UIBindCommon.h"
#include "ui/binding/UIBindEventTable.h"
#include "ui/binding/UIEvent.h"
#include "ui/binding/UIEventParamType.h"

namespace LumoBind {

class UIEventBind : public engine::Component {
public:
    // The table in use, or none.
    UIBindEventTable* EventTable() const { return m_EventTable.Get(); }
    const std::string& EventName() const { return m_EventName; }
    // The event the bind raises, or none (also once its table is gone).
    UIEventBase* UIEvent() const { return m_UIEventTable ? m_UIEvent : nullptr; }
    bool Binded() const { return m_Binded; }

    // With `refresh`, or when not bound yet: marks the bind bound and refreshes it (see the top of
    // this file); framework-internal, called by the event table's walk with `refresh` true.
    void Initialize(bool refresh = false);

    // The parameter types the bind raises its event with; the event must declare exactly these.
    virtual std::vector<EUIEventParamType> GetFilterParamType() const = 0;

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    UIEventBind() = default;

    // Called after every refresh.
    virtual void RefreshBind() {}

    // Raises the event through `invoke` (a typed UIEventBaseHelper::Invoke on it); nothing without
    // an event. An exception that escapes the raise is logged with its text and thrown on.
    template <class F>
    void RaiseWith(F&& invoke) {
        UIEventBase* event = UIEvent();
        if (event == nullptr) return;
        detail::LogAndRethrow([&] { std::forward<F>(invoke)(*event); });
    }

    std::string m_EventName;

private:
    void Refresh();
    UIEventBase* FindEvent(const std::string& name) const;

    engine::Ref<UIBindEventTable> m_EventTable;
    UIEventBase* m_UIEvent = nullptr;
    engine::Ref<UIBindEventTable> m_UIEventTable;  // the owner of m_UIEvent
    bool m_Binded = false;
};

}  // namespace LumoBind
