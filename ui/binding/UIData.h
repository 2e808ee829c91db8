#pragma once
// UIData: a named entry of a data table, owning its cell.
//
// `DataGuid` identifies the entry across stored copies: binds match their stored copy of a data
// to the table's entry by it, not by name. A data read from template data may have no cell; the
// helpers of UIDataHelper.h report that and change nothing.
//
// Stored form: {"m_Name": text, "m_DataGuid": number, "m_DataValue": the cell or null}; the cell
// is {"type": its EUIBindDataType number, "m_Value": the value} (docs/templates.md).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/templates/FieldVisitor.h"
#include "ui/binding/UIDataValue.h"

namespace LumoBind {

class UIData final {
public:
    // Empty, as read from template data: no name, identifier 0, no cell.
    UIData() = default;
    // A new entry: its identifier is a newly generated GUID folded to 32 bits.
    UIData(std::string name, std::unique_ptr<UIDataValue> dataValue);

    UIData(UIData&&) noexcept = default;
    UIData& operator=(UIData&&) noexcept = default;

    const std::string& Name() const { return m_Name; }
    std::int32_t DataGuid() const { return m_DataGuid; }
    // The cell, or none.
    UIDataValue* DataValue() const { return m_DataValue.get(); }

    void VisitFields(engine::FieldVisitor& visitor);

private:
    std::string m_Name;
    std::int32_t m_DataGuid = 0;
    std::unique_ptr<UIDataValue> m_DataValue;
};

// A name and a cell, as the editor tooling hands them over.
struct UINewData {
    std::string Name;
    std::unique_ptr<UIDataValue> Data;
};

}  // namespace LumoBind
