#pragma once
// Calls into Java: constructors, static and instance methods, static fields.
//
//   JClass plugin = JClass::Find("com.zenko.sdk.nebo.plugin.NeboManager");
//   JObject instance = NewObject(plugin);
//   std::optional<std::string> answer =
//       CallStatic<std::string>(plugin, "sendNative", "(Ljava/lang/String;)Ljava/lang/String;",
//       text);
//
// The result type `R` is one of void, bool, std::int32_t, std::string, std::vector<std::uint8_t>
// (a byte[]) and JLocal (any object or array; null stays null). Arguments may be bool,
// std::int32_t, text (std::string, std::string_view, literals; a null char pointer passes a null
// String), bytes (a std::vector or span of std::uint8_t, passed as a new byte[]), and JLocal,
// JObject, JClass or nullptr for objects.
//
// Every call checks the JNI signature against the C++ arguments and result before it touches the
// JVM, since a mismatch there would crash it; a mismatch is logged and fails the call. A member
// that passed the check and was found is kept with its class (its JClass, or the object's class),
// so calling it again neither looks it up nor checks it again. After the
// call a pending Java exception is cleared and logged with its class and message (`TakeException`)
// and the call fails. A failed call returns false (void methods) or no value; it never throws and
// never leaves an exception pending. A null String or byte[] result reads as empty.

#include <jni.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/jni/Jvm.h"
#include "engine/jni/Refs.h"

namespace engine::jni {

template <class R>
struct CallResult {
    using type = std::optional<R>;
};
template <>
struct CallResult<void> {
    using type = bool;
};
// What a call of result type `R` gives back: success for void, otherwise the value or none.
template <class R>
using Result = typename CallResult<R>::type;

namespace detail {

// Java kinds of values that cross this layer.
enum class Kind : char { Void, Boolean, Int, String, Bytes, Object };

// One argument, converted for the JVM; `owned` keeps a string or array made for the call.
struct ArgSlot {
    jvalue value{};
    JLocal owned;
    Kind kind = Kind::Object;
    bool ok = true;
};

ArgSlot BoolArg(bool value);
ArgSlot IntArg(std::int32_t value);
// `terminated`: a NUL byte follows the text in memory.
ArgSlot StringArg(JNIEnv* env, std::string_view text, bool terminated);
ArgSlot BytesArg(JNIEnv* env, std::span<const std::uint8_t> bytes);
ArgSlot ObjectArg(jobject ref);
ArgSlot NullStringArg();

template <class>
inline constexpr bool kUnsupported = false;

template <class T>
ArgSlot MakeArg(JNIEnv* env, const T& value) {
    // nullptr first: it would also convert to a std::string_view, and crash there.
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return ObjectArg(nullptr);
    } else if constexpr (std::is_same_v<T, bool>) {
        return BoolArg(value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return IntArg(value);
    } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const char*>) {
        return value != nullptr ? StringArg(env, value, true) : NullStringArg();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return StringArg(env, value, true);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        // A literal's array ends in NUL; other views may not.
        return StringArg(env, value, std::is_array_v<T>);
    } else if constexpr (std::is_convertible_v<const T&, std::span<const std::uint8_t>>) {
        return BytesArg(env, value);
    } else if constexpr (std::is_same_v<T, JLocal> || std::is_same_v<T, JObject>) {
        return ObjectArg(value.get());
    } else if constexpr (std::is_same_v<T, JClass>) {
        return ObjectArg(value.get());
    } else {
        static_assert(kUnsupported<T>, "argument type not supported by engine::jni calls");
    }
}

template <class R>
constexpr Kind KindOf() {
    if constexpr (std::is_void_v<R>) {
        return Kind::Void;
    } else if constexpr (std::is_same_v<R, bool>) {
        return Kind::Boolean;
    } else if constexpr (std::is_same_v<R, std::int32_t>) {
        return Kind::Int;
    } else if constexpr (std::is_same_v<R, std::string>) {
        return Kind::String;
    } else if constexpr (std::is_same_v<R, std::vector<std::uint8_t>>) {
        return Kind::Bytes;
    } else if constexpr (std::is_same_v<R, JLocal>) {
        return Kind::Object;
    } else {
        static_assert(kUnsupported<R>, "result type not supported by engine::jni calls");
    }
}

enum class MemberKind { StaticMethod, Method, Constructor, StaticField };

// What is called: a class member (static method, constructor, static field) or a method of an
// object, by name and JNI signature.
struct Member {
    MemberKind kind;
    jclass cls = nullptr;
    std::string_view className;  // for messages; empty for a method of an object
    jobject object = nullptr;
    std::string_view name;
    std::string_view signature;
    MemberCache* cache = nullptr;  // the class's kept ids; none for a method of an object
};

// The raw outcome; an object in `value.l` is a local reference the caller now owns.
struct Raw {
    bool ok = false;
    jvalue value{};
};

Raw Invoke(JNIEnv* env, const Member& member, Kind result, std::span<ArgSlot> args,
           std::span<jvalue> values);

std::string TakeString(JNIEnv* env, jobject ref);
std::vector<std::uint8_t> TakeBytes(JNIEnv* env, jobject ref);

template <class R>
Result<R> Convert(JNIEnv* env, const Raw& raw) {
    if constexpr (std::is_void_v<R>) {
        return raw.ok;
    } else {
        if (!raw.ok) return std::nullopt;
        if constexpr (std::is_same_v<R, bool>) {
            return raw.value.z != JNI_FALSE;
        } else if constexpr (std::is_same_v<R, std::int32_t>) {
            return static_cast<std::int32_t>(raw.value.i);
        } else if constexpr (std::is_same_v<R, std::string>) {
            return TakeString(env, raw.value.l);
        } else if constexpr (std::is_same_v<R, std::vector<std::uint8_t>>) {
            return TakeBytes(env, raw.value.l);
        } else {
            return JLocal(raw.value.l);
        }
    }
}

template <class R, class... A>
Result<R> Run(const Member& member, const A&... args) {
    JNIEnv* env = Env();
    if (env == nullptr) return Convert<R>(env, Raw{});
    std::array<ArgSlot, sizeof...(A)> slots{MakeArg(env, args)...};
    std::array<jvalue, sizeof...(A)> values{};
    return Convert<R>(env, Invoke(env, member, KindOf<R>(), slots, values));
}

inline jobject RefOf(jobject ref) {
    return ref;
}
inline jobject RefOf(const JLocal& ref) {
    return ref.get();
}
inline jobject RefOf(const JObject& ref) {
    return ref.get();
}

}  // namespace detail

