#include "sdk/bridge/ZenkoLogFormUtil.h"

#include <algorithm>
#include <vector>

#include "sdk/schema/MessageText.h"

namespace NeboZenkoSDK_Common {
namespace {

constexpr std::string_view kPackedValueKey = "@value";

struct Replacement {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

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

std::size_t SkipSpace(std::string_view t, std::size_t i, bool nested) {
    while (i < t.size()) {
        const char c = t[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (nested && c == '\\') {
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

// End of a value that is not a string: a bracketed value as a whole, else up to a delimiter.
std::size_t ScalarEnd(std::string_view t, std::size_t i) {
    if (t[i] == '{' || t[i] == '[') {
        int depth = 0;
        for (; i < t.size(); ++i) {
            if (t[i] == '{' || t[i] == '[') {
                ++depth;
            } else if ((t[i] == '}' || t[i] == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return t.size();
    }
    constexpr std::string_view kStops = ",}] \t\r\n\\\"";
    while (i < t.size() && kStops.find(t[i]) == std::string_view::npos) ++i;
    return i;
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

void CollectAtLevel(std::string_view t, std::string_view key, std::size_t q,
                    std::vector<Replacement>& out) {
    const bool nested = q > 0;
    const bool packed = key == kPackedValueKey;
    for (std::size_t k = t.find(key); k != std::string_view::npos; k = t.find(key, k + 1)) {
        if (k == 0 || t[k - 1] != '"' || !IsDelimiter(RunBefore(t, k - 1), q)) continue;
        const std::size_t close = k + key.size();
        std::size_t run = 0;
        while (close + run < t.size() && t[close + run] == '\\') ++run;
        if (run != q || close + run >= t.size() || t[close + run] != '"') continue;
        std::size_t i = SkipSpace(t, close + run + 1, nested);
        if (i >= t.size() || t[i] != ':') continue;
        i = SkipSpace(t, i + 1, nested);
        if (i >= t.size()) continue;

        std::size_t open = i;
        while (open < t.size() && t[open] == '\\') ++open;
        if (open < t.size() && t[open] == '"' && open - i == q) {
            std::size_t p = open + 1;
            std::size_t runAtEnd = 0;
            for (; p < t.size(); ++p) {
                if (t[p] != '"') continue;
                runAtEnd = RunBefore(t, p);
                if (runAtEnd < q || IsDelimiter(runAtEnd, q)) break;
            }
            const std::size_t contentBegin = open + 1;
            const std::size_t contentEnd = p - std::min(runAtEnd, q);
            if (packed) {
                const std::size_t tokenEnd = p < t.size() ? p + 1 : p;
                out.push_back({i, tokenEnd,
                               std::to_string(Base64ByteCount(
                                   t.substr(contentBegin, contentEnd - contentBegin)))});
            } else {
                out.push_back({contentBegin, contentEnd, std::string(ZenkoLogFormUtil::kMask)});
            }
        } else if (!packed) {
            out.push_back({i, ScalarEnd(t, i), std::string(ZenkoLogFormUtil::kMask)});
        }
    }
}

}  // namespace

bool ZenkoLogFormUtil::IsCredentialField(std::string_view name) {
    return std::find(kCredentialFields.begin(), kCredentialFields.end(), name) !=
           kCredentialFields.end();
}

std::string ZenkoLogFormUtil::OfJson(std::string_view text) {
    std::vector<Replacement> replacements;
    auto collect = [&](std::string_view key) {
        if (text.find(key) == std::string_view::npos) return;
        for (std::size_t q : {0u, 1u, 3u, 7u}) CollectAtLevel(text, key, q, replacements);
    };
    for (std::string_view key : kCredentialFields) collect(key);
    collect(kPackedValueKey);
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
