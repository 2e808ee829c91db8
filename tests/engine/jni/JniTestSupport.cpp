/*
 * Adds the probe jar to the class path and then requires a running JVM, in that order, before the
 * first test; the helpers and the fixture set-up build on that JVM.
 */
#include "tests/engine/jni/JniTestSupport.h"

#include "engine/core/MainThread.h"

namespace jnitest {
namespace {

class ClassPathEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(engine::jni::Jvm::SetClassPath(engine::jni::Jvm::ClassPath() + ":" +
                                                   STG_TEST_PROBE_JAR));
        ASSERT_TRUE(engine::jni::Jvm::Get().Running());
    }
};

// Registered during static initialization, ahead of the test run. GoogleTest takes ownership of
// the environment.
[[maybe_unused]] const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ClassPathEnvironment);

}  // namespace

const engine::jni::JClass& Plugin() {
    // Never deleted, so no destructor runs for it at program exit.
    static const auto* cls =
        new engine::jni::JClass(engine::jni::JClass::Find(engine::jni::names::kNeboManager));
    return *cls;
}

std::optional<std::string> SendNative(std::string_view text) {
    return engine::jni::CallStatic<std::string>(Plugin(), engine::jni::names::kSendNative,
                                                engine::jni::names::kSendNativeSignature, text);
}

void ExpectNoPendingException() {
    JNIEnv* env = engine::jni::Env();
    ASSERT_NE(env, nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
}

void JniTest::SetUp() {
    ASSERT_TRUE(Plugin());
    ASSERT_TRUE(engine::jni::NeboPluginStandIn::Reset());
    engine::detail::TakeQueuedMessages();
}

}  // namespace jnitest
