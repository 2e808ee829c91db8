#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
    // The text with a NUL is built with its length, 6 + 1 + 5 = 12, because a std::string made
    // from a bare literal would end at the NUL and leave just "before".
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
        // The answer was scripted separately, so the equality above says nothing about the text
        // that was sent; the recorded copy covers that direction.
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
    // The number of replacement characters matters as much as their place. C0 AF gives two, one
    // for each byte, while E4 B8, the start of a three-byte character, gives one for both bytes. A
    // complete sequence with a forbidden value, such as ED A0 80 or F4 90 80 80, also gives one.
    // Literals such as "a\xFF" "b" are split because a hex escape takes every hex digit that
    // follows, so an unsplit "\xFFb" would be read as one escape.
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
        // The answer is ignored: nothing was scripted, and only what Java received is of interest
        // here.
        jnitest::SendNative(c.utf8);
        EXPECT_EQ(NeboPluginStandIn::Received(), std::vector<std::string>{c.expected});
    }
    // A lone surrogate from Java reads as U+FFFD too.
    const jchar lone[] = {'x', 0xD800, 'y', 0xDC00};
    // D800 is followed by 'y', which is no low surrogate, and DC00 has no high surrogate before
    // it, so each becomes one U+FFFD and both letters survive. The length is passed because the
    // array has no terminator.
    EXPECT_EQ(engine::jni::detail::Utf16ToUtf8(lone, 4), "x" + fffd + "y" + fffd);
}

// Texts that Java makes, character by character: the JVM's modified UTF-8 serves those it writes
// as UTF-8 (ASCII, the rest of the basic plane), and the exact conversion the others.
TEST_F(JniCall, TextFromJavaReadsAsUtf8WhateverItsCharacters) {
    const JClass character = JClass::Find("java.lang.Character");
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::int32_t codePoint;
        std::string utf8;
    };
    // The values sit on both sides of the limits between encoded lengths: 0x7FF is the last
    // character of two bytes (DF BF) and 0x800 the first of three (E0 A0 80). NUL has its own case
    // because modified UTF-8 writes it as C0 80, where plain UTF-8 wants a single zero byte.
    // Surrogates would be encoded from ED A0 80 upwards, so ED 95 9C lies below them and must not
    // be replaced.
    const std::vector<Case> cases = {
        {0x41, "A"},
        {0x00, std::string(1, '\0')},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD55C, "\xED\x95\x9C"},  // a Hangul syllable: ED, but no surrogate
        {0xD800, fffd},            // a lone surrogate
        {0xDFFF, fffd},
        {0xFFFD, fffd},
        {0x1F600, "\xF0\x9F\x98\x80"},  // a surrogate pair in Java
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        // Character.toString takes a code point, so Java builds the string itself and no C++
        // conversion to Java text takes part. A wrong result therefore points at the reading
        // direction alone.
        EXPECT_EQ(
            CallStatic<std::string>(character, "toString", "(I)Ljava/lang/String;", c.codePoint),
            c.utf8);
    }
}

// String.hashCode of a text of these UTF-16 units.
std::int32_t JavaHash(std::u16string_view units) {
    // Java's int arithmetic wraps modulo 2^32. Unsigned arithmetic does the same in C++, where
    // signed overflow would be undefined. For "ab" the loop gives 97 and then 31 * 97 + 98 = 3105.
    std::uint32_t hash = 0;
    for (const char16_t unit : units) hash = 31 * hash + unit;
    // Reads the 32 bits as a signed value, as hashCode returns them; long texts often hash to
    // negative numbers.
    return static_cast<std::int32_t>(hash);
}

