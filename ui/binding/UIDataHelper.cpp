/*
 * Serves callers that hold a UIData or a cell without knowing its value type. The UIData overloads
 * first resolve the cell through CellOf, which logs when there is none, and then forward to the
 * cell or give an empty result. Boxing goes the other way: it switches on the cell's type number
 * to pick a T and returns through the typed, checked GetValue.
 */
#include "ui/binding/UIDataHelper.h"

#include "engine/core/Math.h"
#include "ui/binding/UIDataValues.h"

namespace LumoBind {

namespace {

// T must be exactly the type the cell holds: on a mismatch GetValue logs and T's default is boxed,
// so a wrong pairing in the switch below would show as 0 or an empty list.
template <class T>
engine::Value Read(const UIDataValue& self) {
    return detail::Boxed(UIDataHelper::GetValue<T>(self));
}

}  // namespace

std::unique_ptr<UIDataValue> UIDataHelper::GetNewDataValue(EUIBindDataType dataType) {
    std::unique_ptr<UIDataValue> cell = detail::NewCell(dataType);
    if (cell != nullptr) return cell;
    // The result is never null, but its type can differ from the request: asking for Double (11)
    // gives a UIDataValueInt.
    LumoFramework::Logger::LogError("没有实现这个类型 {0}", dataType);
    return std::make_unique<UIDataValueInt>();
}

std::string UIDataHelper::GetValueToString(const UIData& self) {
    const UIDataValue* cell = CellOf(self);
    return cell != nullptr ? cell->ToString() : std::string();
}

engine::Value UIDataHelper::GetValueObject(const UIDataValue& self) {
    switch (self.UIBindDataType()) {
        case EUIBindDataType::Bool: return Read<bool>(self);
        // The optional is part of the cell's type; Read<std::string> would fail the cast. An empty
        // optional boxes to a none value, while "" stays a text.
        case EUIBindDataType::String: return Read<std::optional<std::string>>(self);
        case EUIBindDataType::Int: return Read<std::int32_t>(self);
        case EUIBindDataType::Float: return Read<float>(self);
        case EUIBindDataType::Vector3: return Read<engine::Vector3>(self);
        case EUIBindDataType::List_Int: return Read<std::vector<std::int32_t>>(self);
        case EUIBindDataType::List_Long: return Read<std::vector<std::int64_t>>(self);
        // NewCell makes no List_String, Ulong or Double cell, but a cell class derived in game
        // code can report these types.
        case EUIBindDataType::List_String: return Read<std::vector<std::string>>(self);
        case EUIBindDataType::Long: return Read<std::int64_t>(self);
        case EUIBindDataType::Uint: return Read<std::uint32_t>(self);
        case EUIBindDataType::Ulong: return Read<std::uint64_t>(self);
        case EUIBindDataType::Double: return Read<double>(self);
        case EUIBindDataType::Vector2: return Read<engine::Vector2>(self);
        case EUIBindDataType::Color: return Read<engine::Color>(self);
    }
    // Reached by numbers outside the enum. The text "null" differs from the none value that a data
    // without a cell gives.
    LumoFramework::Logger::LogError("此类型未实现 {0}", self.UIBindDataType());
    return engine::Value("null");
}

engine::Value UIDataHelper::GetValueObject(const UIData& self) {
    const UIDataValue* cell = CellOf(self);
    return cell != nullptr ? GetValueObject(*cell) : engine::Value();
}

bool UIDataHelper::SetValueFrom(UIData& self, const UIDataValue* dataValue) {
    UIDataValue* cell = CellOf(self);
    return cell != nullptr && cell->SetValueFrom(dataValue);
}

void UIDataHelper::AddValueChangeAction(UIData& self, UIDataValue::ValueChangAction action) {
    if (UIDataValue* cell = CellOf(self)) cell->AddValueChangeAction(std::move(action));
}

void UIDataHelper::RemoveValueChangeAction(UIData& self,
                                           const UIDataValue::ValueChangAction& action) {
    if (UIDataValue* cell = CellOf(self)) cell->RemoveValueChangeAction(action);
}

void UIDataHelper::LogMismatch(const UIDataValue& self, const UIValueType& wanted) {
    LumoFramework::Logger::LogError("获取值转型失败，当前类型是: {0} 不是：{1}",
                                    self.UIDataValueType().name, wanted.name);
}

UIDataValue* UIDataHelper::CellOf(const UIData& self) {
    UIDataValue* cell = self.DataValue();
    if (cell == nullptr) LumoFramework::Logger::LogError(self.Name() + " 这个数据没有值");
    return cell;
}

}  // namespace LumoBind
