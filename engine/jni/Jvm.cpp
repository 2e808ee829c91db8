#include "engine/jni/Jvm.h"

#include <pthread.h>

#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/jni/Refs.h"
#include "engine/jni/Values.h"

#ifndef STG_JAVA_JAR
#error "STG_JAVA_JAR (the build path of the project's jar) must be defined"
#endif

// Start-up runs inside the first `Jvm::Get()`, so everything it uses works on raw JNI: the
// layer's handles call `Get()` themselves and would re-enter it.

namespace engine::jni {
namespace {

constexpr jint kVersion = JNI_VERSION_10;
constexpr const char* kClassPathVariable = "STG_JAVA_CLASS_PATH";

struct Settings {
    std::mutex mutex;
    std::string classPath;  // set by SetClassPath; empty: the environment or the built jar
    bool started = false;
};

Settings& TheSettings() {
    static auto* settings = new Settings();
    return *settings;
}

std::string ClassPathLocked(const Settings& settings) {
    if (!settings.classPath.empty()) return settings.classPath;
    if (const char* fromEnv = std::getenv(kClassPathVariable); fromEnv && *fromEnv) return fromEnv;
    return STG_JAVA_JAR;
}

// Set once at start-up, before any thread can use the VM through `Get()`.
pthread_key_t g_detachKey;
jmethodID g_classGetName = nullptr;
jmethodID g_throwableGetMessage = nullptr;

// This thread's environment, when this layer attached the thread (or created the VM on it).
// Read at every call: the initial-exec model reads it without a call into the dynamic loader,
// which suits a variable of the program itself (this library is linked into programs only).
[[gnu::tls_model("initial-exec")]] thread_local JNIEnv* t_env = nullptr;

// Runs when a thread that this layer attached exits (after its thread_local destructors).
void DetachAtExit(void* vm) {
    t_env = nullptr;
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

jmethodID LookUpMethod(JNIEnv* env, const char* cls, const char* name, const char* signature) {
    jclass found = env->FindClass(cls);
    jmethodID id = found ? env->GetMethodID(found, name, signature) : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (found) env->DeleteLocalRef(found);
    return id;
}

// The engine's send-message entry for Java code (StgPlayer.sendMessage).
void JNICALL SendMessageFromJava(JNIEnv* env, jclass, jstring object, jstring method,
                                 jstring text) {
    try {
        if (object == nullptr || method == nullptr) {
            Log::Error("JNI: StgPlayer.sendMessage without an object or method name; dropped");
            return;
        }
        SendMessageToObject(detail::ToUtf8(env, object), detail::ToUtf8(env, method),
                            detail::ToUtf8(env, text));
    } catch (const std::exception& e) {
        // Nothing may unwind into the JVM.
        Log::Error(std::string("JNI: StgPlayer.sendMessage failed: ") + e.what());
    } catch (...) {
        Log::Error(
            "JNI: StgPlayer.sendMessage failed with an exception that is not a "
            "std::exception");
    }
}

void RegisterEngineNatives(JNIEnv* env) {
    jclass player = env->FindClass("com/stg/engine/StgPlayer");
    if (player == nullptr) {
        env->ExceptionClear();
        Log::Warning(
            "JNI: com.stg.engine.StgPlayer is not on the class path; Java cannot send messages "
            "to the engine");
        return;
    }
    JNINativeMethod method{const_cast<char*>("sendMessage"),
                           const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;"
                                             "Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&SendMessageFromJava)};
    env->RegisterNatives(player, &method, 1);
    TakeException(env, "JNI: registering StgPlayer.sendMessage");
    env->DeleteLocalRef(player);
}

}  // namespace

Jvm::Jvm() = default;

Jvm& Jvm::Get() {
    // Never destroyed: threads and static destructors may still drop references at exit.
    static Jvm* jvm = [] {
        auto* created = new Jvm();
        created->Start();
        return created;
    }();
    return *jvm;
}

bool Jvm::SetClassPath(std::string classPath) {
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    if (settings.started) {
        Log::Error("JNI: the class path cannot change once the Java VM has started");
        return false;
    }
    settings.classPath = std::move(classPath);
    return true;
}

std::string Jvm::ClassPath() {
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    return ClassPathLocked(settings);
}

void Jvm::Start() {
    std::string classPath;
    {
        Settings& settings = TheSettings();
        std::lock_guard lock(settings.mutex);
        settings.started = true;
        classPath = ClassPathLocked(settings);
    }
    if (pthread_key_create(&g_detachKey, &DetachAtExit) != 0) {
        Log::Error("JNI: no thread key for detaching threads; the Java VM is not started");
        return;
    }

    JNIEnv* env = nullptr;
    JavaVM* existing = nullptr;
    jsize count = 0;
    if (JNI_GetCreatedJavaVMs(&existing, 1, &count) == JNI_OK && count > 0) {
        // This process already runs a VM (it was loaded by Java): use that one.
        m_vm = existing;
        env = Env();
    } else {
        std::string classPathOption = "-Djava.class.path=" + classPath;
        JavaVMOption options[] = {
            {classPathOption.data(), nullptr},
            // The program keeps its own handling of SIGINT, SIGTERM, SIGHUP and SIGQUIT.
            {const_cast<char*>("-Xrs"), nullptr},
            // No statistics file per process in /tmp: the VM is never shut down to remove it.
            {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = kVersion;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        const jint result = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
        if (result != JNI_OK) {
            Log::Error("JNI: the Java VM could not be started (error " + std::to_string(result) +
                       ")");
            return;
        }
        m_vm = vm;
        // The creating thread is attached by the VM; treat it like one this layer attached.
        pthread_setspecific(g_detachKey, m_vm);
        t_env = env;
    }
    if (env == nullptr) return;

    g_classGetName = LookUpMethod(env, "java/lang/Class", "getName", "()Ljava/lang/String;");
    g_throwableGetMessage =
        LookUpMethod(env, "java/lang/Throwable", "getMessage", "()Ljava/lang/String;");
    RegisterEngineNatives(env);
    Log::Info("JNI: Java VM started; class path " + classPath);
}

JNIEnv* Jvm::Env() {
    if (t_env != nullptr) return t_env;
    if (m_vm == nullptr) {
        Log::Error("JNI: no Java VM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    const jint state = m_vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    // Attached by the VM itself (a Java thread calling native code): not ours to keep or detach.
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) {
        Log::Error("JNI: GetEnv failed (error " + std::to_string(state) + ")");
        return nullptr;
    }
    JavaVMAttachArgs args{kVersion, const_cast<char*>("stg-native"), nullptr};
    const jint result = m_vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args);
    if (result != JNI_OK) {
        Log::Error("JNI: attaching a thread to the Java VM failed (error " +
                   std::to_string(result) + ")");
        return nullptr;
    }
    pthread_setspecific(g_detachKey, m_vm);
    t_env = env;
    return env;
}

bool Jvm::RegisterNatives(const JClass& cls, std::span<const NativeMethod> methods) {
    JNIEnv* env = Env();
    if (env == nullptr) return false;
    if (!cls) {
        Log::Error("JNI: RegisterNatives on a missing class");
        return false;
    }
    std::vector<JNINativeMethod> table;
    table.reserve(methods.size());
    for (const NativeMethod& m : methods) {
        table.push_back({const_cast<char*>(m.name), const_cast<char*>(m.signature), m.function});
    }
    const jint result =
        env->RegisterNatives(cls.get(), table.data(), static_cast<jint>(table.size()));
    if (TakeException(env, "JNI: RegisterNatives on " + cls.name())) return false;
    if (result != JNI_OK) {
        Log::Error("JNI: RegisterNatives on " + cls.name() + " failed");
        return false;
    }
    return true;
}

JNIEnv* Env() {
    return Jvm::Get().Env();
}

bool TakeException(JNIEnv* env, std::string_view context) {
    if (env == nullptr || !env->ExceptionCheck()) return false;
    std::string what = detail::TakePending(env);
    Log::Error(std::string(context) + " threw " + what);
    return true;
}

namespace detail {

std::string TakePending(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    if (thrown == nullptr) return "an unknown exception";
    jclass cls = env->GetObjectClass(thrown);
    std::string text = ClassName(env, cls);
    env->DeleteLocalRef(cls);
    if (g_throwableGetMessage != nullptr) {
        auto message = static_cast<jstring>(env->CallObjectMethod(thrown, g_throwableGetMessage));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (message != nullptr) {
            text += ": " + ToUtf8(env, message);
        }
        if (message != nullptr) env->DeleteLocalRef(message);
    }
    env->DeleteLocalRef(thrown);
    return text;
}

std::string ClassName(JNIEnv* env, jclass cls) {
    if (cls == nullptr || g_classGetName == nullptr) return "?";
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, g_classGetName));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return "?";
    }
    std::string text = ToUtf8(env, name);
    if (name != nullptr) env->DeleteLocalRef(name);
    return text;
}

bool IsInstanceOf(JNIEnv* env, jobject object, const char* jniClassName) {
    jclass cls = env->FindClass(jniClassName);
    if (cls == nullptr) {
        env->ExceptionClear();
        return false;
    }
    const bool is = env->IsInstanceOf(object, cls) != JNI_FALSE;
    env->DeleteLocalRef(cls);
    return is;
}

}  // namespace detail
}  // namespace engine::jni
