#pragma once
// Small pieces of JSON text shared by the bridge's writers.

#include <string>
#include <string_view>

namespace NeboZenkoSDK_Common {

// Appends `text` as a JSON string literal: quotes, backslashes and control characters escaped,
// other bytes (UTF-8 text included) kept as they are.
void AppendJsonString(std::string& out, std::string_view text);

inline std::string QuoteJsonString(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

}  // namespace NeboZenkoSDK_Common
