#pragma once
// Internal: what a text shows once its rich-text tags are taken out, and how many characters of
// it would be drawn.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::detail {

// `text` without the tags whose names are in `tagNames`: "<name>", "</name>", "<name=value>" and
// "<name attribute=value ...>". Anything else between angle brackets ("a < b", "<3") is text.
std::string StripTags(std::string_view text, std::initializer_list<std::string_view> tagNames);

// The characters (UTF-8 code points) of `shown` that are not white space.
std::size_t VisibleCharacters(std::string_view shown);

}  // namespace engine::detail
