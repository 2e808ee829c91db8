/*
 * Parses, writes and stores JSON text for the record templates and for callers that work with
 * token trees. Text goes through a nesting check before the parser builds a tree; trees go back to
 * text through the library's dump or the hand-written WriteAnyValue. The detail functions report
 * bad input by throwing or returning false, while JsonToObject, ConvertJsonString and the file
 * helpers log a failure and return an empty result or false.
 */
#include "sdk/bridge/JsonUtils.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoLogFormUtil.h"

namespace JsonAOT {

using NeboZenkoSDK_Common::ZenkoLogFormUtil;

namespace detail {

// The view returned points into the caller's text, so it must not outlive it. Text of nothing but
// spaces gives an empty view.
std::string_view TrimSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto begin = text.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(kSpace);
    return text.substr(begin, end - begin + 1);
}

// Leaves `out` untouched when it returns false. " TRUE " is trimmed and gives true; "1" and "yes"
// are refused.
bool ParseBoolText(std::string_view text, bool& out) {
    const std::string_view t = TrimSpace(text);
    auto equalsIgnoringCase = [&](std::string_view word) {
        return t.size() == word.size() &&
               std::equal(t.begin(), t.end(), word.begin(), [](char a, char b) {
                   // The cast is needed because std::tolower is undefined for negative char
                   // values. Only the text is lowered, so `word` must already be lower case.
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    if (equalsIgnoringCase("true")) {
        out = true;
        return true;
    }
    if (equalsIgnoringCase("false")) {
        out = false;
        return true;
    }
    return false;
}

void ThrowMismatch(const Json& j, const std::string& typeName) {
    throw JsonReadError(std::string("a JSON ") + j.type_name() + " does not fit " + typeName);
}

// Throws JsonReadError when the nesting is too deep and the library's own exception for malformed
// text. The limit also bounds the recursion of WriteAnyValue and DropNulls on trees built here,
// since both go one call deeper per level.
Json ParseJson(std::string_view json) {
    // Strings are skipped, so brackets inside them do not count; text that is not JSON is left
    // to the parser to refuse.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so the quote in \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                throw JsonReadError("the JSON text is nested deeper than " +
                                    std::to_string(kMaxJsonDepth) + " levels");
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket at depth 0 is ignored above, as the unsigned counter would
            // otherwise wrap to a huge value.
            --depth;
        }
    }
    return Json::parse(json);
}

// A string comes out bare, without quotes or escapes, so the result is not always JSON: the token
// "a" gives a, while [1] gives indented JSON text.
std::string TokenText(const Json& token) {
    if (token.is_string()) return token.get<std::string>();
    if (token.is_null()) return {};
    if (token.is_structured()) return token.dump(2);
    return token.dump();
}

// Appends compact JSON by recursion, keeping members in the tree's order. Kinds with no JSON form
// of their own, such as binary, are written as null.
void WriteAnyValue(const Json& value, std::string& out) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ',';
                first = false;
                sdk::schema::AppendJsonString(out, key);
                out += ':';
                WriteAnyValue(item, out);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& element : value) {
                if (!first) out += ',';
                first = false;
                WriteAnyValue(element, out);
            }
            out += ']';
            break;
        }
        case Json::value_t::string:
            sdk::schema::AppendJsonString(out, value.get_ref<const std::string&>());
            break;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: out += value.dump(); break;
        default: out += "null"; break;
    }
}

namespace {

// Edits the tree in place. Nulls in arrays stay, because removing them would shift the later
// elements: {"a":null,"b":[null,1]} becomes {"b":[null,1]}. An object that loses all its members
// stays as {}.
void DropNulls(Json& json) {
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end();) {
            if (it->is_null()) {
                // Erasing invalidates the iterator, so the loop goes on from the one returned,
                // without a step forward.
                it = json.erase(it);
            } else {
                DropNulls(*it);
                ++it;
            }
        }
    } else if (json.is_array()) {
        for (Json& element : json) DropNulls(element);
    }
}

}  // namespace
}  // namespace detail

JsonSerializerSettings JsonUtils::SetJsonSerializerFormat(bool isFormatJson, bool isIgnoreNull,
                                                          std::string DtmFormat) {
    return JsonSerializerSettings{isFormatJson, isIgnoreNull, std::move(DtmFormat)};
}

// An empty std::any means the read threw; callers must check has_value before casting.
std::any JsonUtils::JsonToObject(std::string_view json, const JsonTypeDesc& type) {
    try {
        return type.read(json);
    } catch (const std::exception& e) {
        _SaveLocalLog(std::string("failed to DeSerialize object:") + e.what());
        return {};
    }
}

std::optional<std::string> JsonUtils::ConvertJsonString(std::string_view str) {
    try {
        // The parser refuses blank text, so it is returned unchanged before parsing; a JSON null
        // also comes back as it was written.
        if (detail::TrimSpace(str).empty()) return std::string(str);
        const Json token = detail::ParseJson(str);
        if (token.is_null()) return std::string(str);
        return token.dump(4);
    } catch (const std::exception& e) {
        _PlainError(e.what());
        return std::nullopt;
    }
}

void JsonUtils::_SaveLocalLog(std::string_view log) {
    engine::Log::Info("JSONAOT:" + ZenkoLogFormUtil::OfJson(log));
}

void JsonUtils::_PlainLog(std::string_view log) {
    engine::Log::Info(ZenkoLogFormUtil::OfJson(log));
}

void JsonUtils::_PlainError(std::string_view log) {
    engine::Log::Error(ZenkoLogFormUtil::OfJson(log));
}

std::string JsonUtils::_Dump(const Json& json, const JsonSerializerSettings& settings) {
    if (settings.ignoreNull) {
        // DropNulls changes its argument, so it works on a copy and the caller's tree keeps its
        // nulls. An indent of -1 puts everything on one line.
        Json copy = json;
        detail::DropNulls(copy);
        return copy.dump(settings.indented ? 2 : -1);
    }
    return json.dump(settings.indented ? 2 : -1);
}

std::optional<std::string> JsonUtils::_ReadTextFile(const std::filesystem::path& path) {
    std::error_code ec;
    // With an error code the check does not throw, so a missing file or a folder gives none
    // without a log entry.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Inserting an empty file sets the fail bit on `text`, not on `in`. Testing `in` therefore
    // lets an empty file return "" instead of none.
    if (!in || in.bad()) {
        _PlainError("failed to read " + path.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    return std::move(text).str();
}

bool JsonUtils::_WriteTextFile(const std::filesystem::path& path, std::string_view text) {
    try {
        const std::filesystem::path folder = path.parent_path();
        // A bare file name such as "a.json" has an empty parent, and there is no folder to create.
        if (!folder.empty() && !std::filesystem::exists(folder)) {
            std::filesystem::create_directories(folder);
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffered bytes, so it must come before the test, or a write that
        // fails at the flush would pass as success.
        out.close();
        if (!out) {
            _PlainError("failed to write " + path.string() + ": " + std::strerror(errno));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        _PlainError(e.what());
        return false;
    }
}

}  // namespace JsonAOT
