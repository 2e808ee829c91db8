#pragma once
// Text to numbers, enumerations and separated lists.
//
// Numbers are read in the "C" locale whatever the global locale is (std::from_chars): optional
// white space around the number, an optional leading '+', no thousands separators; the whole
// text must be the number. Enumerations are read by the names of their EnumNames table.

#include "foundation/EnumNames.h"
#include "foundation/TypeExt.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace LumoFramework {

// ToEnum with a name that the enumeration does not have.
class EnumParseError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// ToArr of a non-text element type without a parser.
class MissingParserError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

namespace detail {

std::string_view TrimNumberText(std::string_view text);
void LogParseAnyError(std::string_view message);

// The whole of `text` (after trimming) as a number of type N.
template <class N>
bool ParseNumber(std::string_view text, N& value) {
    text = TrimNumberText(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // "+-1" is no number; from_chars alone would take the "-1".
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    N parsed{};
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<N>) {
        result = std::from_chars(text.data(), text.data() + text.size(), parsed,
                                 std::chars_format::general);
    } else {
        result = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

}  // namespace detail

class StrConv {
public:
    StrConv() = delete;

    // List separators of four nesting levels.
    static constexpr std::string_view ArrSplitLv1 = "|";
    static constexpr std::string_view ArrSplitLv2 = "*";
    static constexpr std::string_view ArrSplitLv3 = "$";
    static constexpr std::string_view ArrSplitLv4 = "#";
    static constexpr char ChrArrSplitLv1 = '|';
    static constexpr char ChrArrSplitLv2 = '*';
    static constexpr char ChrArrSplitLv3 = '$';
    static constexpr char ChrArrSplitLv4 = '#';

    // Empty text: 0 and false, silently; text that is no such number: 0, false and an error line.
    static bool ToU16(std::string_view valueIn, uint16_t& valueOut);
    static bool ToU32(std::string_view valueIn, uint32_t& valueOut);
    static bool ToI32(std::string_view valueIn, int32_t& valueOut);
    static bool ToByte(std::string_view valueIn, uint8_t& valueOut);
    // The number times `per`.
    static bool ToFloat(std::string_view valueIn, float& valueOut, float per);

    // The number, or 0 when the text is none; no log.
    static uint32_t ToU32(std::string_view value);
    static uint64_t ToU64(std::string_view value);
    static int32_t ToI32(std::string_view value);
    // ToU32(value) thousandths.
    static float ToPer1000(std::string_view value);

    // False (and output 0) when T is not numeric or the text is not a T.
    template <class T>
    static bool ToNumber(std::string_view input, T& output) {
        if constexpr (TypeExt::IsNumericType<T>()) {
            if (detail::ParseNumber(input, output)) return true;
        }
        output = T{};
        return false;
    }
    // The number, or `defValue`. (A non-const lvalue second argument picks the form above.)
    template <class T>
    static T ToNumber(std::string_view input, const T& defValue) {
        T value{};
        return ToNumber(input, value) ? value : defValue;
    }

    // The enumerator of that exact name; throws EnumParseError for an unknown name.
    template <NamedEnum T>
    static T ToEnum(std::string_view value) {
        if (auto found = EnumFromName<T>(value)) return *found;
        throw EnumParseError("no enumerator named '" + std::string(value) + "'");
    }
    // The same, then true (an unknown name still throws).
    template <NamedEnum T>
    static bool ToEnum(std::string_view valueIn, T& valueOut) {
        valueOut = ToEnum<T>(valueIn);
        return true;
    }

    // Enumerations by name, text as it is, everything else read as a double and converted
    // (integers rounded to the nearest, ties to even); text that is no number gives T{}, a number
    // that T cannot hold logs "Error:" and the reason and gives T{}.
    template <class T>
    static T ParseAny(std::string_view value) {
        if constexpr (std::is_enum_v<T>) {
            return ToEnum<T>(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return std::string(value);
        } else {
            double number = 0;
            if (!detail::ParseNumber(value, number)) return T{};
            return ConvertNumber<T>(number);
        }
    }

    // `parse` applied to each element in order.
    template <class T>
    static std::vector<T> ToArr(const std::vector<std::string>& values,
                                const std::function<T(std::string_view)>& parse) {
        std::vector<T> result;
        if (values.empty()) return result;
        if (!parse) throw MissingParserError(kMissingParser);
        result.reserve(values.size());
        for (const std::string& value : values) result.push_back(parse(value));
        return result;
    }

    // Splits at every `separator`, keeping empty pieces; empty text gives no elements. Text
    // pieces are taken as they are; other element types need `parse` (MissingParserError).
    // Always true.
    template <class T>
    static bool ToArr(std::string_view valueIn, std::string_view separator,
                      std::vector<T>& valueOut, const std::function<T(std::string_view)>& parse) {
        valueOut.clear();
        if (valueIn.empty()) return true;
        std::vector<std::string_view> pieces = Split(valueIn, separator);
        if constexpr (std::is_same_v<T, std::string>) {
            valueOut.assign(pieces.begin(), pieces.end());
        } else {
            if (!parse) throw MissingParserError(kMissingParser);
            valueOut.reserve(pieces.size());
            for (std::string_view piece : pieces) valueOut.push_back(parse(piece));
        }
        return true;
    }

    // Pieces read with ParseAny<T>.
    template <class T>
    static std::vector<T> ToArr(std::string_view value, std::string_view separator) {
        std::vector<T> result;
        ToArr<T>(value, separator, result,
                 [](std::string_view piece) { return ParseAny<T>(piece); });
        return result;
    }

private:
    static constexpr const char* kMissingParser = "如果项非string类型，则必需设置解析器";

    // Every piece between separators; an empty separator leaves the text whole.
    static std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

    template <class T>
    static T ConvertNumber(double number) {
        constexpr NumericType kind = TypeExt::GetNumericType<T>();
        if constexpr (std::is_same_v<T, double>) {
            return number;
        } else if constexpr (std::is_same_v<T, float>) {
            return static_cast<float>(number);
        } else if constexpr (std::is_same_v<T, bool>) {
            return number != 0;
        } else if constexpr (kind != NumericType::NaN) {
            const double rounded = std::nearbyint(number);
            // The bounds are powers of two (or one less), so their double forms are exact
            // limits: below the upper bound's double, at or above the lower one.
            constexpr double upper =
                2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
            constexpr double lower = static_cast<double>(std::numeric_limits<T>::min());
            if (!(rounded >= lower && rounded < upper)) {
                detail::LogParseAnyError(FormatDouble(number) + " does not fit " +
                                         std::string(EnumToName(kind)));
                return T{};
            }
            return static_cast<T>(rounded);
        } else {
            detail::LogParseAnyError("a number cannot become this type");
            return T{};
        }
    }

    static std::string FormatDouble(double number);
};

}  // namespace LumoFramework
