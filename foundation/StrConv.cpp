/*
 * Reads numbers from text, splits lists and writes doubles as text. The logging parsers share
 * ParseOrLog and the value-returning ones share ParseOrZero; both rely on detail::ParseNumber,
 * which trims its input through TrimNumberText. Bad text comes out as 0 either way, so only the
 * bool of the logging forms tells a real "0" from a failure.
 */
#include "foundation/StrConv.h"

#include "engine/core/Log.h"

#include <array>

namespace LumoFramework {

namespace detail {

std::string_view TrimNumberText(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kSpace);
    // Text of white space alone becomes empty, which ParseNumber rejects as no number.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

void LogParseAnyError(std::string_view message) {
    engine::Log::Error("Error:" + std::string(message));
}

}  // namespace detail

namespace {

// The shared rule of the logging parsers: empty text is quietly 0, a failed parse is logged.
template <class N>
bool ParseOrLog(std::string_view text, N& value, std::string_view errorText) {
    value = 0;
    // Only truly empty text is silent: " " passes this test, fails in ParseNumber and is logged.
    if (text.empty()) return false;
    if (detail::ParseNumber(text, value)) return true;
    value = 0;
    engine::Log::Error(errorText);
    return false;
}

template <class N>
N ParseOrZero(std::string_view text) {
    N value = 0;
    return detail::ParseNumber(text, value) ? value : 0;
}

}  // namespace

bool StrConv::ToU16(std::string_view valueIn, uint16_t& valueOut) {
    return ParseOrLog(valueIn, valueOut, "UInt16.TryParse error");
}

bool StrConv::ToU32(std::string_view valueIn, uint32_t& valueOut) {
    return ParseOrLog(valueIn, valueOut, "UInt32.TryParse error");
}

bool StrConv::ToI32(std::string_view valueIn, int32_t& valueOut) {
    return ParseOrLog(valueIn, valueOut, "Int32.TryParse error");
}

bool StrConv::ToByte(std::string_view valueIn, uint8_t& valueOut) {
    return ParseOrLog(valueIn, valueOut, "Byte.TryParse error");
}

bool StrConv::ToFloat(std::string_view valueIn, float& valueOut, float per) {
    // A failed parse leaves valueOut at 0 and never reaches the scaling.
    if (!ParseOrLog(valueIn, valueOut, "float.TryParse error")) return false;
    valueOut *= per;
    return true;
}

uint32_t StrConv::ToU32(std::string_view value) {
    return ParseOrZero<uint32_t>(value);
}

uint64_t StrConv::ToU64(std::string_view value) {
    return ParseOrZero<uint64_t>(value);
}

int32_t StrConv::ToI32(std::string_view value) {
    return ParseOrZero<int32_t>(value);
}

// "1500" gives 1.5. The text is read as unsigned, so "-5" and "2.5" both give 0.
float StrConv::ToPer1000(std::string_view value) {
    return static_cast<float>(ToU32(value)) * 0.001f;
}

// The pieces are views into `text`, whose characters must outlive them. "a||b" split at "|" gives
// "a", "" and "b", and a trailing separator adds a last empty piece.
std::vector<std::string_view> StrConv::Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    // An empty separator would be found at `start` every time, and the loop would never advance.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::string StrConv::FormatDouble(double number) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace LumoFramework
