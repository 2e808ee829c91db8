#pragma once
// The bridge's one entry for turning values into JSON text and back.
//
// The JSON library (nlohmann, ordered) does the work; when it fails, or always while
// PLAN_B_JSON_ENABLED is set, a fallback writer (Jsonify) and mapper (JsonMapper) of our own take
// over. Both paths walk the same field tables (JsonFields.h). Failures are reported by the
// results: "" or none from the writers and readers, false from the bool operations, and "FAILED"
// in the mapper's report. Log lines go to the engine's information log, with the prefix
// "JSONAOT:" unless they are plain lines, and always in their log form (credentials masked).
//
// What the fallback writes (always valid JSON): records as {"name" : value,...}, dictionaries as
// {"key":value,...}, lists as [element,...] with numbers in lists written as quoted text
// (["1","2"]), enumerations by their member name in quotes, characters as one-character strings.

#include <any>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "sdk/bridge/JsonFields.h"
#include "sdk/schema/JsonText.h"

namespace JsonAOT {

// The fallback writer's settings. The writer's output does not depend on them; they are kept so
// that callers can hand the same settings object around.
struct JsonifySettingBase {
    bool ignoreNullEnabled = true;
    bool ignoreEscapeCharacters = false;
    bool autoParseIntValue = false;
};

// How the JSON library writes: indented (two blanks per level) or on one line, and whether null
// members are left out. No record of the bridge carries a date-time; the format is kept for
// callers that build their own settings.
struct JsonSerializerSettings {
    bool indented = false;
    bool ignoreNull = false;
    std::string dateTimeFormat = "yyyy-MM-dd HH:mm:ss";
};

// A value or record type with a printable name, and a way to read it from JSON by the library.
struct JsonTypeDesc {
    std::type_index type;
    std::string name;
    std::any (*read)(std::string_view json);

    template <class T>
    static JsonTypeDesc Of();

    bool operator==(const JsonTypeDesc& other) const { return type == other.type; }
};

// A JSON array handed to a mapper target that is not a list.
class JsonMapperError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonUtils {
public:
    // Forces every conversion onto the fallback; nothing in the bridge sets it.
    static inline std::atomic<bool> PLAN_B_JSON_ENABLED{false};

    static JsonSerializerSettings SetJsonSerializerFormat(bool isFormatJson, bool isIgnoreNull,
                                                          std::string DtmFormat);

    // The JSON text of obj; "" for none (a null pointer, an empty optional, a null token) and
    // when both the library and the fallback fail.
    template <class T>
    static std::string ObjectToJson(const T& obj);
    template <class T>
    static std::string ObjectToJson(const T* obj) {
        return obj ? ObjectToJson(*obj) : std::string();
    }
    static std::string ObjectToJson(const char* text) {
        return text ? ObjectToJson(std::string(text)) : std::string();
    }

    // json read as a T by the library, else by the fallback mapper (forced with forcePlanB);
    // none for empty text, for the JSON text null, and when both fail.
    template <class T>
    static std::optional<T> JsonToObject(std::string_view json, bool forcePlanB = false);

    // json read by the library alone as the given type; an empty value on failure.
    static std::any JsonToObject(std::string_view json, const JsonTypeDesc& type);

    // Fills an existing target through the fallback mapper; false when target is null, json is
    // empty, the mapper throws or its report holds "FAILED".
    template <class T>
    static bool JsonToObjectA(std::string_view json, T* target);

    // The file's text (UTF-8) read as a T; none when no file exists, when it is empty or
    // unreadable, or when the text does not read as a T.
    template <class T>
    static std::optional<T> JsonFileToObject(const std::filesystem::path& path);

    // Writes ObjectToJson(obj) to the file (UTF-8), creating its folder when missing and
    // replacing what the file held. False for none, an empty path or text, or a write failure.
    template <class T>
    static bool ObjectToJsonFile(const T& obj, const std::filesystem::path& path);

    // The JSON text re-indented with four blanks per level; the text itself when it reads as
    // nothing (empty text, null); none when it is not JSON.
    static std::optional<std::string> ConvertJsonString(std::string_view str);

    // The fallback writer; "" for a none target and for one that is not an object.
    template <class T>
    static std::string Jsonify(const T& target, const JsonifySettingBase& setting = {});

