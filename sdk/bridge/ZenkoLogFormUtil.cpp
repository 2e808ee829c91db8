#include "sdk/bridge/ZenkoLogFormUtil.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>
#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "sdk/bridge/JsonText.h"

namespace NeboZenkoSDK_Common {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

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

// ---- one-line text form of a message ----

void PrintMessage(const Message& message, std::string& out);

template <class F>
void AppendFloat(std::string& out, F value) {
    if (std::isnan(value)) {
        out += "\"NaN\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        char buffer[64];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, ec == std::errc{} ? ptr : buffer);
    }
}

std::string Base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// One value of a field; `index` < 0 for a singular field.
void PrintValue(const Message& message, const FieldDescriptor* field, int index, std::string& out) {
    const Reflection* r = message.GetReflection();
    const bool rep = index >= 0;
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            out += std::to_string(rep ? r->GetRepeatedInt32(message, field, index)
                                      : r->GetInt32(message, field));
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            out += std::to_string(rep ? r->GetRepeatedUInt32(message, field, index)
                                      : r->GetUInt32(message, field));
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            out += '"' +
                   std::to_string(rep ? r->GetRepeatedInt64(message, field, index)
                                      : r->GetInt64(message, field)) +
                   '"';
            break;
        case FieldDescriptor::CPPTYPE_UINT64:
            out += '"' +
                   std::to_string(rep ? r->GetRepeatedUInt64(message, field, index)
                                      : r->GetUInt64(message, field)) +
                   '"';
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            AppendFloat(out, rep ? r->GetRepeatedDouble(message, field, index)
                                 : r->GetDouble(message, field));
            break;
        case FieldDescriptor::CPPTYPE_FLOAT:
            AppendFloat(out, rep ? r->GetRepeatedFloat(message, field, index)
                                 : r->GetFloat(message, field));
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            out += (rep ? r->GetRepeatedBool(message, field, index) : r->GetBool(message, field))
                       ? "true"
                       : "false";
            break;
        case FieldDescriptor::CPPTYPE_ENUM: {
            const int number = rep ? r->GetRepeatedEnumValue(message, field, index)
                                   : r->GetEnumValue(message, field);
            if (const auto* value = field->enum_type()->FindValueByNumber(number)) {
                AppendJsonString(out, value->name());
            } else {
                out += std::to_string(number);
            }
            break;
        }
        case FieldDescriptor::CPPTYPE_STRING: {
            const std::string text =
                rep ? r->GetRepeatedString(message, field, index) : r->GetString(message, field);
            if (field->type() == FieldDescriptor::TYPE_BYTES) {
                AppendJsonString(out, Base64(text));
            } else {
                AppendJsonString(out, text);
            }
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE:
            PrintMessage(
                rep ? r->GetRepeatedMessage(message, field, index) : r->GetMessage(message, field),
                out);
            break;
    }
}

void PrintMapKey(const Message& entry, std::string& out) {
    const FieldDescriptor* key = entry.GetDescriptor()->map_key();
    if (key->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
        AppendJsonString(out, entry.GetReflection()->GetString(entry, key));
        return;
    }
    std::string text;
    PrintValue(entry, key, -1, text);
    if (text.front() != '"') text = '"' + text + '"';
    out += text;
}

void PrintMessage(const Message& message, std::string& out) {
    const Descriptor* d = message.GetDescriptor();
    const Reflection* r = message.GetReflection();
    if (d->full_name() == "google.protobuf.Any") {
        // The packed bytes may hold anything, credentials included: only their count is shown.
        const FieldDescriptor* url = d->FindFieldByNumber(1);
        const FieldDescriptor* value = d->FindFieldByNumber(2);
        out += "{ \"@type\": ";
        AppendJsonString(out, url ? r->GetString(message, url) : std::string());
        out += ", \"@value\": ";
        out += std::to_string(value ? r->GetString(message, value).size() : 0);
        out += " }";
        return;
    }
    out += "{ ";
    bool first = true;
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* field = d->field(i);
        const bool present =
            field->is_repeated() ? r->FieldSize(message, field) > 0 : r->HasField(message, field);
        if (!present) continue;
        if (!first) out += ", ";
        first = false;
        AppendJsonString(out, field->json_name());
        out += ": ";
        if (field->is_map()) {
            out += "{ ";
            for (int e = 0; e < r->FieldSize(message, field); ++e) {
                const Message& entry = r->GetRepeatedMessage(message, field, e);
                if (e > 0) out += ", ";
                PrintMapKey(entry, out);
                out += ": ";
                PrintValue(entry, entry.GetDescriptor()->map_value(), -1, out);
            }
            out += " }";
        } else if (field->is_repeated()) {
            out += "[ ";
            for (int e = 0; e < r->FieldSize(message, field); ++e) {
                if (e > 0) out += ", ";
                PrintValue(message, field, e, out);
            }
            out += " ]";
        } else {
            PrintValue(message, field, -1, out);
        }
    }
    out += first ? "}" : " }";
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
    std::string out;
    PrintMessage(message, out);
    return OfJson(out);
}

}  // namespace NeboZenkoSDK_Common
