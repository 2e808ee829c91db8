// The adapter's set-up: platform, transport, listener object and init callbacks; the message
// manager's transport choice and its receive entry.

#include <memory>
#include <string>
#include <vector>

#include "sdk/bridge/AndroidMessage.h"
#include "sdk/bridge/MessageManager.h"
#include "sdk/bridge/ZenkoSDKAdapterMainland.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "tests/sdk/bridge/AdapterTestSupport.h"

namespace {

using bridge_test::AdapterTest;
using bridge_test::CountOf;
using bridge_test::InOrder;
using bridge_test::TestAdapter;
using NeboZenkoSDK::ZenkoSDK::Message::MessageManager;
using NeboZenkoSDK::ZenkoSDK::Message::Platform::DefaultMessage;
using NeboZenkoSDK_Common::AndroidMessage;
using NeboZenkoSDK_Common::EArea;
using NeboZenkoSDK_Common::EPlatform;
using NeboZenkoSDK_Common::IZenkoInitCallback;
using NeboZenkoSDK_Common::ZenkoSDKCallbackPool;
using NeboZenkoSDK_Common::ZenkoSDKListener;

// Different engine numbers may share one platform: 0, 1, 8 and 31 all give iOS. Numbers without a
// platform of their own, among them -1 and 13, give Common instead of failing.
TEST(AdapterPlatform, CommonStandsForThePlatformOfTheEngine) {
    const struct {
        std::int32_t runtime;
        EPlatform expected;
    } cases[] = {
        {0, EPlatform::iOS},     {1, EPlatform::iOS},         {2, EPlatform::Windows},
        {3, EPlatform::Common},  {6, EPlatform::Common},      {7, EPlatform::Windows},
        {8, EPlatform::iOS},     {9, EPlatform::Common},      {11, EPlatform::Android},
        {12, EPlatform::Common}, {30, EPlatform::Common},     {31, EPlatform::iOS},
        {49, EPlatform::Common}, {50, EPlatform::WxMiniGame}, {51, EPlatform::OpenHarmony},
        {-1, EPlatform::Common}, {13, EPlatform::Common},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestAdapter::PlatformOfRuntime(c.runtime), c.expected) << c.runtime;
    }
}

// The fixture has set the engine to Android, so passing Common must end as Android. The null
// callback is reported as an error, but the set-up still completes.
TEST_F(AdapterTest, SetUpOnAndroidLoadsTheAndroidTransportAndMakesThePersistentListener) {
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Common, nullptr);

    // The sequence matters: the platform is settled before the transport is chosen by it, and the
    // callbacks come last.
    EXPECT_TRUE(InOrder(Lines(),
                        {
                            "DEBUG _InitAdapter[ZenkoBaseCallback]：Common",
                            "DEBUG _InitAdapter：Common",
                            "DEBUG 当前平台:Android",
                            "DEBUG 通用适配器已跟随目标平台变更为：Android",
                            "DEBUG 初始化消息队列, platform = Android",
                            "DEBUG InvokeMessage : NeboZenkoSDK_Common.AndroidMessage, "
                            "NeboAndroidMessage",
                            "DEBUG load procedure when init",
                            "ERROR C# 注册回调失败, callback is null.",
                        }))
        << testing::PrintToString(Lines());
    EXPECT_EQ(Adapter().area, EArea::Mainland);
    EXPECT_EQ(Adapter().platform, EPlatform::Android);
    EXPECT_NE(dynamic_cast<AndroidMessage*>(MessageManager::Transport()), nullptr);
    // The name is part of the contract with the native side, which addresses its answers to this
    // object by name. It must outlive scene loads, or later answers would find no receiver.
    engine::SceneObject* listener = engine::SceneObject::Find("ZenkoSDK");
    ASSERT_NE(listener, nullptr);
    EXPECT_NE(listener->GetComponent<ZenkoSDKListener>(), nullptr);
    EXPECT_TRUE(listener->isKeptAcrossLoads());
}

TEST_F(AdapterTest, AnExplicitPlatformIsKeptWithoutAskingTheEngine) {
    // The engine still reports Android here, so ending on Windows proves that the argument wins.
    Adapter().InitAdapter(EArea::Overseas, EPlatform::Windows, nullptr);
    EXPECT_TRUE(HasLine("DEBUG 通用适配器已被设置为：Windows"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "当前平台:"));
    EXPECT_EQ(Adapter().platform, EPlatform::Windows);
}

TEST_F(AdapterTest, APlatformWithoutATransportFallsBackToOneThatSendsNothing) {
    // The class for this platform is looked up by name and not found. Set-up then installs
    // DefaultMessage, so later calls still have a transport to go through.
    Adapter().InitAdapter(EArea::Mainland, EPlatform::iOS, nullptr);
    EXPECT_TRUE(
        InOrder(Lines(), {"DEBUG InvokeMessage : NeboZenkoSDK_Common.IOSMessage, NeboIOSMessage",
                          "WARN Class Not Found : NeboZenkoSDK_Common.IOSMessage, "
                          "NeboIOSMessage"}));
    ASSERT_NE(dynamic_cast<DefaultMessage*>(MessageManager::Transport()), nullptr);

    capture->Clear();
    const BaseObj empty;
    // Sending without a real transport is no exception: the call answers none and leaves a
    // warning.
    const NeboZenkoSDK_Common::CallApiResult result = Adapter().CallApi(X_01_00_03_00004, &empty);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
    // The Base64 text of the envelope with callback id n is 40 to 48 characters long here; the
    // line shows only its length.
    const std::vector<std::string> lines = Lines();
    // Matched by its beginning, because the number at the end depends on the callback id, which
    // grows over the life of the process.
    const auto warn = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("WARN C# 消息发送失败, 与平台建立通信异常 ：", 0) == 0;
    });
    ASSERT_NE(warn, lines.end()) << testing::PrintToString(lines);
    // The full-width colon takes more than one byte in UTF-8, so its whole size is skipped, not a
    // single char.
    const std::string length = warn->substr(warn->find("：") + std::string("：").size());
    EXPECT_GE(std::stoi(length), 40);
    // Nothing but digits may follow, which shows that the envelope text itself stays out of the
    // log.
    EXPECT_EQ(length.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(AdapterTest, CommonKeepsTheTransportThereIs) {
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, nullptr);
    // Common names no transport of its own, so at this level it must not replace the one already
    // chosen.
    MessageManager::Instance()->InitPlatform(EPlatform::Common);
    EXPECT_NE(dynamic_cast<AndroidMessage*>(MessageManager::Transport()), nullptr);
}

