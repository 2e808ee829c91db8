#pragma once
// Boolean data binds: binds driven by one true or false that folds comparisons of their selected
// data against reference values.
//
// A comparison (UIDataBoolRef) compares one data with a reference cell of the data's type:
//
// | data type | compare modes          | rule (data on the left)                                  |
// |-----------|------------------------|----------------------------------------------------------|
// | Bool      | not consulted          | data == reference                                        |
// | String    | Equal only             | ordinal equality; another mode logs and gives false      |
// | Int       | Less ... GreatEqual    | <, <=, ==, >, >=                                         |
// | Float     | Less ... GreatEqual    | as Int, but Equal is engine::Mathf::Approximately        |
// | other     |                        | logs "类型比较 不支持这个类型 {0}", false (even reversed)
// |
//
// For the four supported types `m_Reverse` negates the result, an error's false included. A
// comparison without data, or whose data has no cell, is false. A missing reference cell (stored
// data may lack one; the next refresh makes one) counts as the type's initial value.
//
// UIDataBindBool::GetResult folds the comparisons in list order with `And` (stops at the first
// false) or `Or` (stops at the first true); comparisons after that are not evaluated, so their
// errors are not logged. No comparisons: false.
//
// OnRefreshData keeps one comparison per selection, matched by the data's identity (DataGuid, so
// that a renamed data keeps its comparison): a selection without one gets an Equal comparison with
// a fresh reference cell, and a comparison whose data no selection has is dropped. Until the first
// refresh the comparisons refer to the data as stored with them in the template.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/templates/FieldVisitor.h"
#include "foundation/EnumNames.h"
#include "ui/binding/UIDataBind.h"
#include "ui/binding/UIDataValue.h"

namespace LumoBind {

// How the data compares with the reference value.
enum class UICompareModeEnum : std::int32_t {
    Less = 0,
    LessEqual = 1,
    Equal = 2,
    Great = 3,
    GreatEqual = 4,
};

// How the comparisons of a boolean bind combine.
enum class UIBooleanLogic : std::int32_t {
    And = 0,
    Or = 1,
};

}  // namespace LumoBind

template <>
struct LumoFramework::EnumNames<LumoBind::UICompareModeEnum> {
    using E = LumoBind::UICompareModeEnum;
    static constexpr EnumEntry<E> Items[] = {
        {E::Less, "Less"},   {E::LessEqual, "LessEqual"},   {E::Equal, "Equal"},
        {E::Great, "Great"}, {E::GreatEqual, "GreatEqual"},
    };
};

template <>
struct LumoFramework::EnumNames<LumoBind::UIBooleanLogic> {
    using E = LumoBind::UIBooleanLogic;
    static constexpr EnumEntry<E> Items[] = {{E::And, "And"}, {E::Or, "Or"}};
};

namespace LumoBind {

// One comparison of a data against a reference value (framework-internal).
class UIDataBoolRef {
public:
    // Compare mode Equal, no data.
    UIDataBoolRef() = default;
    // Compare mode Equal, then Refresh(data).
    explicit UIDataBoolRef(const UIDataLink& data) { Refresh(data); }

    UIData* Data() const { return m_Data.Get(); }
    const std::string& DataName() const { return m_DataName; }
    UIDataValue* ReferenceData() const { return m_ReferenceData.get(); }

    UICompareModeEnum m_CompareMode = UICompareModeEnum::Equal;
    bool m_Reverse = false;

    // Refers to `data` and takes its name; a Bool or String data forces Equal; a missing
    // reference cell, or one of another type, is replaced by a new cell of the data's type.
    void Refresh(const UIDataLink& data);
    // The comparison's result (the table at the top of this file).
    bool GetResult() const;
    // Whether the editor offers the order comparisons: for Int and Float data.
    bool ShowCompareMode() const;

    // Sets the reference cell (the editor's, and tests').
    void SetReferenceData(std::unique_ptr<UIDataValue> reference) {
        m_ReferenceData = std::move(reference);
    }

    void VisitFields(engine::FieldVisitor& visitor);

private:
    UIDataLink m_Data;
    std::string m_DataName;
    std::unique_ptr<UIDataValue> m_ReferenceData;
};

// The base of the binds driven by a boolean result.
class UIDataBindBool : public UIDataBindSelectBase {
public:
    UIBooleanLogic m_BooleanLogic = UIBooleanLogic::And;
    // One comparison per selected data.
    std::vector<UIDataBoolRef> m_Datas;

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    UIDataBindBool() = default;

    // Bool, String, Int and Float.
    std::int32_t Mask() const override { return 15; }
    void OnRefreshData() override;

    // The comparisons folded by m_BooleanLogic (the top of this file).
    bool GetResult() const;
};

}  // namespace LumoBind
