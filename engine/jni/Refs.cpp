/*
 * Hands JNI references from owner to owner: a move empties its source, and a reset clears the
 * handle even when there is no environment to delete with. Empty handles return before asking for
 * an environment, so dropping one doesn't start the VM. Class lookup uses both handle kinds,
 * turning a local reference into a global one.
 */
#include "engine/jni/Refs.h"

#include <string>

#include "engine/jni/Jvm.h"
#include "engine/jni/detail/MemberCache.h"

namespace engine::jni {

JLocal& JLocal::operator=(JLocal&& other) noexcept {
    if (this != &other) {
        Reset();
        m_ref = other.Release();
    }
    return *this;
}

jobject JLocal::Release() {
    jobject ref = m_ref;
    m_ref = nullptr;
    return ref;
}

void JLocal::Reset() {
    if (m_ref == nullptr) return;
    if (JNIEnv* env = Env()) env->DeleteLocalRef(m_ref);
    m_ref = nullptr;
}

JObject::JObject(jobject ref) {
    if (ref == nullptr) return;
    if (JNIEnv* env = Env()) m_ref = env->NewGlobalRef(ref);
}

JObject& JObject::operator=(const JObject& other) {
    // The temporary makes its new global reference before the move assignment drops the old one.
    if (this != &other) *this = JObject(other);
    return *this;
}

JObject& JObject::operator=(JObject&& other) noexcept {
    if (this != &other) {
        Reset();
        m_ref = other.m_ref;
        other.m_ref = nullptr;
    }
    return *this;
}

void JObject::Reset() {
    if (m_ref == nullptr) return;
    // A global reference may be dropped on any thread; this one is attached if it is not yet.
    if (JNIEnv* env = Env()) env->DeleteGlobalRef(m_ref);
    m_ref = nullptr;
}

JClass JClass::Find(std::string_view name) {
    JClass found;
    found.m_name.assign(name);
    std::string jniName(name);
    // Either form of the name ends up as java/lang/String for FindClass and java.lang.String for
    // messages.
    for (char& c : jniName) {
        if (c == '.') c = '/';
    }
    for (char& c : found.m_name) {
        if (c == '/') c = '.';
    }
    JNIEnv* env = Env();
    if (env == nullptr) return {};
    JLocal local(env->FindClass(jniName.c_str()));
    // A failed FindClass leaves an exception pending, which has to be cleared before further JNI
    // calls.
    if (TakeException(env, "JNI: FindClass " + found.m_name) || !local) return {};
    found.m_ref = JObject(local);
    if (found.m_ref) found.m_members = std::make_shared<detail::MemberCache>();
    return found;
}

}  // namespace engine::jni
