#pragma once
// UIBindEventTable: a template's events by name. The dictionary is stored in the template data
// (each event of the class of its parameter types, named after its key); no code of the system
// fills it. The table owns its events; binds and panel code hold references only.
//
// When the table is created (its object first active) it initialises every event bind of its
// subtree with Initialize(true) (detail/BindWalk.h: binds on this object, then the children's
// subtrees, inactive ones included, except those below an object with an event table of its own).
//
//     auto* onPick = table->FindEvent<UIEventP1<std::int32_t>>("u_EventPick");
//
// ClearAllEvents and the table's destruction end every subscription and leave the table without
// events: lookups give none, ClearEvent reports a missing name. The cleared events themselves are
// kept until the table is deleted, so that a bind or panel that still holds one raises an event
// without handlers instead of freed memory.
//
// Stored form: {"m_EventDic": {name: event}} (docs/templates.md). Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/templates/OrderedDictionary.h"
#include "ui/binding/UIBindTypeMismatch.h"
#include "ui/binding/UIEvent.h"

namespace LumoBind {

class UIBindEventTable : public engine::Component {
public:
    using Dictionary = engine::OrderedDictionary<std::string, std::unique_ptr<UIEventBase>>;

    const Dictionary& EventDic() const { return m_EventDic; }

    // The event of that name; none when there is none (silently), or for an empty name (logged:
    // "空的事件名称  请检查").
    UIEventBase* FindEvent(std::string_view name);
    // The event as a `T` (a member of the event family); none as above; UIBindTypeMismatch when it
    // is of another class.
    template <class T>
    T* FindEvent(std::string_view name) {
        static_assert(std::is_base_of_v<UIEventBase, T>, "an event is a UIEventBase kind");
        return detail::EntryAs<T>(name, FindEvent(name));
    }

    // The event's Clear() result; false, logged ("没有这个事件定义" + name), when it is missing.
    bool ClearEvent(std::string_view name);
    // Clears every event in dictionary order and leaves the table without events.
    void ClearAllEvents();

    // Runs the initialisation walk again (framework-internal): every event bind of the subtree
    // looks its event up anew.
    void InitEventTable();

    void Awake() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    // Clears every event and moves it out of the dictionary into m_Retired.
    void RetireAllEvents();

    Dictionary m_EventDic;
    // Events cleared and taken out of the dictionary, alive until the table is deleted.
    std::vector<std::unique_ptr<UIEventBase>> m_Retired;
};

}  // namespace LumoBind
