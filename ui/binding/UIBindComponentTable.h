#pragma once
// UIBindComponentTable: a template's engine components by name (images, texts, buttons,
// rectangles, nested tables), for generated panel code. The dictionary is stored in the template
// data; no code of the system fills it.
//
// The references are weak: a component destroyed since reads as none and is reported as missing.
// A component of another class than the one asked for is a fault of the caller and raises
// UIBindTypeMismatch.
//
//     auto* title = table->FindComponent<LumoUI::Text>("u_ComTitle");
//
// Stored form: {"m_AllBindDic": {name: {"object": path, "component": class, "index": n}}}.
// Main thread only.

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/templates/OrderedDictionary.h"
#include "ui/binding/UIBindTypeMismatch.h"

namespace LumoBind {

class UIBindComponentTable : public engine::Component {
public:
    using Dictionary = engine::OrderedDictionary<std::string, engine::Ref<engine::Component>>;

    const Dictionary& AllBindDic() const { return m_AllBindDic; }

    // The component of that name as a `T`; none (after the miss line) when the name is missing or
    // its component is gone; UIBindTypeMismatch when it is not a `T`.
    template <class T>
    T* FindComponent(std::string_view name) const {
        static_assert(std::is_base_of_v<engine::Component, T>, "the table holds components");
        return detail::EntryAs<T>(name, FindComponent(name));
    }

    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    // The live component of that name; none when there is no entry or its component is gone, both
    // logged with the table's object as context.
    engine::Component* FindComponent(std::string_view name) const;

    Dictionary m_AllBindDic;
};

}  // namespace LumoBind
