/*
 * Creates entries with a fresh identifier and exposes their three fields to a visitor.
 */
#include "ui/binding/UIData.h"

#include <utility>

#include "foundation/IDHelper.h"

namespace LumoBind {

UIData::UIData(std::string name, std::unique_ptr<UIDataValue> dataValue)
    : m_Name(std::move(name)),
      m_DataGuid(LumoFramework::IDHelper::GetGuid()),
      m_DataValue(std::move(dataValue)) {}

// The identifier is visited like the other fields, so reading does not generate a new one.
void UIData::VisitFields(engine::FieldVisitor& visitor) {
    visitor.Field("m_Name", m_Name);
    visitor.Field("m_DataGuid", m_DataGuid);
    visitor.Field("m_DataValue", m_DataValue);
}

}  // namespace LumoBind
