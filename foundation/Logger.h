#pragma once
// The framework logger: information, warning and error lines on the engine log, with no level
// filter and no prefix.
//
// Every form takes any value and logs its text form (ValueText below). The format forms fill
// composite placeholders: "{0}", "{1}" ... are the arguments in order, "{0,6}" and "{0,-6}" pad
// to a width (right- or left-aligned), "{{" and "}}" are braces. A format form given no
// arguments logs its text as it is, braces included, without parsing it: callers pass finished
// messages that may hold braces. A format that cannot be filled (an unclosed brace, an index
// past the arguments) is logged as it is too, so that a line is never lost.
//
//     Logger::LogError("面板 {0} 不存在", name);
//     Logger::LogErrorContext(sceneObject, "找不到组件");

#include <charconv>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "foundation/CompositeFormat.h"
#include "foundation/EnumNames.h"

namespace LumoFramework {

namespace detail {

template <class T>
concept HasToString = requires(const T& value) {
    { value.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
    out << value;
};

template <class>
inline constexpr bool kNoTextForm = false;

// The text form of a value: text as it is; a char as one character; bool as "True" or "False";
// numbers in the "C" locale (floating point in its shortest exact form); enumerations by name
// when they have a name table, else by number; engine objects by name; a null pointer as "Null";
// anything else through its ToString() or its stream operator.
template <class T>
std::string ValueText(const T& value) {
    using V = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<V, std::nullptr_t>) {
        return "Null";
    } else if constexpr (std::is_pointer_v<V> && std::is_convertible_v<V, const char*>) {
        return value != nullptr ? std::string(value) : std::string("Null");
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<V, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<V, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_arithmetic_v<V>) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        return std::string(buffer, result.ptr);
    } else if constexpr (NamedEnum<V>) {
        const std::string_view name = EnumToName(value);
        if (!name.empty()) return std::string(name);
        return ValueText(static_cast<std::underlying_type_t<V>>(value));
    } else if constexpr (std::is_enum_v<V>) {
        return ValueText(static_cast<std::underlying_type_t<V>>(value));
    } else if constexpr (std::is_pointer_v<V> &&
                         std::is_base_of_v<engine::Object,
                                           std::remove_cv_t<std::remove_pointer_t<V>>>) {
        return value != nullptr ? value->name() : std::string("Null");
    } else if constexpr (HasToString<V>) {
        return std::string(value.ToString());
    } else if constexpr (Streamable<V>) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    } else {
        static_assert(kNoTextForm<T>, "the logger has no text form for this type");
    }
}

// The format filled with the arguments, or the format itself when there are none or it cannot be
// filled.
template <class... A>
std::string FormatText(std::string_view format, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return std::string(format);
    } else {
        const std::string texts[] = {ValueText(args)...};
        CompositeFormatResult filled = CompositeFormat(format, texts);
        return filled.ok() ? std::move(filled.text) : std::string(format);
    }
}

template <class T>
concept TextLike = std::is_convertible_v<const T&, std::string_view>;

// The text of a message as it goes to the engine log: text is passed on without a copy (a
// character pointer, which may be null, goes through ValueText), anything else in its text form.
template <class M>
auto MessageText(const M& message) {
    if constexpr (TextLike<M> && !std::is_pointer_v<M>) {
        return std::string_view(message);
    } else {
        return ValueText(message);
    }
}

}  // namespace detail

class Logger {
public:
    Logger() = delete;

    // ---- Information --------------------------------------------------------------------------
    template <class M>
    static void Log(const M& message) {
        engine::Log::Info(detail::MessageText(message));
    }
    template <class... A>
    requires(sizeof...(A) > 0) static void Log(std::string_view format, const A&... args) {
        engine::Log::Info(detail::FormatText(format, args...));
    }

    // ---- Warnings -----------------------------------------------------------------------------
    template <class M>
    static void LogWarning(const M& message) {
        engine::Log::Warning(detail::MessageText(message));
    }
    template <class... A>
    requires(sizeof...(A) > 0) static void LogWarning(std::string_view format, const A&... args) {
        engine::Log::Warning(detail::FormatText(format, args...));
    }
    // Linked to the engine object `context` (its name goes with the line).
    template <class M>
    static void LogWarningContext(const engine::Object* context, const M& message) {
        engine::Log::Warning(detail::MessageText(message), context);
    }

    // ---- Errors -------------------------------------------------------------------------------
    template <class M>
    static void LogError(const M& message) {
        engine::Log::Error(detail::MessageText(message));
    }
    template <class... A>
    requires(sizeof...(A) > 0) static void LogError(std::string_view format, const A&... args) {
        engine::Log::Error(detail::FormatText(format, args...));
    }
    // The message alone: `obj` (any value that is not text) is not part of the line.
    template <class O>
    requires(!detail::TextLike<O>) static void LogError(const O& obj, std::string_view message) {
        static_cast<void>(obj);
        engine::Log::Error(message);
    }
    template <class M>
    static void LogErrorContext(const engine::Object* context, const M& message) {
        engine::Log::Error(detail::MessageText(message), context);
    }
    template <class... A>
    static void LogErrorContextFormat(const engine::Object* context, std::string_view format,
                                      const A&... args) {
        engine::Log::Error(detail::FormatText(format, args...), context);
    }
};

}  // namespace LumoFramework
