#pragma once
// The typed parameters handed to a panel or view when it opens, in one pooled holder.
//
// `Data` is one engine::Value: a single value or, in practice, a list of the caller's
// parameters. Every list kind of Value counts as a list (Value::List and the typed int32, int64
// and string lists); an element of a typed list is read as a Value of its type. The opened window
// reads the parameters back by index and type; a read never throws, it says why it failed:
//
//     auto param = ParamVo::Get(engine::Value::List{std::int32_t{3}, "9", "name"});
//     std::int32_t level = 0;
//     if (param->Get(level, 0) == ParamGetResult::Success) { ... }   // 3
//     std::int64_t count = param->Get<std::int64_t>(1);               // 9, read from its text
//     ParamVo::Put(std::move(param));
//
// Reads are exact: a boxed int32 is not an int64, a float not a double. Text is converted only
// when a number is asked for (StrConv::ToNumber, the "C" locale). A none element reads as none
// into the types that can stand for none (engine::Value, engine object pointers, Ref<Object>) and
// as empty into text and lists; into a number, bool, vector or colour it is ParseErr.
//
// Main thread only; the pool has no lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "foundation/EnumNames.h"
#include "foundation/StrConv.h"
#include "foundation/TypeExt.h"

namespace LumoFramework {

enum class ParamGetResult : std::int32_t {
    Success = 0,
    DataIsNull = 1,
    IndexIsLess = 2,
    IndexIsOut = 3,
    ParseErr = 4,
};

template <>
struct EnumNames<ParamGetResult> {
    static constexpr EnumEntry<ParamGetResult> Items[] = {
        {ParamGetResult::Success, "Success"},         {ParamGetResult::DataIsNull, "DataIsNull"},
        {ParamGetResult::IndexIsLess, "IndexIsLess"}, {ParamGetResult::IndexIsOut, "IndexIsOut"},
        {ParamGetResult::ParseErr, "ParseErr"},
    };
};

namespace detail {

template <class T>
inline constexpr bool kIsEngineObjectPointer = std::is_pointer_v<T>&&
    std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<T>>>;

// What a parameter can be read as: a type a Value holds, Value itself, or a pointer to an engine
// object (of the referenced object's class or a base of it).
template <class T>
concept ParamType =
    engine::Value::kHolds<T> || std::is_same_v<T, engine::Value> || kIsEngineObjectPointer<T>;

// Types whose C# counterparts are references, so that a none element reads as a success.
template <class T>
inline constexpr bool kReadsNoneAsEmpty =
    std::is_same_v<T, engine::Value> || kIsEngineObjectPointer<T> ||
    std::is_same_v<T, engine::Ref<engine::Object>> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, engine::Value::List> || std::is_same_v<T, std::vector<std::int32_t>> ||
    std::is_same_v<T, std::vector<std::int64_t>> || std::is_same_v<T, std::vector<std::string>>;

}  // namespace detail

// The element at `index` of `data` when it is a list, or `data` itself at index 0; none past the
// end.
std::optional<engine::Value> ParamElement(const engine::Value& data, std::size_t index);

// Reads the parameter at `index` of `data` (a list, or a single value) as a T by the rules above;
// `read` holds the value on Success. The UI binding's event parameter holder reads the same way.
template <class T>
requires detail::ParamType<T> ParamGetResult ReadParam(const engine::Value& data,
                                                       std::int32_t index, std::optional<T>& read) {
    if (data.isNone()) return ParamGetResult::DataIsNull;
    if (index < 0) return ParamGetResult::IndexIsLess;
    std::optional<engine::Value> element = ParamElement(data, static_cast<std::size_t>(index));
    if (!element) return ParamGetResult::IndexIsOut;
    const engine::Value& input = *element;
    if constexpr (TypeExt::IsNumericType<T>()) {
        if (const std::string* text = input.TryGet<std::string>()) {
            T number{};
            if (!StrConv::ToNumber(*text, number)) return ParamGetResult::ParseErr;
            read = number;
            return ParamGetResult::Success;
        }
    }
    if constexpr (std::is_same_v<T, engine::Value>) {
        read = input;
        return ParamGetResult::Success;
    } else {
        if (input.isNone()) {
            if constexpr (detail::kReadsNoneAsEmpty<T>) {
                read = T{};
                return ParamGetResult::Success;
            } else {
                return ParamGetResult::ParseErr;
            }
        }
        if constexpr (detail::kIsEngineObjectPointer<T>) {
            const auto* ref = input.TryGet<engine::Ref<engine::Object>>();
            if (ref == nullptr) return ParamGetResult::ParseErr;
            // A reference to an object that is gone reads as none, like a destroyed object.
            if (ref->Get() == nullptr) {
                read = nullptr;
                return ParamGetResult::Success;
            }
            auto* typed = input.GetObject<std::remove_cv_t<std::remove_pointer_t<T>>>();
            if (typed == nullptr) return ParamGetResult::ParseErr;
            read = typed;
            return ParamGetResult::Success;
        } else {
            const T* held = input.TryGet<T>();
            if (held == nullptr) return ParamGetResult::ParseErr;
            read = *held;
            return ParamGetResult::Success;
        }
    }
}

class ParamVo {
public:
    // The held value: none, a single value, or a list of values.
    engine::Value Data;

    ParamVo() = default;
    explicit ParamVo(engine::Value data) : Data(std::move(data)) {}

    // A holder from the pool (a new one when it is empty) holding `data`.
    static std::unique_ptr<ParamVo> Get(const engine::Value& data = {});
    // Empties the holder and pools it; an empty handle does nothing.
    static void Put(std::unique_ptr<ParamVo> value);

    // Data becomes none.
    void Reset() { Data = engine::Value(); }

    // Reads the parameter at `index` into `result`: the value on Success, `defaultValue` on every
    // other answer. T is deduced from `result`:  param->Get(level, 1, 10).
    template <class T>
    requires detail::ParamType<T> ParamGetResult Get(T& result, std::int32_t index = 0,
                                                     std::type_identity_t<T> defaultValue = T{})
    const {
        std::optional<T> read;
        const ParamGetResult code = ReadParam(Data, index, read);
        result = code == ParamGetResult::Success ? std::move(*read) : std::move(defaultValue);
        return code;
    }

    // The same read, keeping only the value:  param->Get<std::string>(2).
    template <class T>
    requires detail::ParamType<T> T Get(std::int32_t index = 0,
                                        std::type_identity_t<T> defaultValue = T{})
    const {
        T result{};
        Get(result, index, std::move(defaultValue));
        return result;
    }
};

}  // namespace LumoFramework