// Texts sent to Java at the edges of what the JVM's own conversion may take: Java holds exactly
// the characters meant (ill-formed bytes as U+FFFD), and a well-formed text comes back as it went.
TEST_F(JniCall, TextToJavaKeepsEveryCharacterAtTheEdgesOfTheFastConversion) {
    const JClass string = JClass::Find("java.lang.String");
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string units;  // what Java must hold
        bool wellFormed;
    };
    // E0 A0 80 and ED 9F BF are the characters just outside the forbidden ranges: E0 9F BF would
    // be an overlong form of U+07FF, and the next value after U+D7FF is the first surrogate. The
    // units are counted in UTF-16, so U+1F600 takes two of them although it is one character. The
    // NUL case passes its length, 3, for both encodings.
    const std::vector<Case> cases = {
        {"ascii", "abcdefghijklmnopq", u"abcdefghijklmnopq", true},
        {"U+FFFD written out", "\xEF\xBF\xBDx", u"\uFFFDx", true},
        {"U+0800 and U+D7FF", "\xE0\xA0\x80\xED\x9F\xBF", u"\u0800\uD7FF", true},
        {"CJK run then ascii", "启动启动启动启动x", u"启动启动启动启动x", true},
        {"two-byte run", "ÜÜÜÜÜÜ", u"ÜÜÜÜÜÜ", true},
        {"NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        {"outside the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"overlong E0 form", "\xE0\x9F\xBF", u"\uFFFD", false},
        {"encoded surrogate", "启\xED\xA0\x80动", u"启\uFFFD动", false},
        {"cut short in a CJK run", "启动启动\xE5\x90", u"启动启动\uFFFD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // String.valueOf(Object) returns the string it is given, so the handle refers to the Java
        // text made from the C++ argument. The signature says Object, which shows that a text is
        // also accepted where a plain object is declared.
        std::optional<JLocal> sent =
            CallStatic<JLocal>(string, "valueOf", "(Ljava/lang/Object;)Ljava/lang/String;", c.utf8);
        ASSERT_TRUE(sent && *sent);
        // Length and hash are computed by Java, so the text is checked without converting it back;
        // an error in one direction can't cancel out an error in the other. For U+1F600 Java must
        // report length 2 and hash 31 * 55357 + 56832 = 1772899.
        EXPECT_EQ(CallMethod<std::int32_t>(*sent, "length", "()I"),
                  static_cast<std::int32_t>(c.units.size()));
        EXPECT_EQ(CallMethod<std::int32_t>(*sent, "hashCode", "()I"), JavaHash(c.units));
        // Ill-formed bytes have been replaced by now and can't come back as they were sent, so
        // only well-formed texts make the round trip.
        if (!c.wellFormed) continue;
        ASSERT_TRUE(NeboPluginStandIn::Reset());
        ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer(c.utf8));
        EXPECT_EQ(jnitest::SendNative(c.utf8), c.utf8);
        EXPECT_EQ(NeboPluginStandIn::Received(), std::vector<std::string>{c.utf8});
    }
}

// What a call has looked up and checked is kept per class, name, signature and C++ kinds: the
// same name and signature with other C++ kinds is checked again (and refused each time), and
// objects of different classes get their own method ids.
TEST_F(JniCall, KeptMembersAreKeptPerClassSignatureAndKinds) {
    const JClass string = JClass::Find("java.lang.String");
    // The first round makes the lookups, and the later rounds repeat the same calls when something
    // may already be kept. Results and error counts must not differ between rounds.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(CallStatic<std::string>(string, "valueOf", "(I)Ljava/lang/String;", 7), "7");
        // Created anew in each round and after the successful call, so the count of 3 below covers
        // exactly the refused calls of this round. A refusal that was remembered but no longer
        // logged would lower it.
        engine::ScopedLogCapture capture;
        EXPECT_FALSE(CallStatic<std::int32_t>(string, "valueOf", "(I)Ljava/lang/String;", 7));
        // C++ would silently turn true into the integer 1. The call has to refuse it instead,
        // since a bool belongs to the signature letter Z and not to I.
        EXPECT_FALSE(CallStatic<std::string>(string, "valueOf", "(I)Ljava/lang/String;", true));
        EXPECT_FALSE(CallStatic<void>(string, "noSuchMethod", "()V"));
        EXPECT_EQ(capture->Count(engine::LogLevel::Error), 3u);
    }
    const JClass copy = string;  // shares what the original kept
    EXPECT_EQ(CallStatic<std::string>(copy, "valueOf", "(I)Ljava/lang/String;", 8), "8");

    // Two objects of different classes share the name "toString" and its signature. Calling them
    // in turn shows that a method id kept for one class isn't used on an object of the other.
    JObject builder = engine::jni::NewObject(JClass::Find("java.lang.StringBuilder"),
                                             "(Ljava/lang/String;)V", "sb");
    std::optional<JLocal> number = CallStatic<JLocal>(JClass::Find("java.lang.Integer"), "valueOf",
                                                      "(I)Ljava/lang/Integer;", 42);
    ASSERT_TRUE(builder && number && *number);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(CallMethod<std::string>(builder, "toString", "()Ljava/lang/String;"), "sb");
        EXPECT_EQ(CallMethod<std::string>(*number, "toString", "()Ljava/lang/String;"), "42");
    }
    jnitest::ExpectNoPendingException();
}

