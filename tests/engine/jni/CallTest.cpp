#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/jni/Values.h"
#include "tests/engine/jni/JniTestSupport.h"

namespace {

using engine::jni::CallMethod;
using engine::jni::CallStatic;
using engine::jni::GetStaticField;
using engine::jni::JClass;
using engine::jni::JLocal;
using engine::jni::JObject;
using engine::jni::NeboPluginStandIn;
using jnitest::JniTest;

class JniCall : public JniTest {};

TEST_F(JniCall, TextSurvivesTheRoundTripThroughAStaticCall) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"ascii", "QmFzZTY0IGVudmVsb3Bl"},
        {"basic plane", "启动 Ünïcödé"},
        {"outside the basic plane", "emoji \xF0\x9F\x98\x80 and \xF0\x90\x8D\x88"},
        {"NUL inside", std::string("before\0after", 12)},
        {"long", std::string(100000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(NeboPluginStandIn::Reset());
        ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer(c.text));
        EXPECT_EQ(jnitest::SendNative(c.text), c.text);
        EXPECT_EQ(NeboPluginStandIn::Received(), std::vector<std::string>{c.text});
    }
}

TEST_F(JniCall, IllFormedTextBecomesReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string utf8;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"stray byte",
         "a\xFF"
         "b",
         "a" + fffd + "b"},
        {"overlong slash", "\xC0\xAF", fffd + fffd},
        {"cut short at the end", "ok\xE4\xB8", "ok" + fffd},
        {"cut short by ascii",
         "\xE4"
         "A",
         fffd + "A"},
        {"encoded surrogate", "\xED\xA0\x80", fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(NeboPluginStandIn::Reset());
        jnitest::SendNative(c.utf8);
        EXPECT_EQ(NeboPluginStandIn::Received(), std::vector<std::string>{c.expected});
    }
    // A lone surrogate from Java reads as U+FFFD too.
    const jchar lone[] = {'x', 0xD800, 'y', 0xDC00};
    EXPECT_EQ(engine::jni::detail::Utf16ToUtf8(lone, 4), "x" + fffd + "y" + fffd);
}

TEST_F(JniCall, EachKindOfArgumentAndResult) {
    const JClass integer = JClass::Find("java.lang.Integer");
    const JClass boolean = JClass::Find("java/lang/Boolean");
    const JClass string = JClass::Find("java.lang.String");
    const JClass arrays = JClass::Find("java.util.Arrays");
    const JClass system = JClass::Find("java.lang.System");

    EXPECT_EQ(CallStatic<std::int32_t>(integer, "parseInt", "(Ljava/lang/String;)I", "-2147483648"),
              INT32_MIN);
    EXPECT_EQ(CallStatic<bool>(boolean, "parseBoolean", "(Ljava/lang/String;)Z", "TRUE"), true);
    EXPECT_EQ(CallStatic<std::string>(string, "valueOf", "(Z)Ljava/lang/String;", false), "false");
    EXPECT_EQ(CallStatic<std::string>(string, "valueOf", "(I)Ljava/lang/String;", 7), "7");

    // Bytes both ways, every value of a byte kept.
    std::vector<std::uint8_t> bytes = {0, 1, 127, 128, 200, 255};
    EXPECT_EQ(
        CallStatic<std::vector<std::uint8_t>>(arrays, "copyOf", "([BI)[B", bytes, std::int32_t{6}),
        bytes);
    JLocal made = engine::jni::NewByteArray(bytes);
    EXPECT_EQ(engine::jni::ToBytes(made.get()), bytes);

    // Static fields of each kind.
    EXPECT_EQ(GetStaticField<std::int32_t>(integer, "MAX_VALUE", "I"), INT32_MAX);
    std::optional<JLocal> yes =
        engine::jni::GetStaticObjectField(boolean, "TRUE", "Ljava/lang/Boolean;");
    ASSERT_TRUE(yes && *yes);
    EXPECT_EQ(CallMethod<bool>(*yes, "booleanValue", "()Z"), true);
    EXPECT_EQ(GetStaticField<std::string>(JClass::Find("java.io.File"), "separator",
                                          "Ljava/lang/String;"),
              "/");

    // An object from a constructor, kept by a global reference, with instance calls on it.
    JObject builder = engine::jni::NewObject(JClass::Find("java.lang.StringBuilder"),
                                             "(Ljava/lang/String;)V", "x");
    ASSERT_TRUE(builder);
    std::optional<JLocal> self =
        CallMethod<JLocal>(builder, "append", "(I)Ljava/lang/StringBuilder;", 42);
    ASSERT_TRUE(self && *self);
    EXPECT_TRUE(CallMethod<void>(*self, "setLength", "(I)V", 3));
    EXPECT_EQ(CallMethod<std::string>(builder, "toString", "()Ljava/lang/String;"), "x42");
    EXPECT_EQ(CallMethod<std::int32_t>(builder, "length", "()I"), 3);

    // A null result is a success: an empty handle, or an empty text.
    std::optional<JLocal> none = CallStatic<JLocal>(
        system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;", "stg.no.such.property");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_EQ(
        CallStatic<std::string>(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;",
                                "stg.no.such.property"),
        "");

    // String arrays both ways.
    const std::vector<std::string> names = {"a", "", "中"};
    JLocal array = engine::jni::NewStringArray(names);
    EXPECT_EQ(engine::jni::ToStrings(array.get()), names);
    jnitest::ExpectNoPendingException();
}

