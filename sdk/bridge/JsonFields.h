#pragma once
// Records for the JSON helper, declared once per record type.
//
// A record lists its members in a field table; the JSON library path (ToJson, FromJson) and the
// fallback writer and mapper of JsonUtils both walk that one table, so no record has code of its
// own. Inside the record:
//
//   struct P_RadIdRsId {
//       std::string radid;
//       std::string rsid;
//       ZENKO_JSON_RECORD(P_RadIdRsId, ZENKO_JSON_FIELD(radid), ZENKO_JSON_FIELD(rsid))
//   };
//
// The JSON key of a member is its name as written, and the order of the table is the order of
// the JSON object. A record derived from another lists its own members after the base's with
// ZENKO_JSON_RECORD_DERIVED.
//
// Value kinds: bool; char; numbers (integers, floating point, enumerations); text (std::string);
// "any value" (Json, a token tree); and objects: records, lists (std::vector), dictionaries
// (std::map, AnyMap and other maps) and optional values (std::optional).

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "sdk/bridge/ZenkoEnum.h"

namespace JsonAOT {

using Json = nlohmann::ordered_json;
// A map from text to any value that keeps its insertion order.
using AnyMap = nlohmann::ordered_map<std::string, Json>;

template <class Owner, class M>
struct JsonField {
    std::string_view name;
    M Owner::*member;
};
template <class Owner, class M>
JsonField(std::string_view, M Owner::*) -> JsonField<Owner, M>;

#define ZENKO_JSON_FIELD(member)         \
    ::JsonAOT::JsonField {               \
#member, &ZenkoJsonSelf_::member \
    }
#define ZENKO_JSON_RECORD(Type, ...)                   \
    using ZenkoJsonSelf_ = Type;                       \
    static constexpr std::string_view JsonTypeName() { \
        return #Type;                                  \
    }                                                  \
    static constexpr auto JsonFields() {               \
        return std::make_tuple(__VA_ARGS__);           \
    }
#define ZENKO_JSON_RECORD_DERIVED(Type, Base, ...)                               \
    using ZenkoJsonSelf_ = Type;                                                 \
    static constexpr std::string_view JsonTypeName() {                           \
        return #Type;                                                            \
    }                                                                            \
    static constexpr auto JsonFields() {                                         \
        return std::tuple_cat(Base::JsonFields(), std::make_tuple(__VA_ARGS__)); \
    }

// A value that does not fit the type it is read into.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <class T>
concept Record = requires {
    T::JsonFields();
    { T::JsonTypeName() } -> std::convertible_to<std::string_view>;
};

template <class T>
struct IsOptionalT : std::false_type {};
template <class T>
struct IsOptionalT<std::optional<T>> : std::true_type {};
template <class T>
concept Optional = IsOptionalT<T>::value;

template <class T>
struct IsListT : std::false_type {};
template <class E, class A>
struct IsListT<std::vector<E, A>> : std::true_type {};
template <class T>
concept List = IsListT<T>::value;

template <class T>
concept AnyValue = std::same_as<T, Json>;

template <class T>
concept Map = !AnyValue<T> && !std::same_as<T, std::string> && requires(T m) {
    typename T::key_type;
    typename T::mapped_type;
    m.begin();
    m.end();
};

template <class T>
concept Char = std::same_as<T, char>;
template <class T>
concept Bool = std::same_as<T, bool>;
template <class T>
concept Enum = std::is_enum_v<T>;
template <class T>
concept Integer = std::is_integral_v<T> && !Bool<T> && !Char<T>;
template <class T>
concept Number = Integer<T> || std::is_floating_point_v<T> || Enum<T>;
template <class T>
concept Text = std::same_as<T, std::string>;
// Kinds that are not objects to the fallback writer.
template <class T>
concept Scalar = Bool<T> || Char<T> || Number<T> || Text<T>;

template <class T>
std::string TypeName() {
    if constexpr (Record<T>) {
        return std::string(T::JsonTypeName());
    } else if constexpr (AnyValue<T>) {
        return "any";
    } else if constexpr (Bool<T>) {
        return "bool";
    } else if constexpr (Char<T>) {
        return "char";
    } else if constexpr (Enum<T>) {
        return "enum";
    } else if constexpr (Integer<T>) {
        return (std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8);
    } else if constexpr (std::is_floating_point_v<T>) {
        return sizeof(T) == sizeof(float) ? "float" : "double";
    } else if constexpr (Text<T>) {
        return "string";
    } else if constexpr (Optional<T>) {
        return TypeName<typename T::value_type>() + "?";
    } else if constexpr (List<T>) {
        return "list<" + TypeName<typename T::value_type>() + ">";
    } else if constexpr (Map<T>) {
        return "map<" + TypeName<typename T::key_type>() + "," +
               TypeName<typename T::mapped_type>() + ">";
    } else {
        return "unknown";
    }
}

// Calls f(field) for each entry of T's field table.
template <Record T, class F>
void ForEachField(F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, T::JsonFields());
}

// Shortest round-trip text of a number, in the "C" locale.
template <Number T>
std::string NumberText(T value) {
    if constexpr (Enum<T>) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    } else {
        char buffer[64];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return ec == std::errc{} ? std::string(buffer, ptr) : std::string();
    }
}

std::string_view TrimSpace(std::string_view text);
bool ParseBoolText(std::string_view text, bool& out);

