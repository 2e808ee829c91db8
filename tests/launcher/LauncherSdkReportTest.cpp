// The launcher's hot-update reports as the native SDK receives them: the plug-in stand-in of
// java/ records every text the Android transport sends, and each is decoded back into its event
// and its ReqReportOldData.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/jni/JavaSide.h"
#include "engine/jni/Jvm.h"
#include "launcher/StgAnalyticsComponent.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"
#include "sdk/schema/Base64.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageBase.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"
#include "tests/launcher/LauncherTestSupport.h"
#include "tools/stg-update-server/ServerFault.h"

namespace {

using engine::jni::NeboPluginStandIn;
using Extra = std::map<std::string, std::string>;

// The defaulted comparison covers the event and the whole map, so a missing, surplus or changed
// entry makes two reports differ. The map is sorted by key, so the unspecified order of a protobuf
// map has no effect on the comparison.
struct Report {
    std::int32_t event = 0;
    Extra extra;
    bool operator==(const Report&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when an EXPECT_EQ on reports
// fails, so the message shows the event and its entries instead of raw bytes.
void PrintTo(const Report& report, std::ostream* out) {
    *out << report.event << " " << testing::PrintToString(report.extra);
}

// What the plug-in was sent, decoded.
std::vector<Report> Reports() {
    std::vector<Report> reports;
    // An absent list is treated as no texts and gives an empty result. value_or returns by value,
    // so the loop keeps that list alive until it ends.
    for (const std::string& text :
         NeboPluginStandIn::Received().value_or(std::vector<std::string>())) {
        const std::optional<std::string> bytes = sdk::schema::Base64Decode(text);
        std::optional<BaseObj> envelope = sdk::schema::Parse<BaseObj>(bytes.value_or(""));
        EXPECT_TRUE(envelope) << text;
        // The failure is already recorded by the EXPECT above. Skipping avoids reading an empty
        // optional and lets the remaining texts still be decoded.
        if (!envelope) continue;
        EXPECT_EQ(envelope->basedata().result(), 0);
        EXPECT_EQ(envelope->basedata().message(), "message");
        ReqReportOldData request;
        // UnpackTo returns false when the packed message is of another type. The report is then
        // still added, with its event but without entries, so the count of reports stays true to
        // what was sent.
        EXPECT_TRUE(envelope->basedata().resultdata().UnpackTo(&request)) << text;
        reports.push_back(
            {envelope->eventid(), Extra(request.extra().begin(), request.extra().end())});
    }
    return reports;
}

class LauncherSdkReportTest : public launcher_test::LauncherTest {
protected:
    // The platform is set before a test makes its first Player, and StartLauncher carries it over
    // to every later run.
    void SetUp() override {
        LauncherTest::SetUp();
        ASSERT_TRUE(engine::jni::Jvm::Get().Running());
        ASSERT_TRUE(NeboPluginStandIn::Reset());
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    }
};

TEST_F(LauncherSdkReportTest, EachHotUpdateEventReachesThePlugInWithItsPayload) {
    player = std::make_unique<engine::Player>();
    auto* analytics =
        engine::SceneObject::Create("Analytics")->AddComponent<StgAnalyticsComponent>();
    player->StepFrames(1);  // its start sets the adapter up

    // `call` is only the label shown when a case fails. An empty `sent` means that the call must
    // reach the plug-in with nothing at all.
    struct Case {
        const char* call;
        std::function<void()> log;
        std::vector<Report> sent;
    };
    // The name and the kind of argument together decide whether a report goes out. For example,
    // "fail_hotfix" with "Failed" must arrive as event 1006 with message = Failed, while
    // "fail_hotfix" alone must send nothing; start and finish are the reverse and go out only
    // without an argument.
    const Case cases[] = {
        {"start_hotfix", [&] { analytics->LogCustomEvent("start_hotfix"); }, {{1004, {}}}},
        {"finish_hotfix", [&] { analytics->LogCustomEvent("finish_hotfix"); }, {{1005, {}}}},
        {"fail_hotfix, Failed",
         [&] { analytics->LogCustomEvent("fail_hotfix", "Failed"); },
         {{1006, {{"message", "Failed"}}}}},
        {"fail_hotfix, GetVersionFailed",
         [&] { analytics->LogCustomEvent("fail_hotfix", "GetVersionFailed"); },
         {{1006, {{"message", "GetVersionFailed"}}}}},
        {"fail_hotfix without a parameter", [&] { analytics->LogCustomEvent("fail_hotfix"); }, {}},
        {"finish_hotfix with a parameter",
         [&] { analytics->LogCustomEvent("finish_hotfix", "x"); },
         {}},
        {"start_hotfix with a value", [&] { analytics->LogCustomEvent("start_hotfix", 1.0f); }, {}},
        {"another letter case", [&] { analytics->LogCustomEvent("Start_Hotfix"); }, {}},
        {"another event", [&] { analytics->LogCustomEvent("in_hotfix:status_2"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(NeboPluginStandIn::Reset());
        c.log();
        // No frame is stepped between the call and this read, so a report must have been sent by
        // the time LogCustomEvent returns.
        EXPECT_EQ(Reports(), c.sent);
    }
}

TEST_F(LauncherSdkReportTest, TheRoadReportsItsStartAndHowItEnded) {
    struct Case {
        const char* name;
        std::function<void()> serve;
        std::vector<Report> sent;
    };
    // The order of the cases matters, because they share one server and one served folder. The
    // first needs the folder as SetUp left it, empty; the later ones fill it.
    const Case cases[] = {
        // Each of the launch form's four attempts at the version file reports its failure.
        {"no version file",
         [] {},
         {{1004, {}},
          {1006, {{"message", "GetVersionFailed"}}},
          {1006, {{"message", "GetVersionFailed"}}},
          {1006, {{"message", "GetVersionFailed"}}},
          {1006, {{"message", "GetVersionFailed"}}}}},
        {"a bad manifest signature",
         [this] {
             // The package is complete and only the manifest's signature is altered, so the
             // version file is still read and the run must end with Failed, not GetVersionFailed.
             ServeSamplePackage();
             server->AddFault(
                 stg::ServerFault::FlipBytes("/Android/1/DefaultPackage_1.0.0.manifest.sig"));
         },
         {{1004, {}}, {1006, {{"message", "Failed"}}}}},
        {"the whole road",
         [this] {
             // The fault of the case before stays on the shared server until it is cleared.
             server->ClearFaults();
             ServeSamplePackage();
         },
         {{1004, {}}, {1005, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        // Both records are emptied before the run starts. Reports or log lines left by an earlier
        // case would otherwise be counted here, and an old "OnStagecraftInited!!" would end the
        // wait at once.
        ASSERT_TRUE(NeboPluginStandIn::Reset());
        log->Clear();
        StartLauncher();
        const bool ended = StepUntil([this] {
            const StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
            if (hotfix == nullptr) return false;
            const HotfixStatus status = hotfix->CurrentStatus();
            return status == HotfixStatus::Failed || status == HotfixStatus::GetVersionFailed ||
                   log->Has(engine::LogLevel::Info, "OnStagecraftInited!!");
        });
        // On a timeout the statuses passed so far show where the road stopped.
        ASSERT_TRUE(ended) << testing::PrintToString(Statuses());
        EXPECT_EQ(Reports(), c.sent);
    }
}

}  // namespace
