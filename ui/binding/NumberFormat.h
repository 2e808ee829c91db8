#pragma once
// Numeric format strings for the text binds' one-number display (`m_NumberPrecisionStr`).
//
// Accepted: "F" or "f" followed by up to two digits, the number of decimals (none: 2), as in the
// composite-format convention the format texts follow. The number is rounded from its exact binary
// value, with a tie rounded away from zero: 2.25 with "F1" shows "2.3" and -2.25 shows "-2.3"
// (0.15f, stored as 0.1500000059..., shows "0.2"; 2.675, stored as 2.67499999..., with "F2"
// shows "2.67"). A result that rounds to zero carries no minus sign. Not-a-number shows "NaN",
// the infinities "Infinity" and "-Infinity".

#include <optional>
#include <string>
#include <string_view>

namespace LumoBind {

// The number in the format; none for a format string that is not accepted.
std::optional<std::string> FormatNumber(double value, std::string_view format);

}  // namespace LumoBind
