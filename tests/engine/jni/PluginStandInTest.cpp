#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThread.h"
#include "tests/engine/jni/JniTestSupport.h"

namespace {

using engine::jni::NeboPluginStandIn;
using jnitest::JniTest;

class PluginStandIn : public JniTest {};

TEST_F(PluginStandIn, RecordsEveryTextAndAnswersFromItsScriptInOrder) {
    ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer(""));
    ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer("CAEQAhoA"));
    ASSERT_TRUE(NeboPluginStandIn::ScriptGarbage());
    // The throw is the fourth entry and so belongs to the fourth call; sending in another order
    // would shift every expectation below.
    ASSERT_TRUE(NeboPluginStandIn::ScriptThrow("plug-in broke"));

    EXPECT_EQ(jnitest::SendNative("first"), "");
    EXPECT_EQ(jnitest::SendNative("second"), "CAEQAhoA");
    std::optional<std::string> garbage = jnitest::SendNative("third");
    ASSERT_TRUE(garbage);
    EXPECT_FALSE(garbage->empty());
    // One character outside the Base64 alphabet is enough for a decoder to reject the text.
    EXPECT_NE(garbage->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos)
        << "garbage must not read as Base64";
    {
        engine::ScopedLogCapture capture;
        EXPECT_EQ(jnitest::SendNative("fourth"), std::nullopt);
        EXPECT_TRUE(capture->Contains("java.lang.IllegalStateException: plug-in broke"));
    }
    // The script has run out: empty answers from now on.
    EXPECT_EQ(jnitest::SendNative("fifth"), "");

    // The fourth text is in the list although its call threw, so recording doesn't depend on a
    // successful answer.
    EXPECT_EQ(NeboPluginStandIn::Received(),
              (std::vector<std::string>{"first", "second", "third", "fourth", "fifth"}));
    EXPECT_TRUE(NeboPluginStandIn::Reset());
    EXPECT_EQ(NeboPluginStandIn::Received(), std::vector<std::string>{});
}

TEST_F(PluginStandIn, AsynchronousAnswersArriveAsEngineMessagesOnlyWhenFlushed) {
    const std::vector<std::string> later = {"YXN5bmMtMQ==", "YXN5bmMtMg=="};
    ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer("sync", later));

    EXPECT_EQ(jnitest::SendNative("request"), "sync");
    // Nothing is sent from inside the call.
    EXPECT_TRUE(engine::detail::TakeQueuedMessages().empty());

    // Returns how many answers were sent, here the two in later.
    EXPECT_EQ(NeboPluginStandIn::FlushAsyncAnswers(), 2);
    std::vector<engine::QueuedMessage> messages = engine::detail::TakeQueuedMessages();
    ASSERT_EQ(messages.size(), 2u);
    // The messages must arrive in the order in which they were scripted.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].objectName, "ZenkoSDK");
        EXPECT_EQ(messages[i].methodName, "ZenkoToNebo");
        EXPECT_EQ(messages[i].text, later[i]);
    }
    // The first flush used up the waiting answers, so a repeat sends nothing twice.
    EXPECT_EQ(NeboPluginStandIn::FlushAsyncAnswers(), 0);
    EXPECT_TRUE(engine::detail::TakeQueuedMessages().empty());
}

TEST_F(PluginStandIn, TheEngineDropsAMessageFromJavaWithoutAnAddress) {
    const engine::jni::JClass player = engine::jni::JClass::Find(engine::jni::names::kPlayer);
    const char* sig = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    engine::ScopedLogCapture capture;
    // The call itself succeeds, since Java throws nothing: the message is dropped on the engine's
    // side and shows up only as a logged error, one for the missing object name and one for the
    // missing method name.
    EXPECT_TRUE(
        engine::jni::CallStatic<void>(player, "sendMessage", sig, nullptr, "ZenkoToNebo", "text"));
    EXPECT_TRUE(
        engine::jni::CallStatic<void>(player, "sendMessage", sig, "ZenkoSDK", nullptr, "text"));
    EXPECT_TRUE(engine::detail::TakeQueuedMessages().empty());
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 2u);

    // A null text (here from a null char pointer) is an empty one.
    const char* noText = nullptr;
    EXPECT_TRUE(engine::jni::CallStatic<void>(player, "sendMessage", sig, "ZenkoSDK", "ZenkoToNebo",
                                              noText));
    // Just one message: the two without an address left nothing behind in the queue.
    std::vector<engine::QueuedMessage> messages = engine::detail::TakeQueuedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "");
}

TEST_F(PluginStandIn, CountsTheObjectsConstructed) {
    // Other tests may have constructed objects before, so this zero depends on the reset in the
    // fixture.
    EXPECT_EQ(NeboPluginStandIn::ConstructedCount(), 0);
    const engine::jni::JObject first = engine::jni::NewObject(jnitest::Plugin());
    ASSERT_TRUE(first);
    EXPECT_EQ(NeboPluginStandIn::ConstructedCount(), 1);
    const engine::jni::JObject copy = first;  // a second reference, not a second object
    EXPECT_EQ(NeboPluginStandIn::ConstructedCount(), 1);
    EXPECT_TRUE(copy);
}

}  // namespace
