/*
 * Joins and reformats strings and expands numbered text templates. Template work runs from
 * ReplaceText through ReplaceKeyToValue to GetStrChunk, which lets a ChunkReader walk the text one
 * UTF-8 character at a time as a state machine. The reader gathers literal text, key and index in
 * separate buffers and turns them into chunks when a placeholder closes. ReplaceKeyToValue then
 * joins the chunks again, putting values in place of the placeholders it can fill. Letter and
 * digit tests cover ASCII only, so the locale plays no part.
 */
#include "foundation/StrUtil.h"

#include <algorithm>
#include <string>

namespace LumoFramework {

namespace {

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes of the UTF-8 character at `at`. A stray byte counts as one character: a lead byte
// without all its continuation bytes, so that it never swallows the "{" that follows it.
std::size_t CharLengthAt(std::string_view text, std::size_t at) {
    // The cast matters where char is signed: a lead byte such as 0xE4 would be negative and match
    // none of the ranges.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
    }
    // A character cut off by the end of the text is taken byte by byte, which also keeps the loop
    // below within bounds.
    if (at + length > text.size()) return 1;
    // Continuation bytes have the form 10xxxxxx. For 0xE4 followed by '{' (0x7B), the mask gives
    // 0x40, so the lead byte counts alone and '{' is read next.
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// The template parser: one instance per call, so a failure leaves nothing behind.
class ChunkReader {
public:
    ChunkReader(std::string_view value, bool throwError)
        : m_value(value), m_throwError(throwError) {}

    // Call once per reader, since the chunks are moved out at the end.
    std::vector<StrChunk> Read() {
        // Counts characters for the error messages while `i` counts bytes: in "é{" the brace is at
        // position 1 but byte 2.
        std::size_t position = 0;
        for (std::size_t i = 0; i < m_value.size(); ++position) {
            const std::size_t length = CharLengthAt(m_value, i);
            Step(m_value.substr(i, length), position);
            i += length;
        }
        if (m_state != ReadChunkState::ReadText) {
            if (m_throwError) {
                throw TemplateFormatError("没有正确结束, state=" +
                                          std::string(EnumToName(m_state)));
            }
            m_text += m_key;
            m_text += m_index;
        }
        // Text after the last placeholder forms the final chunk; it is left out when empty, so
        // "{text1}" ends with its placeholder chunk.
        if (!m_text.empty()) m_chunks.push_back({m_text, 0});
        return std::move(m_chunks);
    }

private:
    // `chr` is one character; only ASCII ones steer the parser.
    void Step(std::string_view chr, std::size_t position) {
        // A multi-byte character becomes '\0', which matches no brace, letter or digit, so each
        // state handles it as ordinary or misplaced text.
        const char c = chr.size() == 1 ? chr.front() : '\0';
        switch (m_state) {
            case ReadChunkState::ReadText:
                if (c == '{') {
                    m_state = ReadChunkState::ReadyReadKey;
                } else if (c == '}') {
                    m_state = ReadChunkState::Escape;
                } else {
                    m_text += chr;
                }
                break;
            case ReadChunkState::ReadyReadKey:
                // Set before the branches because two of the three return to plain text; only a
                // lower-case letter moves on to ReadKey.
                m_state = ReadChunkState::ReadText;
                if (c == '{') {
                    m_text += '{';
                } else if (IsLower(c)) {
                    m_key += c;
                    m_state = ReadChunkState::ReadKey;
                } else {
                    m_text += '{';
                    m_text += chr;
                    Fail([&] { return Detail(position, chr) + ", 此处只能出现小写英文字符"; });
                }
                break;
            case ReadChunkState::ReadKey:
                if (IsLower(c)) {
                    m_key += c;
                } else if (c >= '1' && c <= '9') {
                    m_index += c;
                    m_state = ReadChunkState::ReadIndex;
                } else {
                    // Puts back what was held since the brace: "{ab-" returns to the text as
                    // "{ab-". The buffers and state are reset before Fail, so the lenient parse
                    // goes on from clean text.
                    m_text += '{';
                    m_text += m_key;
                    m_text += chr;
                    m_key.clear();
                    m_state = ReadChunkState::ReadText;
                    Fail([&] {
                        return Detail(position, chr) + ", 此处只能出现小写英文或1-9的数字";
                    });
                }
                break;
            case ReadChunkState::ReadIndex:
                if (IsDigit(c)) {
                    m_index += c;
                    break;
                }
                if (c == '}') {
                    // Must come before ResetPlaceholder, which clears the key and index that this
                    // call reads.
                    ClosePlaceholder(position);
                } else {
                    m_text += '{';
                    m_text += m_key;
                    m_text += m_index;
                    m_text += chr;
                    ResetPlaceholder();
                    Fail([&] { return Detail(position, chr) + ", 0-9的数字或'}'"; });
                    break;
                }
                ResetPlaceholder();
                break;
            case ReadChunkState::Escape:
                m_state = ReadChunkState::ReadText;
                // The first '}' was held back until now. "}}" yields a single '}', while "}x"
                // yields "}x" in the lenient parse and throws in the strict one.
                m_text += '}';
                if (c != '}') {
                    m_text += chr;
                    Fail([&] {
                        return "text=" + std::string(m_value) +
                               ", index=" + std::to_string(position) + ", chr='" +
                               std::string(chr) + "'：此处只能出现'}'";
                    });
                }
                break;
        }
    }

