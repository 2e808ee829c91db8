#pragma once
// JSON string literals, shared by the schema's message text and the bridge's JSON writers.

#include <string>
#include <string_view>

namespace sdk::schema {

// Appends `text` as a JSON string literal: quotes, backslashes and control characters escaped,
// other bytes (UTF-8 text included) kept as they are.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace sdk::schema
