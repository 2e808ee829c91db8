#include "sdk/bridge/ZenkoLogFormUtil.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "sdk/schema/MessageText.h"

namespace NeboZenkoSDK_Common {
namespace {

constexpr std::string_view kPackedValueKey = "@value";
// The JSON init callbacks share one record, {"callbackType": ..., "parameter": ...}; for the
// token update the parameter is the new token, so it is masked after that callback type.
constexpr std::string_view kCallbackTypeKey = "callbackType";
constexpr std::string_view kParameterKey = "parameter";
constexpr std::string_view kTokenUpdateName = "onUpdateTokenCallback";
constexpr std::string_view kTokenUpdateNumber = "4";
// Raw text between two quotes that is worth decoding as a key: enough for every character of
// the longest key written as a \u escape at the deepest level of escaping.
constexpr std::size_t kMaxKeyText = 256;
// Levels of JSON inside JSON strings that are looked into: a delimiting quote of level L is
// preceded by 2^L - 1 backslashes.
constexpr std::size_t kLevels[] = {0, 1, 3, 7};
// What ends a value that is neither a string nor bracketed.
constexpr std::string_view kScalarStops = ",}] \t\r\n\\\"";

struct Replacement {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

enum class KeyKind { Credential, PackedValue, CallbackType, Parameter };

std::optional<KeyKind> KindOf(std::string_view name) {
    if (ZenkoLogFormUtil::IsCredentialField(name)) return KeyKind::Credential;
    if (name == kPackedValueKey) return KeyKind::PackedValue;
    if (name == kCallbackTypeKey) return KeyKind::CallbackType;
    if (name == kParameterKey) return KeyKind::Parameter;
    return std::nullopt;
}

// Number of backslashes directly before `pos`.
std::size_t RunBefore(std::string_view t, std::size_t pos) {
    std::size_t n = 0;
    while (pos > n && t[pos - n - 1] == '\\') ++n;
    return n;
}

// JSON inside a JSON string has its quotes escaped once per level of nesting: at level L a
// delimiting quote is preceded by q = 2^L - 1 backslashes, and every backslash of the level's
// own text is doubled again. A quote after a run of r backslashes delimits at level q when the
// backslashes left over after the q of the delimiter pair up into escaped backslashes.
bool IsDelimiter(std::size_t run, std::size_t q) {
    return run >= q && (run - q) % (2 * (q + 1)) == 0;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Blanks, and inside a JSON string their escaped forms (\n, \\n, ...).
std::size_t SkipSpace(std::string_view t, std::size_t i, bool nested) {
    while (i < t.size()) {
        if (IsSpace(t[i])) {
            ++i;
            continue;
        }
        if (nested && t[i] == '\\') {
            std::size_t j = i;
            while (j < t.size() && t[j] == '\\') ++j;
            if (j < t.size() && (t[j] == 'n' || t[j] == 't' || t[j] == 'r')) {
                i = j + 1;
                continue;
            }
        }
        break;
    }
    return i;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The text of a JSON string's content with its escapes undone; none for a broken escape.
std::optional<std::string> Unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.push_back(raw[i]);
            continue;
        }
        if (++i >= raw.size()) return std::nullopt;
        switch (raw[i]) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                if (i + 4 >= raw.size()) return std::nullopt;
                std::uint32_t cp = 0;
                for (std::size_t k = 1; k <= 4; ++k) {
                    const int digit = HexDigit(raw[i + k]);
                    if (digit < 0) return std::nullopt;
                    cp = cp * 16 + static_cast<std::uint32_t>(digit);
                }
                i += 4;
                AppendUtf8(out, cp);  // a surrogate half decodes to no key name: good enough
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

// Raw text of level q decoded to the name it spells: once per level, and once for the
// string's own escapes.
std::optional<std::string> DecodeName(std::string_view raw, std::size_t q) {
    std::string text(raw);
    for (std::size_t level = 0; level <= q && text.find('\\') != std::string::npos; ++level) {
        std::optional<std::string> once = Unescape(text);
        if (!once) return std::nullopt;
        text = std::move(*once);
    }
    return text;
}

std::size_t Base64ByteCount(std::string_view content) {
    std::size_t n = 0;
    for (char c : content) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '+' || c == '/') {
            ++n;
        }
    }
    return n * 3 / 4;
}

// Finds the keys of one level of escaping and what their values span. Every quote is looked at
// a bounded number of times, and a value already masked is not scanned again for keys, so the
// work is linear in the text, also for values that never end.
class LevelScan {
public:
    LevelScan(std::string_view text, std::size_t q, std::vector<Replacement>& out)
        : t(text), q(q), nested(q > 0), out(out) {}