    // The fallback mapper; fills target and returns a report that is empty when all went well.
    // Throws JsonMapperError for a JSON array and a target that is not a list.
    template <class T>
    static std::string JsonMapper(std::string_view json, T& target);

private:
    static void _SaveLocalLog(std::string_view log);
    static void _PlainLog(std::string_view log);
    static void _PlainError(std::string_view log);
    static std::string _Dump(const Json& json, const JsonSerializerSettings& settings);
    static bool _WriteTextFile(const std::filesystem::path& path, std::string_view text);
    static std::optional<std::string> _ReadTextFile(const std::filesystem::path& path);
};

namespace detail {

template <class T>
bool IsNone(const T& value) {
    if constexpr (Optional<T>) {
        return !value.has_value();
    } else if constexpr (AnyValue<T>) {
        return value.is_null();
    } else {
        return false;
    }
}

// Text of a token as the mapper reads it: a string without its quotes, numbers and bools as the
// library writes them, arrays and objects as indented JSON.
std::string TokenText(const Json& token);

// Arrays and objects nested deeper than this are refused before they are parsed: the readers,
// the writers and the copies of a token tree recurse once per level.
inline constexpr std::size_t kMaxJsonDepth = 256;

// `json` parsed by the library. Throws the library's parse error for text that is not JSON and
// JsonReadError for text nested deeper than kMaxJsonDepth.
Json ParseJson(std::string_view json);

// ---- fallback writer ----

template <class T>
void WriteObject(const T& value, std::string& out);

// Any values keep their own JSON kinds, in lists too, so that they read back as they were.
void WriteAnyValue(const Json& value, std::string& out);

template <class T>
void WriteValueForm(const T& value, std::string& out, bool asElement) {
    if constexpr (AnyValue<T>) {
        WriteAnyValue(value, out);
    } else if constexpr (Optional<T>) {
        if (value) {
            WriteValueForm(*value, out, asElement);
        } else {
            out += "null";
        }
    } else if constexpr (Bool<T>) {
        out += value ? "true" : "false";
    } else if constexpr (Char<T>) {
        sdk::schema::AppendJsonString(out, std::string_view(&value, 1));
    } else if constexpr (Text<T>) {
        sdk::schema::AppendJsonString(out, value);
    } else if constexpr (Enum<T>) {
        const std::string_view name = [&] {
            if constexpr (NeboZenkoSDK_Common::NamedEnum<T>) {
                return NeboZenkoSDK_Common::EnumName(value);
            } else {
                return std::string_view();
            }
        }();
        if (name.empty()) {
            out += asElement ? "\"" + NumberText(value) + "\"" : NumberText(value);
        } else {
            sdk::schema::AppendJsonString(out, name);
        }
    } else if constexpr (Number<T>) {
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) {
                out += "null";
                return;
            }
        }
        out += asElement ? "\"" + NumberText(value) + "\"" : NumberText(value);
    } else {
        WriteObject(value, out);
    }
}

template <class T>
void WriteObject(const T& value, std::string& out) {
    if constexpr (List<T>) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            WriteValueForm(element, out, true);
        }
        out += ']';
    } else if constexpr (Map<T>) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value) {
            if (!first) out += ',';
            first = false;
            sdk::schema::AppendJsonString(out, KeyText(key));
            out += ':';
            WriteValueForm(item, out, false);
        }
        out += '}';
    } else if constexpr (Record<T>) {
        out += '{';
        bool first = true;
        ForEachField<T>([&](const auto& field) {
            if (!first) out += ',';
            first = false;
            sdk::schema::AppendJsonString(out, field.name);
            out += " : ";
            WriteValueForm(value.*(field.member), out, false);
        });
        out += '}';
    } else {
        static_assert(Record<T>, "not a JSON object kind");
    }
}

// ---- fallback mapper ----

template <class T>
void MapToken(const Json& token, T& target, std::string& report);

template <class T>
void MapArray(const Json& token, T& target, std::string& report) {
    if constexpr (AnyValue<T>) {
        target = token;
    } else if constexpr (List<T>) {
        using E = typename T::value_type;
        T list;
        for (const Json& element : token) {
            E value{};
            if constexpr (Scalar<E> || Optional<E>) {
                std::string error;
                if (!ParseText(TokenText(element), value, error)) {
                    report += "Exception in Json mapper list:" + error;
                    continue;
                }
            } else {
                std::string dropped;  // an element's own report is not passed on
                MapToken(element, value, dropped);
            }
            list.push_back(std::move(value));
        }
        target = std::move(list);
    } else {
        throw JsonMapperError("a JSON array cannot fill a target of type " + TypeName<T>());
    }
}