TEST_F(AdapterTest, ARepeatedSetUpRunsAgainInFullAndNotesTheFirstOnly) {
    // Whatever earlier tests did in this process, a set-up followed by DisInit leaves a known
    // state for the counts below.
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, nullptr);
    Adapter().DisInit();  // what application quit does: the process's first set-up again
    EXPECT_TRUE(HasLine("DEBUG disinit once for every adapters"));

    capture->Clear();
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, nullptr);
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, nullptr);
    const std::vector<std::string> lines = Lines();
    // Two set-ups follow the clearing: the note for the first appears once, while the lines of the
    // set-up itself appear twice.
    EXPECT_EQ(CountOf(lines, "DEBUG init once for every adapters"), 1u);
    EXPECT_EQ(CountOf(lines, "DEBUG _InitAdapter：Android"), 2u);
    EXPECT_EQ(CountOf(lines, "ERROR C# 注册回调失败, callback is null."), 2u);
    // One listener object, found again the second time.
    EXPECT_EQ(engine::FindComponents<ZenkoSDKListener>().size(), 1u);
}

// The two bad inputs stop at different stages. Empty text is turned away at the receive entry;
// other text is accepted there, logged by its length, and dropped when decoding fails.
TEST_F(AdapterTest, AnEmptyAnswerIsRefusedAndAnUndecodableOneDropped) {
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, nullptr);
    capture->Clear();
    // Delivery goes through the listener object, so InitAdapter has to come first.
    Deliver("");
    EXPECT_TRUE(HasLine("WARN [OnRecevice] 收到平台消息解析异常, data == null. "));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "load base obj"));

    capture->Clear();
    Deliver("%%% not an envelope %%%");
    EXPECT_TRUE(HasLine("INFO [OnRecevice] data = 23"));
    EXPECT_TRUE(HasLine(
        "ERROR dropped an answer of 23 characters that does not decode: the answer is not Base64 "
        "text"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "load negative in pb"));
}

// An init-callback object that only counts its login calls.
class CountingInitCallback : public IZenkoInitCallback {
public:
// Makes one override for an entry of the operation list. Operations that share a name differ in
// their argument type, so they become separate overloads feeding the same counter.
#define COUNT_(op, type, arg)           \
    void op(const type* arg) override { \
        (void)arg;                      \
        ++calls;                        \
    }
    ZENKO_INIT_CALLBACK_OPERATIONS_(COUNT_)
#undef COUNT_
    int calls = 0;
};

TEST_F(AdapterTest, InitCallbackInterfacesRegisterForMainlandOnlyAndNeverWithoutAReceiver) {
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    const auto callback = std::make_shared<CountingInitCallback>();
    // The pool is shared by the whole process and may hold registrations of earlier tests, so the
    // checks compare with this value rather than with a fixed one.
    const std::int64_t before = pool.GetCallbackIdByPBEventId(X_01_01_01_00003);

    // For an area other than Mainland the loading is logged, but the id for this event must stay
    // as it was.
    Adapter().InitAdapter(EArea::Global, EPlatform::Android, callback);
    EXPECT_TRUE(HasLine("DEBUG load init callbacks in Global"));
    EXPECT_EQ(pool.GetCallbackIdByPBEventId(X_01_01_01_00003), before);

    // Mainland without an object: nothing to deliver to, so nothing is registered.
    capture->Clear();
    // The empty pointer is typed to reach the overload for IZenkoInitCallback; the plain nullptr
    // used in other tests goes to the one for ZenkoBaseCallback.
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android,
                          std::shared_ptr<IZenkoInitCallback>());
    EXPECT_TRUE(HasLine("ERROR C# 注册回调失败, callback is null."));
    EXPECT_EQ(pool.GetCallbackIdByPBEventId(X_01_01_01_00003), before);

    capture->Clear();
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, callback);
    EXPECT_TRUE(HasLine("DEBUG finished init adapter"));
    const std::int64_t login = pool.GetCallbackIdByPBEventId(X_01_00_01_00001);
    // Ids are handed out one after another in the order of registration, and this event comes ten
    // places after login: a login id of 1 would give 11 here.
    EXPECT_EQ(pool.GetCallbackIdByPBEventId(X_01_01_01_00003), login + 10);

    // The answer carries the id just registered for login, and Deliver runs a frame, so the
    // callbacks have finished before the count is read.
    Deliver(bridge_test::AnswerText(X_01_00_01_00001, login, nullptr));
    EXPECT_EQ(callback->calls, 2) << "the Result, then the missing login data as none";
}

}  // namespace