// Calls the static method `name` of `cls`.
template <class R, class... A>
Result<R> CallStatic(const JClass& cls, std::string_view name, std::string_view signature,
                     const A&... args) {
    return detail::Run<R>({detail::MemberKind::StaticMethod, cls.get(), cls.name(), nullptr, name,
                           signature, cls.members()},
                          args...);
}

// Calls the method `name` of `object` (a JLocal, a JObject or a raw reference), looked up on
// the object's own class.
template <class R, class Ref, class... A>
Result<R> CallMethod(const Ref& object, std::string_view name, std::string_view signature,
                     const A&... args) {
    return detail::Run<R>(
        {detail::MemberKind::Method, nullptr, {}, detail::RefOf(object), name, signature}, args...);
}

// A new object of `cls` from the constructor of `signature` ("()V" for the no-argument one),
// held by a global reference; empty (logged) on failure.
template <class... A>
JObject NewObject(const JClass& cls, std::string_view signature = "()V", const A&... args) {
    std::optional<JLocal> made =
        detail::Run<JLocal>({detail::MemberKind::Constructor, cls.get(), cls.name(), nullptr,
                             "<init>", signature, cls.members()},
                            args...);
    return made ? JObject(*made) : JObject();
}

// Reads the static field `name` of `cls`; `signature` is the field's type ("I",
// "Ljava/lang/String;", ...). R as for calls, except void.
template <class R>
Result<R> GetStaticField(const JClass& cls, std::string_view name, std::string_view signature) {
    static_assert(!std::is_void_v<R>, "a field has a value");
    return detail::Run<R>({detail::MemberKind::StaticField, cls.get(), cls.name(), nullptr, name,
                           signature, cls.members()});
}

// Reads a static object field; the value may be a null reference.
inline std::optional<JLocal> GetStaticObjectField(const JClass& cls, std::string_view name,
                                                  std::string_view signature) {
    return GetStaticField<JLocal>(cls, name, signature);
}

}  // namespace engine::jni