// Every way a call can fail: logged as an error naming what failed, reported as no value or
// false, nothing left pending, and the next call works.
TEST_F(JniCall, FailuresAreLoggedAndReportedAndLeaveNothingPending) {
    const JClass& plugin = jnitest::Plugin();
    const std::string_view sendSig = engine::jni::names::kSendNativeSignature;
    struct Case {
        const char* name;
        std::function<bool()> call;  // true when the call reported success
        std::vector<std::string> logged;
    };
    const std::vector<Case> cases = {
        {"Java exception",
         [&] {
             NeboPluginStandIn::ScriptThrow("scripted failure");
             return jnitest::SendNative("payload").has_value();
         },
         {"com.zenko.sdk.nebo.plugin.NeboManager.sendNative",
          "java.lang.IllegalStateException: scripted failure"}},
        {"no such method",
         [&] { return CallStatic<void>(plugin, "noSuchMethod", "()V"); },
         {"noSuchMethod", "java.lang.NoSuchMethodError"}},
        {"no such field",
         [&] { return GetStaticField<std::int32_t>(plugin, "noSuchField", "I").has_value(); },
         {"noSuchField", "java.lang.NoSuchFieldError"}},
        {"no such class",
         [&] { return static_cast<bool>(JClass::Find("com.stg.NoSuchClass")); },
         {"com.stg.NoSuchClass", "java.lang.NoClassDefFoundError"}},
        {"call on a missing class",
         [&] { return CallStatic<void>(JClass(), "anything", "()V"); },
         {"anything used on a missing class"}},
        {"call on a null object",
         [&] { return CallMethod<std::int32_t>(JLocal(), "hashCode", "()I").has_value(); },
         {"hashCode called on a null object"}},
        {"argument of the wrong kind",
         [&] { return CallStatic<std::string>(plugin, "sendNative", sendSig, 5).has_value(); },
         {"does not fit"}},
        {"too many arguments",
         [&] {
             return CallStatic<std::string>(plugin, "sendNative", sendSig, "a", "b").has_value();
         },
         {"does not fit"}},
        {"result of the wrong kind",
         [&] { return CallStatic<std::int32_t>(plugin, "sendNative", sendSig, "a").has_value(); },
         {"does not fit"}},
        {"malformed signature",
         [&] {
             return CallStatic<std::string>(plugin, "sendNative", "(Ljava/lang/String", "a")
                 .has_value();
         },
         {"does not fit"}},
        {"constructor that is not void",
         [&] { return static_cast<bool>(engine::jni::NewObject(plugin, "()I")); },
         {"does not fit"}},
        {"bytes read from a string",
         [&] { return engine::jni::ToBytes(engine::jni::NewString("x").get()).has_value(); },
         {"ToBytes of an object that is no [B"}},
        {"texts read from a byte array",
         [&] {
             const std::vector<std::uint8_t> bytes = {1};
             return engine::jni::ToStrings(engine::jni::NewByteArray(bytes).get()).has_value();
         },
         {"ToStrings of an object that is no [Ljava/lang/String;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ScopedLogCapture capture;
        EXPECT_FALSE(c.call());
        jnitest::ExpectNoPendingException();
        ASSERT_EQ(capture->Count(engine::LogLevel::Error), 1u);
        for (const std::string& part : c.logged) EXPECT_TRUE(capture->Contains(part)) << part;

        ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer("still working"));
        EXPECT_EQ(jnitest::SendNative("next"), "still working");
    }
    // Mismatched signatures never reached Java: only the calls that did are recorded.
    EXPECT_EQ(NeboPluginStandIn::Received()->size(), cases.size() + 1);
}

TEST_F(JniCall, RegisteredNativeMethodsAreCalledFromJava) {
    const JClass probe = JClass::Find("com.stg.probe.NativeProbe");
    ASSERT_TRUE(probe);
    {
        // Not bound yet: Java reports it, and so does the call.
        engine::ScopedLogCapture capture;
        EXPECT_FALSE(CallStatic<void>(probe, "unbound", "()V"));
        EXPECT_TRUE(capture->Contains("java.lang.UnsatisfiedLinkError"));
    }
    auto decorate = +[](JNIEnv* env, jclass, jstring text, jint times) -> jstring {
        std::string out;
        for (jint i = 0; i < times; ++i) out += "[" + engine::jni::detail::ToUtf8(env, text) + "]";
        return engine::jni::detail::NewJavaString(env, out);
    };
    const engine::jni::NativeMethod methods[] = {
        {"decorate", "(Ljava/lang/String;I)Ljava/lang/String;", reinterpret_cast<void*>(decorate)},
    };
    ASSERT_TRUE(engine::jni::Jvm::Get().RegisterNatives(probe, methods));
    EXPECT_EQ(CallStatic<std::string>(probe, "decorate", "(Ljava/lang/String;I)Ljava/lang/String;",
                                      "ab", 2),
              "[ab][ab]");

    engine::ScopedLogCapture capture;
    const engine::jni::NativeMethod missing[] = {
        {"noSuchNative", "()V", reinterpret_cast<void*>(decorate)},
    };
    EXPECT_FALSE(engine::jni::Jvm::Get().RegisterNatives(probe, missing));
    EXPECT_TRUE(capture->Contains("java.lang.NoSuchMethodError"));
    EXPECT_FALSE(engine::jni::Jvm::Get().RegisterNatives(JClass(), methods));
    jnitest::ExpectNoPendingException();
}

TEST_F(JniCall, TheClassPathIsFixedOnceTheVmRuns) {
    const std::string before = engine::jni::Jvm::ClassPath();
    EXPECT_NE(before.find(STG_TEST_PROBE_JAR), std::string::npos);
    engine::ScopedLogCapture capture;
    EXPECT_FALSE(engine::jni::Jvm::SetClassPath("/elsewhere.jar"));
    EXPECT_EQ(engine::jni::Jvm::ClassPath(), before);
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
}

}  // namespace
