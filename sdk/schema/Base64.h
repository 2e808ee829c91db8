#pragma once
// Standard Base64 (RFC 4648 alphabet, with '=' padding), as the SDK envelope travels.
//
// Decoding is strict: the text must be a whole number of four-character groups of the alphabet,
// padding may only end the last group, and the bits that padding leaves over must be zero. Any
// other text (whitespace and line breaks included) is refused, so one byte string has exactly one
// accepted text.

#include <optional>
#include <string>
#include <string_view>

namespace sdk::schema {

std::string Base64Encode(std::string_view bytes);

// The decoded bytes, or nothing when `text` is not canonical Base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace sdk::schema