// Text to value, as a standard text converter does it. Returns false with `error` set when the
// text does not fit T.
template <class T>
bool ParseText(std::string_view text, T& out, std::string& error) {
    if constexpr (Text<T>) {
        out.assign(text);
        return true;
    } else if constexpr (AnyValue<T>) {
        out = std::string(text);
        return true;
    } else if constexpr (Char<T>) {
        if (text.size() == 1) {
            out = text.front();
            return true;
        }
    } else if constexpr (Bool<T>) {
        if (ParseBoolText(text, out)) return true;
    } else if constexpr (Enum<T>) {
        if (auto value = NeboZenkoSDK_Common::EnumParse<T>(TrimSpace(text))) {
            out = *value;
            return true;
        }
    } else if constexpr (Number<T>) {
        std::string_view t = TrimSpace(text);
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        T value{};
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (!t.empty() && ec == std::errc{} && ptr == t.data() + t.size()) {
            out = value;
            return true;
        }
    } else if constexpr (Optional<T>) {
        typename T::value_type value{};
        if (!ParseText(text, value, error)) return false;
        out = std::move(value);
        return true;
    } else {
        error = "no text converter for " + TypeName<T>();
        return false;
    }
    error = "\"" + std::string(text) + "\" is not a value of type " + TypeName<T>();
    return false;
}

// Text of a dictionary key.
template <class K>
std::string KeyText(const K& key) {
    if constexpr (Text<K>) {
        return key;
    } else if constexpr (Char<K>) {
        return std::string(1, key);
    } else if constexpr (Bool<K>) {
        return key ? "true" : "false";
    } else if constexpr (Number<K>) {
        return NumberText(key);
    } else {
        static_assert(Text<K>, "dictionary keys are text, characters, bools or numbers");
    }
}

// ---- the JSON library path ----

template <class T>
Json ToJson(const T& value) {
    if constexpr (AnyValue<T>) {
        return value;
    } else if constexpr (Char<T>) {
        return Json(std::string(1, value));
    } else if constexpr (Enum<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (Scalar<T>) {
        return Json(value);
    } else if constexpr (Optional<T>) {
        return value ? ToJson(*value) : Json(nullptr);
    } else if constexpr (List<T>) {
        Json out = Json::array();
        for (const auto& element : value) out.push_back(ToJson(element));
        return out;
    } else if constexpr (Map<T>) {
        Json out = Json::object();
        for (const auto& [key, item] : value) out[KeyText(key)] = ToJson(item);
        return out;
    } else if constexpr (Record<T>) {
        Json out = Json::object();
        ForEachField<T>([&](const auto& field) {
            out[std::string(field.name)] = ToJson(value.*(field.member));
        });
        return out;
    } else {
        static_assert(Record<T>, "not a JSON value kind");
    }
}

template <Integer T>
bool FitsInteger(const Json& j, T& out) {
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    }
    if (!j.is_number_integer()) return false;
    const auto v = j.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
        if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) return false;
    } else {
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    }
    out = static_cast<T>(v);
    return true;
}

[[noreturn]] void ThrowMismatch(const Json& j, const std::string& typeName);

// Reads `j` into `out`, strictly by kind; a null value is ignored and leaves `out` as it is, and
// a record takes the members the object has and keeps the others.
template <class T>
void FromJson(const Json& j, T& out) {
    if constexpr (AnyValue<T>) {
        out = j;
        return;
    } else {
        if (j.is_null()) return;
        if constexpr (Bool<T>) {
            if (!j.is_boolean()) ThrowMismatch(j, TypeName<T>());
            out = j.get<bool>();
        } else if constexpr (Char<T>) {
            if (!j.is_string() || j.get_ref<const std::string&>().size() != 1) {
                ThrowMismatch(j, TypeName<T>());
            }
            out = j.get_ref<const std::string&>().front();
        } else if constexpr (Enum<T>) {
            using U = std::underlying_type_t<T>;
            U number{};
            if (j.is_string()) {
                auto value = NeboZenkoSDK_Common::EnumParse<T>(j.get_ref<const std::string&>());
                if (!value) ThrowMismatch(j, TypeName<T>());
                out = *value;
            } else if (FitsInteger(j, number)) {
                out = static_cast<T>(number);
            } else {
                ThrowMismatch(j, TypeName<T>());
            }
        } else if constexpr (Integer<T>) {
            if (!FitsInteger(j, out)) ThrowMismatch(j, TypeName<T>());
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!j.is_number()) ThrowMismatch(j, TypeName<T>());
            out = j.get<T>();
        } else if constexpr (Text<T>) {
            if (!j.is_string()) ThrowMismatch(j, TypeName<T>());
            out = j.get<std::string>();
        } else if constexpr (Optional<T>) {
            typename T::value_type value{};
            FromJson(j, value);
            out = std::move(value);
        } else if constexpr (List<T>) {
            if (!j.is_array()) ThrowMismatch(j, TypeName<T>());
            T list;
            for (const Json& element : j) {
                typename T::value_type value{};
                FromJson(element, value);
                list.push_back(std::move(value));
            }
            out = std::move(list);
        } else if constexpr (Map<T>) {
            if (!j.is_object()) ThrowMismatch(j, TypeName<T>());
            T map;
            for (const auto& [keyText, item] : j.items()) {
                typename T::key_type key{};
                std::string error;
                if (!ParseText(keyText, key, error)) throw JsonReadError(error);
                typename T::mapped_type value{};
                FromJson(item, value);
                map[std::move(key)] = std::move(value);
            }
            out = std::move(map);
        } else if constexpr (Record<T>) {
            if (!j.is_object()) ThrowMismatch(j, TypeName<T>());
            ForEachField<T>([&](const auto& field) {
                if (auto it = j.find(std::string(field.name)); it != j.end()) {
                    FromJson(*it, out.*(field.member));
                }
            });
        } else {
            static_assert(Record<T>, "not a JSON value kind");
        }
    }
}

}  // namespace detail
}  // namespace JsonAOT
