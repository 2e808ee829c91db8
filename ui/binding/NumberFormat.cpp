#include "ui/binding/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace LumoBind {

namespace {

// The decimals of an accepted format string, or -1.
int DecimalsOf(std::string_view format) {
    if (format.empty() || (format[0] != 'F' && format[0] != 'f') || format.size() > 3) return -1;
    if (format.size() == 1) return 2;
    int decimals = 0;
    for (char c : format.substr(1)) {
        if (c < '0' || c > '9') return -1;
        decimals = decimals * 10 + (c - '0');
    }
    return decimals;
}

// Adds one unit in the last place of a string of decimal digits and a point; true when it carried
// out of the leftmost digit.
bool RoundUp(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

}  // namespace

std::optional<std::string> FormatNumber(double value, std::string_view format) {
    const int decimals = DecimalsOf(format);
    if (decimals < 0) return std::nullopt;
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    // A double's exact decimal expansion has at most 1074 decimals and 309 integer digits: with
    // that many, the digits are exact and the rounding below decides alone.
    constexpr int kExact = 1074;
    char buffer[kExact + 320];
    const double magnitude = std::fabs(value);
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, kExact);
    if (ec != std::errc{}) return std::nullopt;
    const std::string_view exact(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t point = exact.find('.');

    std::string text(
        exact.substr(0, decimals > 0 ? point + 1 + static_cast<std::size_t>(decimals) : point));
    // The first dropped digit decides: 5 or more is at least half a unit, a tie included.
    if (exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5' && RoundUp(text)) {
        text.insert(text.begin(), '1');
    }
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero) text.insert(text.begin(), '-');
    return text;
}

}  // namespace LumoBind
