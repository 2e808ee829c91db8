#pragma once
// The launcher's text of a float: the shortest text that reads back as the same float, in the
// "C" locale ("37.5", "100", "1e+10"), and "NaN", "Infinity", "-Infinity" as the default text
// form of a float gives them.

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace launcher_detail {

inline std::string FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace launcher_detail
