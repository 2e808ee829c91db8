#pragma once
// The one Java VM of the process, started in-process on first use.
//
// `Jvm::Get()` starts the VM the first time it is called, from whichever thread; later calls
// return the same object. A VM that fails to start is not tried again: `Running()` stays false
// and every call of this layer fails with a logged error instead.
//
// Class path: the project's jar, whose build path is compiled in; the environment variable
// STG_JAVA_CLASS_PATH replaces it, and `Jvm::SetClassPath()` before the first use replaces both.
//
// Threads: `Env()` gives the calling thread's JNI environment. A thread that is not attached yet
// is attached then, and detached again when it exits. The process's main thread is never
// detached (it lives as long as the VM). Local references belong to the thread that made them.

#include <jni.h>

#include <span>
#include <string>
#include <string_view>

namespace engine::jni {

class JClass;

// One native method to bind to a Java method declared `native`.
struct NativeMethod {
    const char* name;
    const char* signature;
    void* function;
};

class Jvm {
public:
    // Starts the VM on the first call.
    static Jvm& Get();

    // Sets the class path of the VM to start. False (and logged) once the VM has been started.
    static bool SetClassPath(std::string classPath);
    // The class path the VM starts (or started) with.
    static std::string ClassPath();

    bool Running() const { return m_vm != nullptr; }

    // The calling thread's environment, attaching the thread if needed; null without a VM.
    JNIEnv* Env();

    // Binds native functions to the `native` methods of `cls`. False (and logged) on failure.
    bool RegisterNatives(const JClass& cls, std::span<const NativeMethod> methods);

    Jvm(const Jvm&) = delete;
    Jvm& operator=(const Jvm&) = delete;

private:
    Jvm();
    ~Jvm() = default;
    void Start();

    JavaVM* m_vm = nullptr;
};

// Shorthand for `Jvm::Get().Env()`.
JNIEnv* Env();

// Checks the calling thread for a pending Java exception. When there is one, it is cleared and
// logged as an error with its class and message, prefixed by `context` (what was being done);
// the result is then true.
bool TakeException(JNIEnv* env, std::string_view context);

namespace detail {
// Clears the pending exception and describes it as "class: message". Call only with one pending,
// and before any other JNI call.
std::string TakePending(JNIEnv* env);
// The dotted name of a class ("java.lang.String"); "?" when it cannot be had.
std::string ClassName(JNIEnv* env, jclass cls);
// Whether `object` is an instance of the class of JNI name `jniClassName` ("[B" for byte[]).
bool IsInstanceOf(JNIEnv* env, jobject object, const char* jniClassName);
}  // namespace detail

}  // namespace engine::jni
