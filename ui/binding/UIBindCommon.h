#pragma once
// What the data values and the events of the UI binding share: how a value is passed to a
// listener, the names of value types in messages, and the logging of a listener's exception.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/Value.h"
#include "foundation/Logger.h"
#include "foundation/TypeName.h"

namespace LumoBind {

// How listeners and handlers receive a value: small plain values (numbers, vectors, colours,
// pointers) by value, everything else (texts, lists, boxed values) by const reference.
template <class T>
using ParamPass =
    std::conditional_t<std::is_trivially_copyable_v<T> && sizeof(T) <= 16, T, const T&>;

// A value type as messages name it: the engine's value names ("Int32", "Float", "String",
// "List<Int64>") for the types a value holds, the class's simple name for any other type.
struct UIValueType {
    const std::type_info& info;
    std::string name;
};

namespace detail {

template <class T>
std::string ValueTypeText() {
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return "String";
    } else if constexpr (engine::Value::kHolds<T> && std::is_default_constructible_v<T>) {
        return std::string(engine::Value(T{}).typeName());
    } else {
        return LumoFramework::detail::SimpleTypeName(typeid(T));
    }
}

// Logs the exception of a listener or handler at error level with its own text.
void LogListenerError(std::exception_ptr error);

// The handler of raises that go on after a handler's exception: logs it as above.
const std::function<void(std::exception_ptr)>& LogAndContinue();

// Runs `call`; an exception that escapes it is logged with its text and thrown on.
template <class F>
void LogAndRethrow(F&& call) {
    try {
        std::forward<F>(call)();
    } catch (const std::exception& error) {
        LumoFramework::Logger::LogError(error.what());
        throw;
    }
}

// The composite format of the framework's messages ("{0}" ... filled with the arguments' text).
template <class... A>
std::string Format(std::string_view format, const A&... args) {
    return LumoFramework::detail::FormatText(format, args...);
}

}  // namespace detail

template <class T>
const UIValueType& UIValueTypeOf() {
    static const UIValueType type{typeid(T), detail::ValueTypeText<T>()};
    return type;
}

}  // namespace LumoBind