TEST_F(JniCall, EachKindOfArgumentAndResult) {
    const JClass integer = JClass::Find("java.lang.Integer");
    // Find takes a class name with slashes as well as with dots.
    const JClass boolean = JClass::Find("java/lang/Boolean");
    const JClass string = JClass::Find("java.lang.String");
    const JClass arrays = JClass::Find("java.util.Arrays");
    const JClass system = JClass::Find("java.lang.System");

    // Results are compared as optionals: an empty one equals no value, so a failed call fails the
    // expectation without a separate check.
    EXPECT_EQ(CallStatic<std::int32_t>(integer, "parseInt", "(Ljava/lang/String;)I", "-2147483648"),
              INT32_MIN);
    EXPECT_EQ(CallStatic<bool>(boolean, "parseBoolean", "(Ljava/lang/String;)Z", "TRUE"), true);
    EXPECT_EQ(CallStatic<std::string>(string, "valueOf", "(Z)Ljava/lang/String;", false), "false");
    EXPECT_EQ(CallStatic<std::string>(string, "valueOf", "(I)Ljava/lang/String;", 7), "7");

    // Bytes both ways, every value of a byte kept.
    std::vector<std::uint8_t> bytes = {0, 1, 127, 128, 200, 255};
    // Java bytes are signed, so 200 travels as -56 and 255 as -1, and both must come back
    // unsigned. The length 6 equals the size of the input; copyOf would cut the array at a smaller
    // length and pad it with zeros at a larger one.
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
    // The expected separator holds on Unix-like systems.
    EXPECT_EQ(GetStaticField<std::string>(JClass::Find("java.io.File"), "separator",
                                          "Ljava/lang/String;"),
              "/");

    // An object from a constructor, kept by a global reference, with instance calls on it.
    JObject builder = engine::jni::NewObject(JClass::Find("java.lang.StringBuilder"),
                                             "(Ljava/lang/String;)V", "x");
    ASSERT_TRUE(builder);
    // append returns the builder itself, so self and builder are two references to one Java
    // object. "x" plus 42 gives "x42", which is three units long, so setLength(3) leaves it whole.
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
    // Two levels are checked: the optional has a value because the call succeeded, and the handle
    // in it is empty because Java returned null. With std::string as the result type that
    // difference is lost, as null reads like an empty text.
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
             // The temporary array handle lives until the end of the full expression, so the raw
             // reference from get() stays valid while ToStrings looks at it.
             return engine::jni::ToStrings(engine::jni::NewByteArray(bytes).get()).has_value();
         },
         {"ToStrings of an object that is no [Ljava/lang/String;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ScopedLogCapture capture;
        EXPECT_FALSE(c.call());
        jnitest::ExpectNoPendingException();
        // Exactly one error: a failure must neither pass silently nor be logged by two layers.
        ASSERT_EQ(capture->Count(engine::LogLevel::Error), 1u);
        for (const std::string& part : c.logged) EXPECT_TRUE(capture->Contains(part)) << part;

        // Scripted after the failing call, because a call that did reach the plug-in would use up
        // this answer itself.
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
        // The Java class declares this native method, so the lookup succeeds and the error comes
        // from running it.
        EXPECT_FALSE(CallStatic<void>(probe, "unbound", "()V"));
        EXPECT_TRUE(capture->Contains("java.lang.UnsatisfiedLinkError"));
    }
    // The plus sign turns the lambda into a plain function pointer, which the cast to void* needs;
    // that works because it captures nothing. The second parameter is the class, as JNI passes it
    // to static native methods. With "ab" and 2 the loop builds "[ab][ab]".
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
    // The function's type doesn't match "()V", but it is not called: registration fails because
    // the class has no such method.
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
    // The probe jar was added by the test environment before the JVM started, the only time when
    // the path can still change.
    EXPECT_NE(before.find(STG_TEST_PROBE_JAR), std::string::npos);
    engine::ScopedLogCapture capture;
    EXPECT_FALSE(engine::jni::Jvm::SetClassPath("/elsewhere.jar"));
    EXPECT_EQ(engine::jni::Jvm::ClassPath(), before);
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
}

}  // namespace