    void ClosePlaceholder(std::size_t position) {
        uint8_t index = 0;
        const auto result =
            std::from_chars(m_index.data(), m_index.data() + m_index.size(), index, 10);
        // m_index holds only digits, so the one possible failure is a value too large for uint8_t:
        // "255" passes and "256" does not.
        if (result.ec != std::errc()) {
            if (m_throwError) {
                throw TemplateIndexOverflowError(Detail(position, "}") + ", 序号 " + m_index +
                                                 " 超出 1-255");
            }
            // Not a placeholder this parser can name: keep it as it was written.
            m_text += '{';
            m_text += m_key;
            m_text += m_index;
            m_text += '}';
            return;
        }
        // The literal chunk is pushed even when empty, so each placeholder chunk directly follows
        // a text chunk: "{a1}{b2}" gives "", a1, "", b2.
        m_chunks.push_back({m_text, 0});
        m_chunks.push_back({m_key, index});
        m_text.clear();
    }

    void ResetPlaceholder() {
        m_key.clear();
        m_index.clear();
        m_state = ReadChunkState::ReadText;
    }

    std::string Detail(std::size_t position, std::string_view chr) const {
        return "text=" + std::string(m_value) + ", index=" + std::to_string(position) + ", chr='" +
               std::string(chr) + "'";
    }

    // The message holds the whole template, so it is built only when it is thrown: the lenient
    // parse passes over every malformed spot without a copy.
    template <class Message>
    void Fail(Message&& message) const {
        // The message is built after the caller has changed its buffers, so it draws on the
        // template, position and character rather than on m_key or m_index.
        if (m_throwError) throw TemplateFormatError(message());
    }

    // A view, so the template must outlive the reader; the chunks hold their own copies.
    std::string_view m_value;
    bool m_throwError;
    ReadChunkState m_state = ReadChunkState::ReadText;
    // Literal text since the last closed placeholder.
    std::string m_text;
    std::string m_key;
    std::string m_index;
    std::vector<StrChunk> m_chunks;
};

}  // namespace

std::string StrUtil::Concat(std::span<const std::string> param) {
    SbPool::Handle sb = SbPool::Get();
    for (const std::string& part : param) sb->append(part);
    // The handle is given up here, so `sb` must not be used afterwards.
    return SbPool::PutAndToStr(std::move(sb));
}

std::string StrUtil::FormatName(std::string_view name) {
    std::string result;
    result.reserve(name.size());
    // Starts true so that the first letter is capitalised too. Repeated underscores act as one:
    // "a__b" gives "AB".
    bool wordStart = true;
    for (char c : name) {
        if (c == '_') {
            wordStart = true;
            continue;
        }
        // A digit also ends the word start, so "_1a" gives "1a".
        result += (wordStart && IsLower(c)) ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return result;
}

std::string StrUtil::ReplacePathExtension(std::string_view path, std::string_view newExtension) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    // The dot counts only after the last separator of either kind: "a.b/c" keeps its whole path,
    // while "a/b.txt" is cut to "a/b".
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        path = path.substr(0, dot);
    }
    std::string result(path);
    // The empty test must come first, as front() needs a character. An empty extension leaves a
    // trailing dot: "a/b.txt" becomes "a/b.".
    if (newExtension.empty() || newExtension.front() != '.') result += '.';
    result += newExtension;
    return result;
}

std::string StrUtil::ToLower(std::string_view s) {
    std::string result(s);
    for (char& c : result) {
        if (IsUpper(c)) c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::vector<StrChunk> StrUtil::GetStrChunk(std::string_view value, bool throwError) {
    if (value.empty()) return {};
    return ChunkReader(value, throwError).Read();
}

// A single pass: inserted values are not parsed again, so a "{text1}" inside a value stays as
// text. The parse is lenient, so a malformed template does not throw TemplateFormatError here, and
// "{{" comes out as "{".
std::string StrUtil::ReplaceKeyToValue(std::string_view text, std::string_view keyName,
                                       const std::vector<std::string>& values) {
    std::string result;
    for (const StrChunk& chunk : GetStrChunk(text, false)) {
        if (chunk.KeyIndex == 0) {
            result += chunk.TextOrKey;
        } else if (chunk.TextOrKey == keyName && chunk.KeyIndex <= values.size()) {
            result += values[chunk.KeyIndex - 1u];
        } else {
            // Rebuilding from key and number matches the source exactly, because indexes have no
            // leading zeros.
            result += '{';
            result += chunk.TextOrKey;
            result += std::to_string(chunk.KeyIndex);
            result += '}';
        }
    }
    return result;
}

std::string StrUtil::ReplaceText(std::string_view text, const std::vector<std::string>& param) {
    return ReplaceKeyToValue(text, "text", param);
}

}  // namespace LumoFramework
