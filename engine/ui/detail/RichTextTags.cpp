/*
 * Cuts known rich-text tags out of a string and counts the visible code points of a text.
 * StripTags walks the bytes once, asks TagLength at each '<' how many to skip, and copies the rest
 * unchanged. VisibleCharacters knows nothing of tags, so markup still in its input is counted like
 * other text.
 */
#include "engine/ui/detail/RichTextTags.h"

#include <algorithm>

namespace engine::detail {

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// The length of the tag that starts at `at` (a '<'), or 0 when none of `tagNames` starts there.
std::size_t TagLength(std::string_view text, std::size_t at,
                      std::initializer_list<std::string_view> tagNames) {
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && IsNameCharacter(text[i])) ++i;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    const bool known = std::any_of(tagNames.begin(), tagNames.end(), [&](std::string_view tag) {
        return tag.size() == name.size() &&
               std::equal(tag.begin(), tag.end(), name.begin(), [](char a, char b) {
                   // Only the text's letter is lowered, so "<B>" matches the entry "b", while an
                   // entry written "B" matches nothing.
                   return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
               });
    });
    if (!known || i >= text.size()) return 0;
    // The name must end here: "<br/>" stays text even when "br" is listed, because '/' follows the
    // name.
    if (text[i] != '>' && text[i] != '=' && text[i] != ' ') return 0;
    const std::size_t close = text.find('>', i);
    // For "</b>" at 0, `close` is 3 and the length 4, both brackets included.
    return close == std::string_view::npos ? 0 : close - at + 1;
}

}  // namespace

std::string StripTags(std::string_view text, std::initializer_list<std::string_view> tagNames) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (const std::size_t length = TagLength(text, i, tagNames); length > 0) {
                i += length;
                continue;
            }
        }
        shown.push_back(text[i++]);
    }
    return shown;
}

std::size_t VisibleCharacters(std::string_view shown) {
    std::size_t count = 0;
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte of the same code point
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        ++count;
    }
    return count;
}

}  // namespace engine::detail
