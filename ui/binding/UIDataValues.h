#pragma once
// The framework's data cells, one class per value type:
//
// | class                 | T                          | initial   | equal when (EqualsValue)    |
// |-----------------------|----------------------------|-----------|-----------------------------|
// | `UIDataValueBool`     | bool                       | false     | same truth value            |
// | `UIDataValueString`   | std::optional<std::string> | none      | ordinal; none only to none  |
// | `UIDataValueInt`      | std::int32_t               | 0         | exact                       |
// | `UIDataValueLong`     | std::int64_t               | 0         | exact                       |
// | `UIDataValueUInt`     | std::uint32_t              | 0         | exact                       |
// | `UIDataValueFloat`    | float                      | 0         | abs(a - b) < 0.0001, floats |
// | `UIDataValueVector2`  | engine::Vector2            | (0, 0)    | squared distance < 1e-5 ^ 2 |
// | `UIDataValueVector3`  | engine::Vector3            | (0, 0, 0) | squared distance < 1e-5 ^ 2 |
// | `UIDataValueColor`    | engine::Color              | white     | squared distance < 1e-5 ^ 2 |
// | `UIDataValueListInt`  | std::vector<std::int32_t>  | empty     | same elements in order      |
// | `UIDataValueListLong` | std::vector<std::int64_t>  | empty     | same elements in order      |
//
// (1e-5 ^ 2 in single precision is 9.99999944e-11, the engine's kEqualityEpsilonSq.)
// - Text: "True" or "False"; the text, "" for none; decimal; the float's shortest exact form;
//   "X:{0} Y:{1}" and "X:{0} Y:{1} Z:{2}" with those; the engine's colour text
//   "RGBA(1.000, ...)"; a list's type, not its elements ("List<Int32>").
// - Orderings `<`, `>`, `<=`, `>=` (left operand first): numbers numerically (floats without
//   tolerance), lists by their counts; strings and vectors give false; bools log
//   "注意你正在对比2个bool的 大小 <" (with their operator) and colours "请不要比较这个类型 Color",
//   and give false.
// - `==` between two cells of a class is the typed Equals (UIDataValue.h), `!=` its negation.
// - Hash: the stored value's (vectors and colours: the engine's); a list's is its elements'.

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "ui/binding/UIDataValue.h"

namespace LumoBind {

enum class UIDataOrder { Less, Greater, LessEqual, GreaterEqual };

namespace detail {

// The text of an ordering in the boolean cell's error lines.
std::string_view OrderText(UIDataOrder order);
void LogBoolOrdering(UIDataOrder order);
void LogColorOrdering();

template <class T>
bool CompareNumbers(UIDataOrder order, T a, T b) {
    switch (order) {
        case UIDataOrder::Less: return a < b;
        case UIDataOrder::Greater: return a > b;
        case UIDataOrder::LessEqual: return a <= b;
        case UIDataOrder::GreaterEqual: return a >= b;
    }
    return false;
}

std::int32_t TextHash(std::string_view text);
// "X:{0} Y:{1}" and "X:{0} Y:{1} Z:{2}" with each float's text.
std::string VectorText(const engine::Vector2& v);
std::string VectorText(const engine::Vector3& v);

// What one value type's cell does; one specialisation per cell class.
template <class T>
struct UIDataCellRules;

template <class T, EUIBindDataType Type>
struct ExactNumberRules {
    static constexpr EUIBindDataType kType = Type;
    static T Initial() { return T{}; }
    static bool Equal(T a, T b) { return a == b; }
    static bool Compare(UIDataOrder order, T a, T b) { return CompareNumbers(order, a, b); }
    static std::string Text(T value) { return LumoFramework::detail::ValueText(value); }
    static std::int32_t Hash(T value) { return static_cast<std::int32_t>(std::hash<T>{}(value)); }
};

template <>
struct UIDataCellRules<std::int32_t> : ExactNumberRules<std::int32_t, EUIBindDataType::Int> {};
template <>
struct UIDataCellRules<std::int64_t> : ExactNumberRules<std::int64_t, EUIBindDataType::Long> {};
template <>
struct UIDataCellRules<std::uint32_t> : ExactNumberRules<std::uint32_t, EUIBindDataType::Uint> {};

template <>
struct UIDataCellRules<bool> {
    static constexpr EUIBindDataType kType = EUIBindDataType::Bool;
    static bool Initial() { return false; }
    static bool Equal(bool a, bool b) { return a == b; }
    static bool Compare(UIDataOrder order, bool, bool) {
        LogBoolOrdering(order);
        return false;
    }
    static std::string Text(bool value) { return value ? "True" : "False"; }
    static std::int32_t Hash(bool value) { return value ? 1 : 0; }
};

template <>
struct UIDataCellRules<std::optional<std::string>> {
    using Text_ = std::optional<std::string>;
    static constexpr EUIBindDataType kType = EUIBindDataType::String;
    static Text_ Initial() { return std::nullopt; }
    static bool Equal(const Text_& a, const Text_& b) { return a == b; }
    static bool Compare(UIDataOrder, const Text_&, const Text_&) { return false; }
    static std::string Text(const Text_& value) { return value.value_or(std::string()); }
    static std::int32_t Hash(const Text_& value) { return value ? TextHash(*value) : 0; }
};

template <>
struct UIDataCellRules<float> {
    // 0.0001 in single precision (9.99999975e-5).
    static constexpr float kTolerance = 0.0001f;
    static constexpr EUIBindDataType kType = EUIBindDataType::Float;
    static float Initial() { return 0.0f; }
    static bool Equal(float a, float b) { return std::fabs(a - b) < kTolerance; }
    static bool Compare(UIDataOrder order, float a, float b) { return CompareNumbers(order, a, b); }
    static std::string Text(float value) { return LumoFramework::detail::ValueText(value); }
    static std::int32_t Hash(float value) { return engine::FloatHash(value); }
};

// Vectors compare as the engine does (squared distance below kEqualityEpsilonSq) and never order.
template <class V, EUIBindDataType Type>
struct VectorRules {
    static constexpr EUIBindDataType kType = Type;
    static V Initial() { return V{}; }
    static bool Equal(const V& a, const V& b) { return a == b; }
    static bool Compare(UIDataOrder, const V&, const V&) { return false; }
    static std::string Text(const V& value) { return VectorText(value); }
    static std::int32_t Hash(const V& value) { return value.GetHashCode(); }
};

template <>
struct UIDataCellRules<engine::Vector2> : VectorRules<engine::Vector2, EUIBindDataType::Vector2> {};
template <>
struct UIDataCellRules<engine::Vector3> : VectorRules<engine::Vector3, EUIBindDataType::Vector3> {};

template <>
struct UIDataCellRules<engine::Color> {
    static constexpr EUIBindDataType kType = EUIBindDataType::Color;
    static engine::Color Initial() { return engine::Color::white; }
    static bool Equal(const engine::Color& a, const engine::Color& b) { return a == b; }
    static bool Compare(UIDataOrder, const engine::Color&, const engine::Color&) {
        LogColorOrdering();
        return false;
    }
    static std::string Text(const engine::Color& value) { return value.ToString(); }
    static std::int32_t Hash(const engine::Color& value) { return value.GetHashCode(); }
};

template <class N, EUIBindDataType Type>
struct ListRules {
    using List = std::vector<N>;
    static constexpr EUIBindDataType kType = Type;
    static List Initial() { return {}; }
    static bool Equal(const List& a, const List& b) { return a == b; }
    static bool Compare(UIDataOrder order, const List& a, const List& b) {
        return CompareNumbers(order, a.size(), b.size());
    }
    // The list's type, not its elements.
    static std::string Text(const List&) { return UIValueTypeOf<List>().name; }
    static std::int32_t Hash(const List& value) {
        std::uint32_t hash = 17;
        for (N element : value)
            hash = hash * 31u + static_cast<std::uint32_t>(std::hash<N>{}(element));
        return static_cast<std::int32_t>(hash);
    }
};

template <>
struct UIDataCellRules<std::vector<std::int32_t>>
    : ListRules<std::int32_t, EUIBindDataType::List_Int> {};
template <>
struct UIDataCellRules<std::vector<std::int64_t>>
    : ListRules<std::int64_t, EUIBindDataType::List_Long> {};

}  // namespace detail

// A framework cell of value type T (the aliases below name them).
template <class T>
class UIDataValueCell final : public UIDataValueBase<T> {
    using Rules = detail::UIDataCellRules<T>;

public:
    UIDataValueCell() : UIDataValueBase<T>(Rules::Initial()) {}

