/*
 * Reduces a bind's selected data to one boolean. On a refresh, the selections are matched to
 * stored comparisons, each of which keeps a link to its data and a reference cell of the same
 * type. GetResult then asks the comparisons in order, and each one picks its rule by the type of
 * the data's cell. The derived binds call it from their change handlers, so matching has to come
 * first for a new selection to count.
 */
#include "ui/binding/UIDataBindBool.h"

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "foundation/Logger.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/detail/MatchSelections.h"

namespace LumoBind {

namespace {

using LumoFramework::Logger;
using Text = std::optional<std::string>;

// The reference value as a T; without a reference cell, the initial value of the four compared
// types (false, none, 0, 0).
template <class T>
T ReferenceValue(const UIDataValue* reference) {
    // For text, T{} is an absent value, which is not equal to a present but empty string.
    return reference != nullptr ? UIDataHelper::GetValue<T>(*reference) : T{};
}

// Only equality is passed in, so that Float can use a tolerance while Int stays exact; the four
// order modes use the plain operators for both.
template <class T, class EqualRule>
bool CompareOrdered(UICompareModeEnum mode, T data, T reference, EqualRule equal) {
    switch (mode) {
        case UICompareModeEnum::Less: return data < reference;
        case UICompareModeEnum::LessEqual: return data <= reference;
        case UICompareModeEnum::Equal: return equal(data, reference);
        case UICompareModeEnum::Great: return data > reference;
        case UICompareModeEnum::GreatEqual: return data >= reference;
    }
    // Reached when the stored number matches no enumerator. The false goes back to GetResult,
    // where m_Reverse can still turn it into true.
    Logger::LogError("不可能有其他类型 不允许扩展 {0}", static_cast<std::int32_t>(mode));
    return false;
}

}  // namespace

// ---- UIDataBoolRef ------------------------------------------------------------------------------

void UIDataBoolRef::Refresh(const UIDataLink& data) {
    const std::optional<EUIBindDataType> type =
        detail::RefreshRecord(m_Data, m_DataName, m_ReferenceData, data);
    // An empty optional equals neither type, so without a known type the compare mode is left as
    // it was.
    if (type == EUIBindDataType::Bool || type == EUIBindDataType::String) {
        m_CompareMode = UICompareModeEnum::Equal;
    }
}

bool UIDataBoolRef::GetResult() const {
    const UIData* data = m_Data.Get();
    // This early return skips m_Reverse: a reversed comparison with no data is still false.
    if (data == nullptr || data->DataValue() == nullptr) return false;
    const UIDataValue& cell = *data->DataValue();
    const UIDataValue* reference = m_ReferenceData.get();
    bool result = false;
    // The data's type also decides how the reference is read, which relies on Refresh having kept
    // both cells of one type.
    switch (const EUIBindDataType type = cell.UIBindDataType()) {
        case EUIBindDataType::Bool:
            result = UIDataHelper::GetValue<bool>(cell) == ReferenceValue<bool>(reference);
            break;
        case EUIBindDataType::String:
            if (m_CompareMode == UICompareModeEnum::Equal) {
                // Two absent texts are equal, while an absent and a present one differ.
                result = UIDataHelper::GetValue<Text>(cell) == ReferenceValue<Text>(reference);
            } else {
                Logger::LogError("String 的 bool 比较只支持 == 取反就是 != 不支持其他");
            }
            break;
        case EUIBindDataType::Int:
            result = CompareOrdered(m_CompareMode, UIDataHelper::GetValue<std::int32_t>(cell),
                                    ReferenceValue<std::int32_t>(reference),
                                    [](std::int32_t a, std::int32_t b) { return a == b; });
            break;
        case EUIBindDataType::Float:
            result = CompareOrdered(m_CompareMode, UIDataHelper::GetValue<float>(cell),
                                    ReferenceValue<float>(reference), engine::Mathf::Approximately);
            break;
        default: Logger::LogError("类型比较 不支持这个类型 {0}", type); return false;
    }
    // For example, Int data 5 against reference 3 with GreatEqual gives true, and m_Reverse makes
    // it false.
    return m_Reverse ? !result : result;
}

// Follows the same null checks as GetResult. Bool and String are left out because Refresh pins
// them to Equal, so there is no mode to choose.
bool UIDataBoolRef::ShowCompareMode() const {
    const UIData* data = m_Data.Get();
    if (data == nullptr || data->DataValue() == nullptr) return false;
    const EUIBindDataType type = data->DataValue()->UIBindDataType();
    return type == EUIBindDataType::Int || type == EUIBindDataType::Float;
}

void UIDataBoolRef::VisitFields(engine::FieldVisitor& visitor) {
    // The link visits itself under the given name, while the other members go through the
    // visitor's Field.
    m_Data.Visit(visitor, "m_Data");
    visitor.Field("m_DataName", m_DataName);
    visitor.Field("m_CompareMode", m_CompareMode);
    visitor.Field("m_ReferenceData", m_ReferenceData);
    visitor.Field("m_Reverse", m_Reverse);
}

// ---- UIDataBindBool -----------------------------------------------------------------------------

void UIDataBindBool::OnRefreshData() {
    detail::MatchSelections(m_Datas, DataSelectDic());
}

bool UIDataBindBool::GetResult() const {
    // Needed because the And fold starts from true and would report an empty list as true.
    if (m_Datas.empty()) return false;
    switch (m_BooleanLogic) {
        case UIBooleanLogic::And: {
            bool result = true;
            for (const UIDataBoolRef& comparison : m_Datas) {
                // Tested before each evaluation: for true, false, true the third comparison is
                // never asked.
                if (!result) break;
                result = comparison.GetResult();
            }
            return result;
        }
        case UIBooleanLogic::Or: {
            bool result = false;
            for (const UIDataBoolRef& comparison : m_Datas) {
                // The mirror of And: the fold starts from false, and for false, true, false the
                // third comparison is skipped.
                if (result) break;
                result = comparison.GetResult();
            }
            return result;
        }
    }
    // The switch has no default, so a stored number that is neither And nor Or falls through to
    // here.
    Logger::LogError("没有其他逻辑 也不允许有其他逻辑 {0}",
                     static_cast<std::int32_t>(m_BooleanLogic));
    return false;
}

void UIDataBindBool::VisitFields(engine::FieldVisitor& visitor) {
    // The base visits its fields first, an order that the derived binds continue by calling this
    // method before adding their own.
    UIDataBindSelectBase::VisitFields(visitor);
    visitor.Field("m_BooleanLogic", m_BooleanLogic);
    visitor.Field("m_Datas", m_Datas);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBindBool, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindBool");
