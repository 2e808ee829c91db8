#pragma once
// UIBindDataTable: a template's data by name (UIData, each owning its cell). The dictionary is
// stored in the template data; no code of the system fills it. The table owns its entries; binds,
// UI objects and panel code hold references only.
//
// When the table is created (its object first active) it initialises every data bind of its
// subtree with Initialize(true), so that each bind has found its data before any panel code runs
// (detail/BindWalk.h: binds on this object, then the children's subtrees, inactive ones included,
// except those below an object with a data table of its own).
//
//     UIData* level = table->FindData("u_DataLevel");
//     auto* title = table->FindDataValue<UIDataValueString>("u_DataTitle");
//
// Stored form: {"m_DataDic": {name: UIData}} (docs/templates.md). Main thread only.

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/templates/OrderedDictionary.h"
#include "ui/binding/UIBindTypeMismatch.h"
#include "ui/binding/UIData.h"
#include "ui/binding/UIDataValue.h"

namespace LumoBind {

class UIBindDataTable : public engine::Component {
public:
    using Dictionary = engine::OrderedDictionary<std::string, UIData>;

    const Dictionary& DataDic() const { return m_DataDic; }

    // The entry of that name; none for an empty or missing name, silently.
    UIData* FindData(std::string_view name);

    // The entry's cell as a `T` (a UIDataValue class); none when the entry is missing or has no
    // cell (both logged with the table's object as context); UIBindTypeMismatch when the cell is
    // not a `T`.
    template <class T>
    T* FindDataValue(std::string_view name) {
        static_assert(std::is_base_of_v<UIDataValue, T>, "a data value is a UIDataValue kind");
        return detail::EntryAs<T>(name, FindCell(name));
    }

    // Runs the initialisation walk again (framework-internal): every data bind of the subtree is
    // bound anew.
    void InitDataTable();

    void Awake() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    // The cell of the entry; none after the missing-entry or missing-cell line.
    UIDataValue* FindCell(std::string_view name);

    Dictionary m_DataDic;
};

}  // namespace LumoBind
