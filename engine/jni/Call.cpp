#include "engine/jni/Call.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/jni/Values.h"
#include "engine/jni/detail/MemberCache.h"

namespace engine::jni::detail {
namespace {

// Takes one type descriptor off the front of `rest`; empty when `rest` starts with none.
std::string_view NextType(std::string_view& rest) {
    std::size_t length = 0;
    while (length < rest.size() && rest[length] == '[') ++length;
    if (length == rest.size()) return {};
    switch (rest[length]) {
        case 'Z':
        case 'B':
        case 'C':
        case 'S':
        case 'I':
        case 'J':
        case 'F':
        case 'D': ++length; break;
        case 'V':
            if (length > 0) return {};  // no array of void
            ++length;
            break;
        case 'L': {
            const std::size_t end = rest.find(';', length);
            if (end == std::string_view::npos || end == length + 1) return {};
            length = end + 1;
            break;
        }
        default: return {};
    }
    std::string_view type = rest.substr(0, length);
    rest.remove_prefix(length);
    return type;
}

bool IsReference(std::string_view type) {
    return !type.empty() && (type[0] == 'L' || type[0] == '[');
}

// Whether a value of `kind` may be passed as, or read as, the Java type `type`.
bool Fits(Kind kind, std::string_view type, bool asArgument) {
    switch (kind) {
        case Kind::Void: return type == "V";
        case Kind::Boolean: return type == "Z";
        case Kind::Int: return type == "I";
        case Kind::String:
            return type == "Ljava/lang/String;" ||
                   (asArgument &&
                    (type == "Ljava/lang/Object;" || type == "Ljava/lang/CharSequence;"));
        case Kind::Bytes: return type == "[B" || (asArgument && type == "Ljava/lang/Object;");
        case Kind::Object: return IsReference(type);
    }
    return false;
}

// Checks a method signature, or a field's type, against the C++ arguments and result.
bool SignatureFits(const Member& member, Kind result, std::span<const ArgSlot> args) {
    std::string_view rest = member.signature;
    if (member.kind == MemberKind::StaticField) {
        const std::string_view type = NextType(rest);
        return rest.empty() && type != "V" && Fits(result, type, false);
    }
    if (rest.empty() || rest.front() != '(') return false;
    rest.remove_prefix(1);
    for (const ArgSlot& arg : args) {
        const std::string_view type = NextType(rest);
        if (type.empty() || type == "V" || !Fits(arg.kind, type, true)) return false;
    }
    if (rest.empty() || rest.front() != ')') return false;
    rest.remove_prefix(1);
    const std::string_view type = NextType(rest);
    if (!rest.empty() || type.empty()) return false;
    // A constructor is declared void and gives the new object.
    if (member.kind == MemberKind::Constructor) return type == "V";
    return Fits(result, type, false);
}

// "com.example.Foo.bar(I)V", for messages; built only when something went wrong.
std::string Describe(JNIEnv* env, const Member& member, jclass cls) {
    std::string text =
        member.className.empty() ? ClassName(env, cls) : std::string(member.className);
    text += '.';
    text += member.name;
    if (member.kind != MemberKind::StaticField) text += member.signature;
    return text;
}

// Logs the pending exception of a failed lookup or call of `member`. The exception is taken
// before the member is described, since describing it may call into Java.
Raw Failed(JNIEnv* env, std::string_view prefix, const Member& member, jclass cls) {
    const std::string what = TakePending(env);
    Log::Error(std::string(prefix) + Describe(env, member, cls) + " threw " + what);
    return {};
}

jvalue CallStaticMethod(JNIEnv* env, jclass cls, jmethodID id, Kind result, const jvalue* args) {
    jvalue out{};
    switch (result) {
        case Kind::Void: env->CallStaticVoidMethodA(cls, id, args); break;
        case Kind::Boolean: out.z = env->CallStaticBooleanMethodA(cls, id, args); break;
        case Kind::Int: out.i = env->CallStaticIntMethodA(cls, id, args); break;
        case Kind::String:
        case Kind::Bytes:
        case Kind::Object: out.l = env->CallStaticObjectMethodA(cls, id, args); break;
    }
    return out;
}

jvalue CallObjectMethod(JNIEnv* env, jobject object, jmethodID id, Kind result,
                        const jvalue* args) {
    jvalue out{};
    switch (result) {
        case Kind::Void: env->CallVoidMethodA(object, id, args); break;
        case Kind::Boolean: out.z = env->CallBooleanMethodA(object, id, args); break;
        case Kind::Int: out.i = env->CallIntMethodA(object, id, args); break;
        case Kind::String:
        case Kind::Bytes:
        case Kind::Object: out.l = env->CallObjectMethodA(object, id, args); break;
    }
    return out;
}

jvalue ReadStaticField(JNIEnv* env, jclass cls, jfieldID id, Kind result) {
    jvalue out{};
    switch (result) {
        case Kind::Void: break;
        case Kind::Boolean: out.z = env->GetStaticBooleanField(cls, id); break;
        case Kind::Int: out.i = env->GetStaticIntField(cls, id); break;
        case Kind::String:
        case Kind::Bytes:
        case Kind::Object: out.l = env->GetStaticObjectField(cls, id); break;
    }
    return out;
}

// What a kept id was checked against: the member's kind and the C++ kinds of the result and of
// each argument, three bits each. None for a call with too many arguments to pack; such a call
// is looked up and checked every time.
std::optional<std::uint64_t> CacheKey(MemberKind kind, Kind result, std::span<const ArgSlot> args) {
    if (args.size() > 17) return std::nullopt;
    std::uint64_t key = static_cast<std::uint64_t>(kind);
    key = key << 3 | static_cast<std::uint64_t>(result);
    for (const ArgSlot& arg : args) key = key << 3 | static_cast<std::uint64_t>(arg.kind);
    return key << 5 | args.size();
}

// Checks the signature and looks the member up; none after a logged failure.
void* LookUp(JNIEnv* env, const Member& member, jclass cls, Kind result,
             std::span<const ArgSlot> args) {
    if (!SignatureFits(member, result, args)) {
        Log::Error("JNI: signature " + std::string(member.signature) + " of " +
                   Describe(env, member, cls) + " does not fit the C++ arguments or result");
        return nullptr;
    }
    const std::string name(member.name);
    const std::string signature(member.signature);
    void* id = nullptr;
    switch (member.kind) {
        case MemberKind::StaticField:
            id = env->GetStaticFieldID(cls, name.c_str(), signature.c_str());
            break;
        case MemberKind::StaticMethod:
            id = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
            break;
        case MemberKind::Method:
        case MemberKind::Constructor:
            id = env->GetMethodID(cls, name.c_str(), signature.c_str());
            break;
    }
    if (id == nullptr) Failed(env, "JNI: looking up ", member, cls);
    return id;
}

}  // namespace

ArgSlot BoolArg(bool value) {
    ArgSlot slot;
    slot.kind = Kind::Boolean;
    slot.value.z = value ? JNI_TRUE : JNI_FALSE;
    return slot;
}

ArgSlot IntArg(std::int32_t value) {
    ArgSlot slot;
    slot.kind = Kind::Int;
    slot.value.i = value;
    return slot;
}

ArgSlot StringArg(JNIEnv* env, std::string_view text, bool terminated) {
    ArgSlot slot;
    slot.kind = Kind::String;
    slot.owned = JLocal(NewJavaString(env, text, terminated));
    slot.value.l = slot.owned.get();
    slot.ok = static_cast<bool>(slot.owned);
    return slot;
}

ArgSlot BytesArg(JNIEnv*, std::span<const std::uint8_t> bytes) {
    ArgSlot slot;
    slot.kind = Kind::Bytes;
    slot.owned = NewByteArray(bytes);
    slot.value.l = slot.owned.get();
    slot.ok = static_cast<bool>(slot.owned);
    return slot;
}

ArgSlot NullStringArg() {
    ArgSlot slot;
    slot.kind = Kind::String;
    return slot;
}

ArgSlot ObjectArg(jobject ref) {
    ArgSlot slot;
    slot.kind = Kind::Object;
    slot.value.l = ref;
    return slot;
}

Raw Invoke(JNIEnv* env, const Member& member, Kind result, std::span<ArgSlot> args,
           std::span<jvalue> values) {
    for (const ArgSlot& arg : args) {
        if (!arg.ok) return {};  // the conversion has logged why
    }
    const bool onObject = member.kind == MemberKind::Method;
    if (onObject ? member.object == nullptr : member.cls == nullptr) {
        Log::Error("JNI: " + std::string(member.name) +
                   (onObject ? " called on a null object" : " used on a missing class"));
        return {};
    }
    // Local to this call: the class of the object whose method is called.
    JLocal objectClass(onObject ? env->GetObjectClass(member.object) : nullptr);
    const jclass cls = onObject ? static_cast<jclass>(objectClass.get()) : member.cls;
    MemberCache* cache = onObject ? CacheOfClass(env, cls) : member.cache;
    const std::optional<std::uint64_t> key = CacheKey(member.kind, result, args);
    void* id = cache != nullptr && key ? cache->Find(*key, member.name, member.signature) : nullptr;
    if (id == nullptr) {
        id = LookUp(env, member, cls, result, args);
        if (id == nullptr) return {};  // logged
        if (cache != nullptr && key) cache->Add(*key, member.name, member.signature, id);
    }
    for (std::size_t i = 0; i < args.size(); ++i) values[i] = args[i].value;

    Raw raw;
    switch (member.kind) {
        case MemberKind::StaticField:
            raw.value = ReadStaticField(env, cls, static_cast<jfieldID>(id), result);
            break;
        case MemberKind::StaticMethod:
            raw.value =
                CallStaticMethod(env, cls, static_cast<jmethodID>(id), result, values.data());
            break;
        case MemberKind::Method:
            raw.value = CallObjectMethod(env, member.object, static_cast<jmethodID>(id), result,
                                         values.data());
            break;
        case MemberKind::Constructor:
            raw.value.l = env->NewObjectA(cls, static_cast<jmethodID>(id), values.data());
            break;
    }
    // A call that threw returns no reference, so there is nothing to release here.
    if (env->ExceptionCheck()) return Failed(env, "JNI: ", member, cls);
    raw.ok = true;
    return raw;
}

std::string TakeString(JNIEnv* env, jobject ref) {
    JLocal owned(ref);
    return ToUtf8(env, static_cast<jstring>(ref));
}

std::vector<std::uint8_t> TakeBytes(JNIEnv*, jobject ref) {
    JLocal owned(ref);
    if (ref == nullptr) return {};
    return ToBytes(ref).value_or(std::vector<std::uint8_t>{});
}

}  // namespace engine::jni::detail