template <class T>
void MapObject(const Json& token, T& target, std::string& report) {
    if constexpr (AnyValue<T>) {
        target = token;
    } else if constexpr (Map<T>) {
        using K = typename T::key_type;
        using V = typename T::mapped_type;
        T map;
        for (const auto& [keyText, item] : token.items()) {
            K key{};
            V value{};
            std::string error;
            if (!ParseText(keyText, key, error)) {
                report += "Exception in Json mapper dictionary:" + error;
                continue;
            }
            if constexpr (AnyValue<V>) {
                value = item;
            } else if (item.is_structured() && !(Scalar<V> || Optional<V>)) {
                std::string dropped;
                MapToken(item, value, dropped);
            } else if (!ParseText(TokenText(item), value, error)) {
                report += "Exception in Json mapper dictionary:" + error;
                continue;
            }
            map[std::move(key)] = std::move(value);
        }
        target = std::move(map);
    } else {
        for (const auto& entry : token.items()) {
            // Named references rather than a structured binding: the field lambda below
            // captures them, which clang before 16 refuses for bindings.
            const std::string& name = entry.key();
            const Json& item = entry.value();
            bool found = false;
            if constexpr (Record<T>) {
                ForEachField<T>([&](const auto& field) {
                    if (found || field.name != name) return;
                    found = true;
                    auto& member = target.*(field.member);
                    if (item.is_null()) return;  // null values are ignored
                    if (item.is_structured()) {
                        std::string dropped;
                        MapToken(item, member, dropped);
                        return;
                    }
                    using M = std::remove_reference_t<decltype(member)>;
                    if constexpr (AnyValue<M>) {
                        member = item;
                    } else {
                        std::string error;
                        const std::string text = TokenText(item);
                        if (!ParseText(text, member, error)) {
                            report += "Unable to parse json data:" + text +
                                      " to object property:" + name + "\n" + "Exception:" + error;
                        }
                    }
                });
            }
            if (!found) {
                report += "unable to obtain property:" + name +
                          "  ... Maybe json object and target object incompatable or Please "
                          "check the property in the class has {get;set;}";
            }
        }
    }
}

template <class T>
void MapToken(const Json& token, T& target, std::string& report) {
    if constexpr (AnyValue<T>) {
        target = token;
    } else if (token.is_array()) {
        MapArray(token, target, report);
    } else if (token.is_object()) {
        MapObject(token, target, report);
    } else if (!token.is_null()) {
        std::string error;
        if (!ParseText(TokenText(token), target, error)) report += "FAILED: " + error;
    }
}

// Library reading used by JsonTypeDesc; throws on failure.
template <class T>
std::any LibraryRead(std::string_view json) {
    const Json token = ParseJson(json);
    T value{};
    FromJson(token, value);
    return value;
}

}  // namespace detail

template <class T>
JsonTypeDesc JsonTypeDesc::Of() {
    return JsonTypeDesc{std::type_index(typeid(T)), detail::TypeName<T>(), &detail::LibraryRead<T>};
}

template <class T>
std::string JsonUtils::ObjectToJson(const T& obj) {
    if (detail::IsNone(obj)) return {};
    if (!PLAN_B_JSON_ENABLED.load(std::memory_order_relaxed)) {
        try {
            return _Dump(detail::ToJson(obj),
                         SetJsonSerializerFormat(false, false, "yyyy-MM-dd HH:mm:ss"));
        } catch (const std::exception& e) {
            _SaveLocalLog("failed to jsonify the object:" + detail::TypeName<T>() +
                          " with error result:" + e.what());
        }
    }
    std::string text;
    try {
        text = Jsonify(obj, JsonifySettingBase{});
    } catch (const std::exception& e) {
        _SaveLocalLog(std::string("failed to jsonify the object ") + e.what());
        return {};
    }
    if (text.empty()) {
        _SaveLocalLog("failed to jsonify the object ");
        return {};
    }
    _SaveLocalLog("succeed to jsonify the object " + text);
    return text;
}

