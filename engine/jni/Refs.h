#pragma once
// Owning handles for Java references.
//
// `JLocal` owns a local reference: it is valid only on the thread that made it and is deleted
// when the handle goes, so that long-lived native threads do not pile up references. `JObject`
// owns a global reference: it may be kept, copied and used from any thread, and deletes its
// reference when the last copy goes. `JClass` is a global reference to a class together with its
// name, found once and kept; its copies share the ids of the members that calls through it have
// looked up, so each member is looked up and checked once.

#include <jni.h>

#include <memory>
#include <string>
#include <string_view>

namespace engine::jni {

namespace detail {
class MemberCache;
}

class JLocal {
public:
    JLocal() = default;
    // Takes ownership of `ref`, a local reference of the calling thread (or null).
    explicit JLocal(jobject ref) : m_ref(ref) {}
    ~JLocal() { Reset(); }
    JLocal(JLocal&& other) noexcept : m_ref(other.Release()) {}
    JLocal& operator=(JLocal&& other) noexcept;
    JLocal(const JLocal&) = delete;
    JLocal& operator=(const JLocal&) = delete;

    jobject get() const { return m_ref; }
    explicit operator bool() const { return m_ref != nullptr; }
    // Gives up ownership without deleting the reference.
    jobject Release();
    void Reset();

private:
    jobject m_ref = nullptr;
};

class JObject {
public:
    JObject() = default;
    // A new global reference to what `ref` refers to (a local or global reference, or null).
    explicit JObject(jobject ref);
    explicit JObject(const JLocal& local) : JObject(local.get()) {}
    ~JObject() { Reset(); }
    JObject(const JObject& other) : JObject(other.m_ref) {}
    JObject& operator=(const JObject& other);
    JObject(JObject&& other) noexcept : m_ref(other.m_ref) { other.m_ref = nullptr; }
    JObject& operator=(JObject&& other) noexcept;

    jobject get() const { return m_ref; }
    explicit operator bool() const { return m_ref != nullptr; }
    void Reset();

private:
    jobject m_ref = nullptr;
};

class JClass {
public:
    JClass() = default;
    // Finds a class by name, in dotted ("java.lang.String") or JNI ("java/lang/String") form.
    // An empty handle (logged) when there is no such class.
    static JClass Find(std::string_view name);

    jclass get() const { return static_cast<jclass>(m_ref.get()); }
    explicit operator bool() const { return static_cast<bool>(m_ref); }
    // Dotted name, for messages.
    const std::string& name() const { return m_name; }
    // The member ids found through this class (and its copies); none for an empty handle.
    detail::MemberCache* members() const { return m_members.get(); }

private:
    JObject m_ref;
    std::string m_name;
    std::shared_ptr<detail::MemberCache> m_members;
};

}  // namespace engine::jni
