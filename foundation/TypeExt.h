/*
 * Sorts C++ types into numeric kinds while compiling, so the answers can steer if constexpr and
 * static_assert. GetNumericType holds the whole classification; IsNumericType only compares its
 * answer with NaN, and IsNullableNumericType unwraps one std::optional before asking the same
 * question.
 */
#pragma once
// Numeric kinds of types, answered at compile time.

#include "foundation/EnumNames.h"

#include <cstdint>
#include <optional>
#include <type_traits>

namespace LumoFramework {

enum class NumericType {
    NaN = 0,
    Byte = 1,
    SByte = 2,
    Int16 = 3,
    Int32 = 4,
    Int64 = 5,
    UInt16 = 6,
    UInt32 = 7,
    UInt64 = 8,
    Float = 9,
    Double = 10,
    // No C++ type maps here; kept so that stored values keep their meaning.
    Decimal = 11,
};

// Pairs each enumerator with its text; a new kind needs a row here as well as a value above.
template <>
struct EnumNames<NumericType> {
    static constexpr EnumEntry<NumericType> Items[] = {
        {NumericType::NaN, "NaN"},       {NumericType::Byte, "Byte"},
        {NumericType::SByte, "SByte"},   {NumericType::Int16, "Int16"},
        {NumericType::Int32, "Int32"},   {NumericType::Int64, "Int64"},
        {NumericType::UInt16, "UInt16"}, {NumericType::UInt32, "UInt32"},
        {NumericType::UInt64, "UInt64"}, {NumericType::Float, "Float"},
        {NumericType::Double, "Double"}, {NumericType::Decimal, "Decimal"},
    };
};

class TypeExt {
public:
    TypeExt() = delete;

    // The integer types of 8 to 64 bits, float and double; bool and the character types are not
    // numbers (NaN).
    template <class T>
    static constexpr NumericType GetNumericType() {
        using U = std::remove_cv_t<T>;
        // These must be ruled out first, because std::is_integral_v is true for them too and char
        // would otherwise be classified by its size and sign.
        if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, char> ||
                      std::is_same_v<U, wchar_t> || std::is_same_v<U, char8_t> ||
                      std::is_same_v<U, char16_t> || std::is_same_v<U, char32_t>) {
            return NumericType::NaN;
        } else if constexpr (std::is_integral_v<U>) {
            // Size and sign decide, not the type's spelling, so two distinct 8-byte signed types
            // such as long long and a 64-bit long both give Int64.
            constexpr bool isSigned = std::is_signed_v<U>;
            if constexpr (sizeof(U) == 1) return isSigned ? NumericType::SByte : NumericType::Byte;
            if constexpr (sizeof(U) == 2)
                return isSigned ? NumericType::Int16 : NumericType::UInt16;
            if constexpr (sizeof(U) == 4)
                return isSigned ? NumericType::Int32 : NumericType::UInt32;
            if constexpr (sizeof(U) == 8)
                return isSigned ? NumericType::Int64 : NumericType::UInt64;
            return NumericType::NaN;
        } else if constexpr (std::is_same_v<U, float>) {
            return NumericType::Float;
        } else if constexpr (std::is_same_v<U, double>) {
            return NumericType::Double;
        } else {
            // Everything else lands here, including long double, enumerations, pointers and
            // references, since only const and volatile are stripped.
            return NumericType::NaN;
        }
    }

    template <class T>
    static constexpr bool IsNumericType() {
        return GetNumericType<T>() != NumericType::NaN;
    }

    // std::optional of a numeric type.
    template <class T>
    static constexpr bool IsNullableNumericType() {
        // value_type is named only inside this branch, so a type without that member still
        // compiles. std::optional<int> gives true, std::optional<bool> and a nested optional give
        // false.
        if constexpr (IsOptional<std::remove_cv_t<T>>::value) {
            return IsNumericType<typename std::remove_cv_t<T>::value_type>();
        } else {
            return false;
        }
    }

private:
    template <class T>
    struct IsOptional : std::false_type {};
    // Matches only an unqualified std::optional, which is why the caller strips const and volatile
    // first.
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};
};

}  // namespace LumoFramework