    // The base's SetValue with this class's own steps called directly.
    bool SetValue(ParamPass<T> value, bool force = false, bool notify = true) {
        return UIDataValueBase<T>::Store(*this, value, force, notify);
    }

    EUIBindDataType UIBindDataType() const override { return Rules::kType; }

    using UIDataValueBase<T>::Equals;
    bool Equals(const engine::Value& object) const override {
        if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            const std::string* text = object.TryGet<std::string>();
            return text != nullptr && this->m_Value == *text;
        } else {
            const T* value = object.TryGet<T>();
            return value != nullptr && Rules::Equal(this->m_Value, *value);
        }
    }
    std::int32_t GetHashCode() const override { return Rules::Hash(this->m_Value); }
    std::string ToString() const override { return Rules::Text(this->m_Value); }

    friend bool operator==(const UIDataValueCell& a, const UIDataValueCell& b) {
        return a.Equals(&b);
    }
    friend bool operator<(const UIDataValueCell& a, const UIDataValueCell& b) {
        return Rules::Compare(UIDataOrder::Less, a.m_Value, b.m_Value);
    }
    friend bool operator>(const UIDataValueCell& a, const UIDataValueCell& b) {
        return Rules::Compare(UIDataOrder::Greater, a.m_Value, b.m_Value);
    }
    friend bool operator<=(const UIDataValueCell& a, const UIDataValueCell& b) {
        return Rules::Compare(UIDataOrder::LessEqual, a.m_Value, b.m_Value);
    }
    friend bool operator>=(const UIDataValueCell& a, const UIDataValueCell& b) {
        return Rules::Compare(UIDataOrder::GreaterEqual, a.m_Value, b.m_Value);
    }

protected:
    friend class UIDataValueBase<T>;
    bool EqualsValue(ParamPass<T> value) const override {
        return Rules::Equal(this->m_Value, value);
    }
};

using UIDataValueBool = UIDataValueCell<bool>;
using UIDataValueString = UIDataValueCell<std::optional<std::string>>;
using UIDataValueInt = UIDataValueCell<std::int32_t>;
using UIDataValueFloat = UIDataValueCell<float>;
using UIDataValueVector3 = UIDataValueCell<engine::Vector3>;
using UIDataValueListInt = UIDataValueCell<std::vector<std::int32_t>>;
using UIDataValueListLong = UIDataValueCell<std::vector<std::int64_t>>;
using UIDataValueLong = UIDataValueCell<std::int64_t>;
using UIDataValueUInt = UIDataValueCell<std::uint32_t>;
using UIDataValueVector2 = UIDataValueCell<engine::Vector2>;
using UIDataValueColor = UIDataValueCell<engine::Color>;

}  // namespace LumoBind