    void Run() {
        std::size_t covered = 0;  // end of the last value replaced at this level
        std::size_t tokenUpdateEnd = std::string_view::npos;
        std::size_t pos = t.find('"');
        while (pos != std::string_view::npos) {
            if (pos < covered) {
                pos = t.find('"', covered);
                continue;
            }
            if (!IsDelimiter(RunBefore(t, pos), q)) {
                pos = t.find('"', pos + 1);
                continue;
            }
            const std::size_t close = StringEnd(pos + 1, pos + 1 + kMaxKeyText);
            if (close == std::string_view::npos) {
                pos = t.find('"', pos + 1);
                continue;
            }
            const std::size_t next = close;  // a closing quote may open the next string
            std::optional<KeyKind> kind;
            if (IsDelimiter(RunBefore(t, close), q)) {
                kind = KindOfRaw(t.substr(pos + 1, close - q - pos - 1));
            }
            std::size_t at = kind ? SkipSpace(t, close + 1, nested) : t.size();
            if (at >= t.size() || t[at] != ':') {
                pos = next;
                continue;
            }
            at = SkipSpace(t, at + 1, nested);
            if (at >= t.size()) break;

            if (kind == KeyKind::Parameter && IsAdjacent(tokenUpdateEnd, pos - q)) {
                kind = KeyKind::Credential;
            }
            if (kind == KeyKind::Credential) {
                const Value value = ValueAt(at, t.size());
                out.push_back(
                    {value.contentBegin, value.contentEnd, std::string(ZenkoLogFormUtil::kMask)});
                covered = value.end;
            } else if (kind == KeyKind::PackedValue && IsStringStart(at)) {
                const Value value = ValueAt(at, t.size());
                out.push_back({at, value.end,
                               std::to_string(Base64ByteCount(t.substr(
                                   value.contentBegin, value.contentEnd - value.contentBegin)))});
                covered = value.end;
            } else if (kind == KeyKind::CallbackType) {
                tokenUpdateEnd = TokenUpdateEnd(at);
            }
            pos = next;
        }
    }

private:
    struct Value {
        bool isString = false;
        std::size_t contentBegin = 0;  // what the mask replaces
        std::size_t contentEnd = 0;
        std::size_t end = 0;  // past the value, its closing quote included
    };

    // The first quote from `from` on (before `limit`) that ends a string of this level: a
    // delimiter of the level, or a quote of an outer level (fewer backslashes). None if none.
    std::size_t StringEnd(std::size_t from, std::size_t limit) const {
        for (std::size_t p = t.find('"', from); p != std::string_view::npos && p < limit;
             p = t.find('"', p + 1)) {
            const std::size_t run = RunBefore(t, p);
            if (run < q || IsDelimiter(run, q)) return p;
        }
        return std::string_view::npos;
    }

    // Whether a string of this level opens at `at`.
    bool IsStringStart(std::size_t at) const {
        std::size_t open = at;
        while (open < t.size() && t[open] == '\\') ++open;
        return open < t.size() && t[open] == '"' && open - at == q;
    }

    // The value at `at`; a string not closed before `limit` runs to the end of the text.
    Value ValueAt(std::size_t at, std::size_t limit) const {
        Value value;
        if (IsStringStart(at)) {
            value.isString = true;
            value.contentBegin = at + q + 1;
            const std::size_t close = StringEnd(value.contentBegin, limit);
            if (close == std::string_view::npos) {
                value.contentEnd = value.end = t.size();
            } else {
                value.contentEnd = close - std::min(RunBefore(t, close), q);
                value.end = close + 1;
            }
            return value;
        }
        value.contentBegin = at;
        value.contentEnd = value.end = ScalarEnd(at);
        return value;
    }