template <class T>
std::optional<T> JsonUtils::JsonToObject(std::string_view json, bool forcePlanB) {
    if (json.empty()) return std::nullopt;
    if (forcePlanB || PLAN_B_JSON_ENABLED.load(std::memory_order_relaxed)) {
        _PlainLog("JsonToObject forced to execute Plan B");
    } else {
        _PlainLog("JsonToObject reads with the JSON library's deserializer");
        try {
            const Json token = detail::ParseJson(json);
            std::optional<T> result;
            if (!token.is_null()) {
                T value{};
                detail::FromJson(token, value);
                result = std::move(value);
            }
            _SaveLocalLog("Succeed to deserialize object");
            return result;
        } catch (const std::exception& e) {
            _SaveLocalLog("JsonToObject result" + std::string(json) + " error:" + e.what());
            _SaveLocalLog(std::string("Unable to Deserialize Json Object:") + e.what());
        }
    }
    T target{};
    if (JsonToObjectA(json, &target)) return target;
    _SaveLocalLog("failed to deserialize json");
    return std::nullopt;
}

template <class T>
bool JsonUtils::JsonToObjectA(std::string_view json, T* target) {
    if (target == nullptr) {
        _SaveLocalLog("please initalize target Template first!");
        return false;
    }
    if (json.empty()) {
        _SaveLocalLog("json is null or empty when deserializing " + detail::TypeName<T>());
        return false;
    }
    _SaveLocalLog("start jsonmapper of :" + std::string(json) + " deserialize to " +
                  detail::TypeName<T>());
    std::string report;
    try {
        report = JsonMapper(json, *target);
    } catch (const std::exception& e) {
        // C++ exceptions carry no stack trace; the second line stays for readers of the log.
        _SaveLocalLog(std::string("Error happened, show msg:") + e.what());
        _SaveLocalLog("Error happened, show stack trace:");
        return false;
    }
    if (report.find("FAILED") != std::string::npos) {
        _SaveLocalLog("Unable to Deserialize Json Object :" + report);
        return false;
    }
    _SaveLocalLog("succeed to deserialize json data " + report);
    return true;
}

template <class T>
std::optional<T> JsonUtils::JsonFileToObject(const std::filesystem::path& path) {
    std::optional<std::string> text = _ReadTextFile(path);
    if (!text || text->empty()) return std::nullopt;
    return JsonToObject<T>(*text, false);
}

template <class T>
bool JsonUtils::ObjectToJsonFile(const T& obj, const std::filesystem::path& path) {
    if (detail::IsNone(obj) || path.empty()) return false;
    const std::string text = ObjectToJson(obj);
    if (text.empty()) return false;
    return _WriteTextFile(path, text);
}

template <class T>
std::string JsonUtils::Jsonify(const T& target, const JsonifySettingBase& setting) {
    if constexpr (detail::Optional<T>) {
        if (!target) {
            _SaveLocalLog("target object is null");
            return {};
        }
        return Jsonify(*target, setting);
    } else if constexpr (detail::AnyValue<T>) {
        if (target.is_null()) {
            _SaveLocalLog("target object is null");
            return {};
        }
        if (!target.is_structured()) {
            _SaveLocalLog("target object is not a customlized object");
            return {};
        }
        std::string out;
        detail::WriteAnyValue(target, out);
        return out;
    } else if constexpr (detail::Scalar<T>) {
        _SaveLocalLog("target object is not a customlized object");
        return {};
    } else {
        std::string out;
        detail::WriteObject(target, out);
        return out;
    }
}

template <class T>
std::string JsonUtils::JsonMapper(std::string_view json, T& target) {
    if (json.empty()) {
        return "target:" + detail::TypeName<T>() + " json string :" + std::string(json) +
               " is empty";
    }
    const std::string text(json);
    Json token;
    std::string failure;
    try {
        token = detail::ParseJson(json);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty() && token.is_null()) {
        std::string error;
        if (detail::ParseText(text, target, error)) {
            return "json string is invalid, assign to the target";
        }
        return "FAILED: json string is invalid, and failed assign to the target:" + error;
    }
    std::string report;
    if (failure.empty() && token.is_array()) {
        // An array that fills a list is a success: the report does not keep the failed attempt
        // to read it as an object.
        report = "parsed as array";
        detail::MapArray(token, target, report);
        return report;
    }
    if (!failure.empty() || !token.is_object()) {
        if (failure.empty()) failure = std::string("the JSON value is a ") + token.type_name();
        return "FAILED: unable to parse the object :" + text + " and exception:" + failure + "\n" +
               "FAILED: unable to parse the array: " + text + " and exception:" + failure;
    }
    detail::MapObject(token, target, report);
    return report;
}

}  // namespace JsonAOT
