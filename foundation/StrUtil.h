#pragma once
// String joining through pooled builders, name and path reformatting, and text templates.
//
// A text template is text with numbered placeholders {keyN}: a key word of lower-case ASCII
// letters and an index of 1 to 255 without leading zero ("Lv {text1} / {text2}"); "{{" stands
// for "{" and "}}" for "}". The parser keeps no state between calls.

#include "foundation/CollectionPools.h"
#include "foundation/EnumNames.h"

#include <charconv>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace LumoFramework {

// A malformed template given to the strict parser.
class TemplateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A placeholder index above 255 given to the strict parser.
class TemplateIndexOverflowError : public TemplateFormatError {
public:
    using TemplateFormatError::TemplateFormatError;
};

// One piece of a parsed template: literal text (KeyIndex 0) or a placeholder's key word and
// index (1 to 255).
struct StrChunk {
    std::string TextOrKey;
    uint8_t KeyIndex = 0;

    bool operator==(const StrChunk&) const = default;
};

enum class ReadChunkState {
    ReadText = 0,
    ReadyReadKey = 1,
    ReadKey = 2,
    ReadIndex = 3,
    Escape = 4
};

template <>
struct EnumNames<ReadChunkState> {
    static constexpr EnumEntry<ReadChunkState> Items[] = {
        {ReadChunkState::ReadText, "ReadText"}, {ReadChunkState::ReadyReadKey, "ReadyReadKey"},
        {ReadChunkState::ReadKey, "ReadKey"},   {ReadChunkState::ReadIndex, "ReadIndex"},
        {ReadChunkState::Escape, "Escape"},
    };
};

namespace detail {

inline void AppendText(std::string& sb, std::string_view text) {
    sb.append(text);
}
inline void AppendText(std::string& sb, char c) {
    sb.push_back(c);
}
template <class N>
requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool> &&
         !std::is_same_v<N, char>) void AppendText(std::string& sb, N number) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number);
    sb.append(buffer, result.ptr);
}

// What Concat can append: text, a char, or a number.
template <class T>
concept TextPiece = requires(std::string& sb, const T& piece) {
    AppendText(sb, piece);
};

}  // namespace detail

class StrUtil {
public:
    StrUtil() = delete;

    // Every argument appended in order through one pooled builder: text as it is, a char as one
    // character, numbers in the "C" locale (floating point in its shortest exact form).
    template <detail::TextPiece... Args>
    static std::string Concat(const Args&... args) {
        SbPool::Handle sb = SbPool::Get();
        (detail::AppendText(*sb, args), ...);
        return SbPool::PutAndToStr(std::move(sb));
    }
    static std::string Concat(std::span<const std::string> param);

    // "panel_main_view" -> "PanelMainView": '_' is dropped and starts a word, a lower-case ASCII
    // letter that starts a word is capitalised.
    static std::string FormatName(std::string_view name);

    // Cuts the file name's extension (a '.' in a folder name is left alone) and appends
    // `newExtension`, with a '.' in front unless it has one.
    static std::string ReplacePathExtension(std::string_view path, std::string_view newExtension);

    // ASCII capitals to lower case; every other byte unchanged.
    static std::string ToLower(std::string_view s);

    // The template's chunks in order. With `throwError` the first malformed spot throws
    // TemplateFormatError (an index above 255: TemplateIndexOverflowError); without it the
    // malformed characters stay in the text, and so does an index above 255.
    static std::vector<StrChunk> GetStrChunk(std::string_view value, bool throwError);

    // Fills the placeholders of `keyName`: {key1} is values[0] and so on. A placeholder of another
    // key word or without a value is kept as it was written.
    static std::string ReplaceKeyToValue(std::string_view text, std::string_view keyName,
                                         const std::vector<std::string>& values);

    // ReplaceKeyToValue with the key word "text".
    static std::string ReplaceText(std::string_view text, const std::vector<std::string>& param);
};

}  // namespace LumoFramework