    // End of a value that is not a string: a bracketed value as a whole (brackets inside its
    // strings do not count), else up to a delimiter.
    std::size_t ScalarEnd(std::size_t i) const {
        if (t[i] == '{' || t[i] == '[') {
            std::size_t depth = 0;
            bool inString = false;
            for (; i < t.size(); ++i) {
                const char c = t[i];
                if (c == '"') {
                    const std::size_t run = RunBefore(t, i);
                    if (run < q) return i - run;  // the string holding this level ends
                    if (IsDelimiter(run, q)) inString = !inString;
                } else if (inString) {
                    continue;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if ((c == '}' || c == ']') && --depth == 0) {
                    return i + 1;
                }
            }
            return t.size();
        }
        while (i < t.size() && kScalarStops.find(t[i]) == std::string_view::npos) ++i;
        return i;
    }

    // The end of a callback type naming the token update that starts at `at`; none for any
    // other value. Only a short value is looked at.
    std::size_t TokenUpdateEnd(std::size_t at) const {
        constexpr std::size_t kNone = std::string_view::npos;
        if (IsStringStart(at)) {
            const Value value = ValueAt(at, at + q + 1 + kMaxKeyText);
            if (value.end == t.size() && value.contentEnd == t.size()) return kNone;
            const std::string_view raw =
                t.substr(value.contentBegin, value.contentEnd - value.contentBegin);
            return NameOf(raw) == kTokenUpdateName ? value.end : kNone;
        }
        const std::size_t end = at + kTokenUpdateNumber.size();
        if (t.substr(at, kTokenUpdateNumber.size()) != kTokenUpdateNumber) return kNone;
        return end == t.size() || kScalarStops.find(t[end]) != std::string_view::npos ? end : kNone;
    }

    // The name that raw text of this level spells.
    std::optional<std::string> NameOf(std::string_view raw) const {
        if (raw.find('\\') == std::string_view::npos) return std::string(raw);
        return DecodeName(raw, q);
    }

    std::optional<KeyKind> KindOfRaw(std::string_view raw) const {
        if (raw.find('\\') == std::string_view::npos) return KindOf(raw);
        const std::optional<std::string> name = DecodeName(raw, q);
        return name ? KindOf(*name) : std::nullopt;
    }

    // Only a separator (one comma and blanks) lies between `from` and `to`.
    bool IsAdjacent(std::size_t from, std::size_t to) const {
        if (from == std::string_view::npos || from > to) return false;
        std::size_t commas = 0;
        std::size_t i = SkipSpace(t, from, nested);
        while (i < to) {
            if (t[i] != ',' || ++commas > 1) return false;
            i = SkipSpace(t, i + 1, nested);
        }
        return commas == 1 && i == to;
    }

    std::string_view t;
    std::size_t q;
    bool nested;
    std::vector<Replacement>& out;
};

// The JSON library's parse errors quote the text they stopped at ("...; last read: '<text>'",
// possibly followed by "; expected <token>"). That excerpt may be part of a credential whose key
// the message does not show, so it is masked up to the end of its line.
constexpr std::string_view kLastRead = "last read: '";
constexpr std::string_view kExpectedTokens[] = {"<uninitialized>",
                                                "true literal",
                                                "false literal",
                                                "null literal",
                                                "string literal",
                                                "number literal",
                                                "'['",
                                                "'{'",
                                                "']'",
                                                "'}'",
                                                "':'",
                                                "','",
                                                "<parse error>",
                                                "end of input",
                                                "'[', '{', or a literal",
                                                "unknown token"};

void CollectParseErrorExcerpts(std::string_view t, std::vector<Replacement>& out) {
    std::size_t at = t.find(kLastRead);
    while (at != std::string_view::npos) {
        const std::size_t begin = at + kLastRead.size();
        std::size_t lineEnd = t.find('\n', begin);
        if (lineEnd == std::string_view::npos) lineEnd = t.size();
        const std::string_view rest = t.substr(begin, lineEnd - begin);
        std::size_t end = lineEnd;
        for (std::string_view token : kExpectedTokens) {
            const std::string tail = "'; expected " + std::string(token);
            if (rest.size() >= tail.size() && rest.substr(rest.size() - tail.size()) == tail) {
                end = lineEnd - tail.size();
                break;
            }
        }
        if (end == lineEnd && !rest.empty() && rest.back() == '\'') --end;
        if (end > begin) out.push_back({begin, end, std::string(ZenkoLogFormUtil::kMask)});
        at = t.find(kLastRead, lineEnd);
    }
}

}  // namespace

bool ZenkoLogFormUtil::IsCredentialField(std::string_view name) {
    return std::find(kCredentialFields.begin(), kCredentialFields.end(), name) !=
           kCredentialFields.end();
}

std::string ZenkoLogFormUtil::OfJson(std::string_view text) {
    std::vector<Replacement> replacements;
    if (text.find('"') != std::string_view::npos) {
        for (std::size_t q : kLevels) {
            // A level needs its delimiters' backslashes somewhere in the text.
            if (q > 0 && text.find(std::string(q, '\\') + '"') == std::string_view::npos) break;
            LevelScan(text, q, replacements).Run();
        }
    }
    CollectParseErrorExcerpts(text, replacements);
    if (replacements.empty()) return std::string(text);

    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (const Replacement& rep : replacements) {
        if (rep.begin < at) continue;  // inside a value already replaced
        out.append(text.substr(at, rep.begin - at));
        out += rep.text;
        at = rep.end;
    }
    out.append(text.substr(at));
    return out;
}

std::string ZenkoLogFormUtil::OfMessage(const google::protobuf::Message& message) {
    sdk::schema::TextOptions options;
    options.isMasked = [](const google::protobuf::FieldDescriptor& field) {
        return IsCredentialField(field.name());
    };
    options.mask = std::string(kMask);
    options.packedValueAsSize = true;
    // Map entries named like credentials, and string fields that hold JSON text, are masked by
    // the text pass.
    return OfJson(sdk::schema::ToText(message, options));
}

}  // namespace NeboZenkoSDK_Common
