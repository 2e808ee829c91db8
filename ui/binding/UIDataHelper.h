#pragma once
// UIDataHelper: reads, writes and watches data values without knowing their cell class.
//
// Every operation takes the cell itself or a UIData (then its cell). A typed operation checks that
// the cell is a `UIDataValueBase<T>` for exactly that T (an int cell is not read as an int64, nor
// a float as a double) and otherwise logs
//     "获取值转型失败，当前类型是: {0} 不是：{1}"   ({0} the cell's value type, {1} T)
// and gives its failure value. A UIData without a cell logs its name + " 这个数据没有值" and
// changes nothing. String cells hold std::optional<std::string>: ask for that type.
//
//     UIDataHelper::Set(data, std::int32_t{7});                // stored with notification
//     std::int32_t level = UIDataHelper::GetValue<std::int32_t>(data, -1);
//     UIDataHelper::AddValueChangeAction<std::int32_t>(data, {this, &LevelView::OnLevel});
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Value.h"
#include "foundation/Logger.h"
#include "ui/binding/UIData.h"
#include "ui/binding/UIDataValue.h"

namespace LumoBind {

namespace detail {

// A new cell of the type's class in its initial state; none for a type without a class.
std::unique_ptr<UIDataValue> NewCell(EUIBindDataType type);

// The value as an engine::Value: a string cell's none is a none value.
template <class T>
engine::Value Boxed(const T& value) {
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return value ? engine::Value(*value) : engine::Value();
    } else {
        return engine::Value(value);
    }
}

template <class T>
inline constexpr bool kIsBareText =
    std::is_same_v<std::decay_t<T>, std::string> || std::is_same_v<std::decay_t<T>, const char*> ||
    std::is_same_v<std::decay_t<T>, char*>;

}  // namespace detail

class UIDataHelper {
public:
    UIDataHelper() = delete;

    // ---- New cells ------------------------------------------------------------------------------
    // A new cell of the type's class; a type without a class (List_String, Ulong, Double, any
    // other number) logs "没有实现这个类型 {0}" and gives a new int cell.
    static std::unique_ptr<UIDataValue> GetNewDataValue(EUIBindDataType dataType);
    static std::unique_ptr<UIDataValue> GetNewDataValue(const UIDataValue& dataValue) {
        return GetNewDataValue(dataValue.UIBindDataType());
    }

    // ---- Reading --------------------------------------------------------------------------------
    // The stored value; T's default value, or `defaultValue`, on a mismatch.
    template <class T>
    static T GetValue(const UIDataValue& self, std::type_identity_t<T> defaultValue = T{}) {
        if (const UIDataValueBase<T>* cell = Typed<T>(self)) return cell->GetValue();
        return defaultValue;
    }
    template <class T>
    static T GetValue(const UIData& self, std::type_identity_t<T> defaultValue = T{}) {
        const UIDataValue* cell = CellOf(self);
        return cell != nullptr ? GetValue<T>(*cell, std::move(defaultValue)) : defaultValue;
    }

    // The cell's text form ("" for a data without a cell).
    static std::string GetValueToString(const UIDataValue& self) { return self.ToString(); }
    static std::string GetValueToString(const UIData& self);

    // The stored value boxed, read by the cell's UIBindDataType; a type number without a case
    // logs "此类型未实现 {0}" and gives the text "null"; a data without a cell gives none.
    static engine::Value GetValueObject(const UIDataValue& self);
    static engine::Value GetValueObject(const UIData& self);

    // ---- Writing --------------------------------------------------------------------------------
    // SetValue(value, force, notify: true); true whether or not the value changed, false on a
    // mismatch.
    template <class T>
    static bool Set(UIDataValue& self, const T& value, bool force = false) {
        static_assert(!detail::kIsBareText<T>,
                      "string cells hold std::optional<std::string>: Set<std::optional<"
                      "std::string>>(cell, text)");
        UIDataValueBase<T>* cell = Typed<T>(self);
        if (cell == nullptr) return false;
        cell->SetValue(value, force, true);
        return true;
    }
    template <class T>
    static bool Set(UIData& self, const T& value, bool force = false) {
        UIDataValue* cell = CellOf(self);
        return cell != nullptr && Set<T>(*cell, value, force);
    }

    // The cell's untyped SetValueFrom (forced, notifying) and its result.
    static bool SetValueFrom(UIData& self, const UIDataValue* dataValue);
    // The cell's SetValueFrom(dataValue, force, notify: true); true unless the cell is not a
    // UIDataValueBase<T>.
    template <class T>
    static bool SetValueFrom(UIDataValue& self, const UIDataValue* dataValue, bool force = false) {
        UIDataValueBase<T>* cell = Typed<T>(self);
        if (cell == nullptr) return false;
        cell->SetValueFrom(dataValue, force, true);
        return true;
    }
    template <class T>
    static bool SetValueFrom(UIData& self, const UIDataValue* dataValue, bool force = false) {
        UIDataValue* cell = CellOf(self);
        return cell != nullptr && SetValueFrom<T>(*cell, dataValue, force);
    }

    // ---- Listeners ------------------------------------------------------------------------------
    // Untyped listeners of the data's cell (the binds').
    static void AddValueChangeAction(UIData& self, UIDataValue::ValueChangAction action);
    static void RemoveValueChangeAction(UIData& self, const UIDataValue::ValueChangAction& action);
    // Typed listeners (new value, old value) for game code; a cell of another type changes nothing.
    template <class T>
    static void AddValueChangeAction(UIData& self,
                                     typename UIDataValueBase<T>::ValueChangeAction action) {
        if (UIDataValueBase<T>* cell = TypedCellOf<T>(self)) {
            cell->AddValueChangeAction(std::move(action));
        }
    }
    template <class T>
    static void RemoveValueChangeAction(
        UIData& self, const typename UIDataValueBase<T>::ValueChangeAction& action) {
        if (UIDataValueBase<T>* cell = TypedCellOf<T>(self)) cell->RemoveValueChangeAction(action);
    }

private:
    static void LogMismatch(const UIDataValue& self, const UIValueType& wanted);

    // The cell as a UIDataValueBase<T>; none after the mismatch line.
    template <class T>
    static UIDataValueBase<T>* Typed(UIDataValue& self) {
        auto* cell = dynamic_cast<UIDataValueBase<T>*>(&self);
        if (cell == nullptr) LogMismatch(self, UIValueTypeOf<T>());
        return cell;
    }
    template <class T>
    static const UIDataValueBase<T>* Typed(const UIDataValue& self) {
        return Typed<T>(const_cast<UIDataValue&>(self));
    }

    // The data's cell; none after the line naming the data.
    static UIDataValue* CellOf(const UIData& self);

    template <class T>
    static UIDataValueBase<T>* TypedCellOf(UIData& self) {
        UIDataValue* cell = CellOf(self);
        return cell != nullptr ? Typed<T>(*cell) : nullptr;
    }
};

}  // namespace LumoBind
