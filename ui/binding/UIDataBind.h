#pragma once
// Data binds: engine components that show named data values of their template on an engine UI
// component of their object. This header has what every data bind shares; the value binds and the
// boolean binds derive from UIDataBindSelectBase (UIDataBindBool.h has the comparisons).
//
// A bind's selections (data names, with the data as stored beside them in the template) and its
// table are stored in the template data. The data table of the template initialises every bind of
// its subtree with Initialize(true) when it is created:
//   1. Initialize(false) on a bound bind does nothing; otherwise the bind is marked bound;
//   2. without a stored table, the first UIBindDataTable on the bind's object or up its parents
//      (inactive ones included) becomes its table;
//   3. UnBindData(), BindData(), OnRefreshData().
// BindData (UIDataBindSelectBase) finds each selected name in the table, adds the bind's refresh
// as an untyped listener of that data's cell (never twice) and points the selection at the
// table's entry; then it shows the values once (OnValueChanged). From then on every stored change
// of a selected value runs OnValueChanged, inside the write.
//
// When the bind is destroyed it unbinds. A bind that never came alive (its object was never
// active) gets no destruction hook: it unbinds when it is deleted, so that no cell keeps a
// listener to a deleted bind.
//
// Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/templates/OrderedDictionary.h"
#include "ui/binding/UIBindDataTable.h"
#include "ui/binding/UIData.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/UIDataValue.h"

namespace LumoBind {

// A data as a selection or a comparison holds it: the copy stored beside it in the template, until
// binding points it at the entry of a data table. The entry is reached through the table's weak
// reference, so a link whose table is gone reads as none instead of dangling. Copies of a link
// share what it refers to (a selection hands its data to its comparison this way).
//
// Stored form: the data's fields ({"m_Name", "m_DataGuid", "m_DataValue"}), or null; a link to a
// table's entry stores the entry as it is now.
class UIDataLink {
public:
    UIDataLink() = default;
    // A data of its own, as one read with the template (the editor's and tests').
    explicit UIDataLink(UIData data) : m_Stored(std::make_shared<UIData>(std::move(data))) {}

    // The data: the table's entry while its table lives, else the stored copy; none when there is
    // neither.
    UIData* Get() const {
        if (m_Entry != nullptr) return m_Table ? m_Entry : nullptr;
        return m_Stored.get();
    }
    // Whether it refers to a table's entry whose table is gone.
    bool Lost() const { return m_Entry != nullptr && !m_Table; }

    // Refers to `entry` of `table` from now on; the stored copy is dropped.
    void PointAt(UIData& entry, const UIBindDataTable& table);

    // Names the link as a stored field.
    void Visit(engine::FieldVisitor& visitor, std::string_view name);

private:
    std::shared_ptr<UIData> m_Stored;
    UIData* m_Entry = nullptr;
    engine::Ref<const UIBindDataTable> m_Table;  // the owner of m_Entry
};

// One selected data of a bind.
class UIDataSelect {
public:
    UIDataSelect() = default;
    // Selects `data` (RefreshData).
    explicit UIDataSelect(const UIDataLink& data) { RefreshData(data); }

    const std::string& DataName() const { return m_DataName; }
    EUIBindDataType DataType() const { return m_DataType; }
    // The data (the table's entry after binding), or none.
    UIData* Data() const { return m_Data.Get(); }
    const UIDataLink& DataLink() const { return m_Data; }

    // Refers to `data` and takes its name and its cell's type (when it has a cell).
    void RefreshData(const UIDataLink& data);
    void ChangeName(std::string name) { m_DataName = std::move(name); }

    void VisitFields(engine::FieldVisitor& visitor);

private:
    std::string m_DataName;
    EUIBindDataType m_DataType = EUIBindDataType::Bool;
    UIDataLink m_Data;
};

class UIDataBind : public engine::Component {
public:
    // The table the bind reads from (stored, or found up the parents), or none.
    UIBindDataTable* DataTable() const { return m_DataTable.Get(); }
    bool Binded() const { return m_Binded; }

    // Binds the bind to its table (see the top of this file); framework-internal, called by the
    // data table's walk with `refresh` true.
    void Initialize(bool refresh = false);

    // The table's entry of that name; none, logged, for an empty name, without a table, or when
    // the table has no such entry.
    UIData* FindData(std::string_view dataName);

    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    UIDataBind() = default;

    virtual void BindData() = 0;
    virtual void UnBindData() = 0;
    virtual void OnRefreshData() = 0;

    // The found entry as a link (none when `entry` is none).
    UIDataLink LinkTo(UIData* entry) const;

    bool m_Binded = false;

private:
    engine::Ref<UIBindDataTable> m_DataTable;
};

// The base of every data bind of the framework: one or more selections by data name.
class UIDataBindSelectBase : public UIDataBind {
public:
    using SelectDictionary = engine::OrderedDictionary<std::string, UIDataSelect>;

    ~UIDataBindSelectBase() override;

    // The selections in stored order; the first one is the first entry.
    const SelectDictionary& DataSelectDic() const { return m_DataSelectDic; }

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    UIDataBindSelectBase() = default;

    // Shows the current values; runs once per bind and on every stored change of a selected value.
    virtual void OnValueChanged() = 0;
    // The data types the bind accepts (bit n for EUIBindDataType n, -1 for all) and the most
    // selections it takes: limits for the editor tooling, not consulted at run time.
    virtual std::int32_t Mask() const = 0;
    virtual std::int32_t SelectMax() const { return std::numeric_limits<std::int32_t>::max(); }

    void BindData() override;
    void UnBindData() override;
    void OnRefreshData() override {}

    // The first selection's value as a T (UIDataHelper::GetValue); `defaultValue` without a
    // selection or data, or on a type mismatch (logged).
    template <class T>
    T GetFirstValue(std::type_identity_t<T> defaultValue = T{}) const {
        const UIData* data = FirstData();
        return data != nullptr ? UIDataHelper::GetValue<T>(*data, std::move(defaultValue))
                               : defaultValue;
    }
    // Stores into the first selection's data with notification (UIDataHelper::Set); nothing
    // without a selection or data.
    template <class T>
    void SetFirstValue(const T& value, bool force = false) {
        if (UIData* data = FirstData()) UIDataHelper::Set<T>(*data, value, force);
    }

    // For the editor tooling and tests: the selections as they are stored.
    SelectDictionary& MutableDataSelectDic() { return m_DataSelectDic; }

private:
    UIData* FirstData() const;
    // The untyped listener added to each selected cell.
    void ValueChanged() { OnValueChanged(); }
    UIDataValue::ValueChangAction Listener() { return {this, &UIDataBindSelectBase::ValueChanged}; }
    // Removes the listener from the selection's data; logs a selection without data.
    void UnbindData(const UIDataSelect& select);

    SelectDictionary m_DataSelectDic;
};

// A bind of one selection with a mask of one type.
template <std::int32_t MaskBits>
class UIDataBindOne : public UIDataBindSelectBase {
protected:
    std::int32_t Mask() const override { return MaskBits; }
    std::int32_t SelectMax() const override { return 1; }
};

}  // namespace LumoBind
