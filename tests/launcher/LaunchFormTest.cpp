// The launch form: on the launcher's road against the update server (automatic restarts of the
// version fetch, the alerts and their buttons), and alone in a scene with the launcher's texts,
// fed statuses and download reports directly (status line, bars, the restart count).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Resources.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "launcher/LaunchForm.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"
#include "launcher/StgLocalizationComponent.h"
#include "launcher/StgUIComponent.h"
#include "tests/launcher/LauncherTestSupport.h"
#include "tests/support/Lines.h"

namespace {

using launcher_test::LauncherTest;

// The base text of the status line, to which the animation adds one to three dots.
constexpr const char* kChecking = "正在检查游戏版本";

// Offers two ways to a form: Form() after StartLauncher() has run the whole launcher, or
// StartFormAlone() for tests that pass statuses in by hand.
class LaunchFormTest : public LauncherTest {
protected:
    // The form the launcher created.
    LaunchForm& Form() {
        // A missing form is thrown as an error with a message, so the test fails there instead of
        // using a null pointer.
        engine::SceneObject* node = StgBuiltinEntry::UI->NodeLaunchForm.Get();
        if (node == nullptr) throw std::logic_error("the launcher has no launch form");
        return *node->GetComponent<LaunchForm>();
    }

    // The form in a scene of its own with the launcher's texts and no hot-update component,
    // started.
    LaunchForm& StartFormAlone() {
        player.reset();  // one player at a time
        // The new player is built before an assignment would destroy the old one, so without the
        // reset above two would exist for a moment.
        player = std::make_unique<engine::Player>();
        auto* texts =
            engine::SceneObject::Create("Localization")->AddComponent<StgLocalizationComponent>();
        // The texts are loaded and published before the form is made, so they are there when it
        // starts.
        texts->InitLocalization();
        StgBuiltinEntry::Localization = texts;
        const auto* form = engine::Resources::Load<engine::TemplateAsset>("Launch/LaunchForm");
        if (form == nullptr) throw std::logic_error("no launch form template");
        engine::SceneObject* node = engine::Instantiate(*form);
        // This frame starts the form. Tests rely on the status animation already running when the
        // function returns.
        player->StepFrames(1);
        return *node->GetComponent<LaunchForm>();
    }

    static std::string TextOf(const engine::Ref<engine::Text>& text) { return text->text(); }
    // The path is relative to the alert node and must name a node with a text, because the lookups
    // are used unchecked.
    static std::string AlertText(LaunchForm& form, std::string_view path) {
        return form.NodeAlert->transform()->Find(path)->GetComponent<engine::Text>()->text();
    }
    static engine::Button& AlertButton(LaunchForm& form, std::string_view path) {
        return *form.NodeAlert->transform()->Find(path)->GetComponent<engine::Button>();
    }
    static bool AlertShown(LaunchForm& form) { return form.NodeAlert->activeSelf(); }
    // The statuses come from the log, so clearing the log starts this count again.
    std::size_t VersionFailures() const {
        return stg_test::CountOf(Statuses(), "GetVersionFailed");
    }
};

// The server answers every version fetch with 503. The first attempt and three automatic restarts
// make four failures, while the restart counter stops at 3.
TEST_F(LaunchFormTest, FourFailedVersionFetchesRestartThreeTimesThenAlertASecondLater) {
    server->AddFault(stg::ServerFault::Status("/version.txt", 503));
    StartLauncher();
    ASSERT_TRUE(StepUntilStatus(HotfixStatus::GetVersionFailed));
    LaunchForm& form = Form();
    EXPECT_EQ(VersionFailures(), 4u);
    EXPECT_EQ(form.AutoRetryGetVersionTimes, 3);

    // The delay of one second is checked from both sides: hidden after 0.95 s, shown after 1.05 s.
    player->AdvanceSeconds(0.95);
    EXPECT_FALSE(AlertShown(form));
    player->AdvanceSeconds(0.1);
    ASSERT_TRUE(AlertShown(form));
    EXPECT_EQ(AlertText(form, "Content/title"), "提示");
    EXPECT_EQ(AlertText(form, "Content/bg_content/content"),
              "无法连接更新服务器，请检查网络后重试。");
    EXPECT_EQ(AlertText(form, "Content/btn_list/btn_ok/txt"), "重试");
    EXPECT_EQ(AlertText(form, "Content/btn_list/btn_no/txt"), "退出游戏");

    // Retry starts the count again: four more attempts before the alert comes back.
    log->Clear();
    ASSERT_TRUE(AlertButton(form, "Content/btn_list/btn_ok").Click());
    EXPECT_TRUE(log->Has(engine::LogLevel::Info, "OnClickRetry"));
    EXPECT_FALSE(AlertShown(form));
    // The fault is still on the server, so the retry fails too. Four new failures show that the
    // restarts were counted from 0 again, as a counter left at 3 would alert after the first.
    ASSERT_TRUE(StepUntilStatus(HotfixStatus::GetVersionFailed));
    EXPECT_EQ(VersionFailures(), 4u);
    EXPECT_FALSE(AlertShown(form));
    player->AdvanceSeconds(1.05);
    EXPECT_TRUE(AlertShown(form));
}

// Every row starts the launcher anew at version 1.0.0. A minimum of 1.1.0 lies above it and forces
// the update, type 1. A minimum of 1.0.0 is met, and only the latest version, 1.1.0, is higher, so
// the update is optional, type 2.
TEST_F(LaunchFormTest, AnOptionalUpdateOffersNotNowAndAForcedOneDoesNot) {
    struct Case {
        const char* name;
        const char* minAndVer;
        std::int32_t updateType;
        const char* apkUrl;
        bool opens;  // only web addresses are opened: the address comes from a downloaded file
    };
    const Case cases[] = {
        {"forced", "1.1.0", 1, "https://example.invalid/app.apk", true},
        {"forced, the scheme in capitals", "1.1.0", 1, "HTTP://example.invalid/app.apk", true},
        {"forced, a local file", "1.1.0", 1, "file:///sdcard/app.apk", false},
        {"forced, a script", "1.1.0", 1, "javascript:alert(1)", false},
        {"forced, another app", "1.1.0", 1, "intent://update#Intent;end", false},
        {"optional, no address", "1.0.0", 2, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The installed version decides whether an update is needed, so it is set before the
        // launcher starts.
        engine::Application::SetVersion("1.0.0");
        log->Clear();
        ServeSamplePackage();
        WriteVersionFile(
            {{"minAndVer", c.minAndVer}, {"latestAndVer", "1.1.0"}, {"apkUrl", c.apkUrl}});
        StartLauncher();
        ASSERT_TRUE(StepUntilStatus(HotfixStatus::AppNeedsUpdate));
        LaunchForm& form = Form();
        // As with the failed fetch, the alert comes one second after the status.
        player->AdvanceSeconds(1.05);
        ASSERT_TRUE(AlertShown(form));
        EXPECT_TRUE(
            log->Has(engine::LogLevel::Info, "ShowUpdateAlert: " + std::to_string(c.updateType)));
        EXPECT_EQ(AlertText(form, "Content/bg_content/content"),
                  "游戏有新版本可用，请前往下载最新版本。");
        EXPECT_EQ(AlertText(form, "Content/btn_list/btn_ok/txt"), "前往更新");

        // Going to the update opens the address when there is one; the alert stays.
        const std::size_t openedBefore = engine::Application::openedURLs().size();
        ASSERT_TRUE(AlertButton(form, "Content/btn_list/btn_ok").Click());
        const std::vector<std::string> opened = engine::Application::openedURLs();
        // The list of opened addresses keeps growing from row to row, so only the entries added by
        // this click are compared. A refused address must add none.
        EXPECT_EQ(std::vector<std::string>(opened.begin() + openedBefore, opened.end()),
                  c.opens ? std::vector<std::string>{c.apkUrl} : std::vector<std::string>{});
        EXPECT_TRUE(AlertShown(form));

        engine::Button& notNow = AlertButton(form, "Content/btn_list/btn_no");
        // For a forced update the second button is inactive and its click is refused. The road
        // cannot go on from here, so the rest of the loop body applies to the optional update
        // alone.
        if (c.updateType == 1) {
            EXPECT_FALSE(notNow.sceneObject()->activeSelf());
            EXPECT_FALSE(notNow.Click());
            continue;
        }
        EXPECT_TRUE(notNow.sceneObject()->activeSelf());
        EXPECT_EQ(AlertText(form, "Content/btn_list/btn_no/txt"), "以后再说");
        log->Clear();
        ASSERT_TRUE(notNow.Click());
        EXPECT_TRUE(log->Has(engine::LogLevel::Info, "OnClickCancelUpdate"));
        EXPECT_FALSE(AlertShown(form));
        // Declining lets the launcher carry on to the hand-off, as if no update had been found.
        ASSERT_TRUE(StepUntilHandOff()) << testing::PrintToString(Statuses());
        std::vector<std::string> rest = launcher_test::FullRoad();
        // The log was cleared while the alert was open, so the first two statuses of the full road
        // are no longer in it and are taken off the expected list.
        rest.erase(rest.begin(), rest.begin() + 2);
        EXPECT_EQ(Statuses(), rest);
    }
}

// No hot-update component exists here, so a restart fetches nothing and the count changes only
// through the statuses passed in.
TEST_F(LaunchFormTest, RestartsAreCountedUntilTheRoadGetsPastTheVersionCheck) {
    using S = HotfixStatus;
    struct Case {
        const char* name;
        std::vector<HotfixStatus> statuses;
        std::int32_t count;
        bool alert;  // shown 1 s later
    };
    // In the third row the count reaches 3, falls back to 0 on the way past the version check, and
    // the last failure makes it 1. Without that reset the last failure would be the fourth and
    // would alert. In the last row Failed alerts although no restarts are counted any more.
    const Case cases[] = {
        {"three failures restart",
         {S::GetVersionFailed, S::GetVersionFailed, S::GetVersionFailed},
         3,
         false},
        {"the fourth alerts",
         {S::GetVersionFailed, S::GetVersionFailed, S::GetVersionFailed, S::GetVersionFailed},
         3,
         true},
        {"past the version check counts from 0",
         {S::GetVersionFailed, S::GetVersionFailed, S::GetVersionFailed, S::Init, S::CheckVersion,
          S::InitResource, S::GetVersionFailed},
         1,
         false},
        {"Failed alerts whatever the count",
         {S::GetVersionFailed, S::InitResource, S::Failed},
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each row, so neither the count nor an open alert carries over.
        LaunchForm& form = StartFormAlone();
        for (HotfixStatus status : c.statuses) form.OnUpdateHotfixStatus(status);
        EXPECT_EQ(form.AutoRetryGetVersionTimes, c.count);
        // Both sides of the one-second delay are checked, so a row without an alert is also
        // watched past the moment when one would appear.
        player->AdvanceSeconds(0.95);
        EXPECT_FALSE(AlertShown(form));
        player->AdvanceSeconds(0.1);
        EXPECT_EQ(AlertShown(form), c.alert);
    }
}

// A dot is added every 0.25 s, and the three dots stay until the cycle ends at 1.25 s. The checks
// fall about 0.05 s after a change, at 0.3, 0.55, 0.8 and 1.3 s, so a frame more or less does not
// matter.
TEST_F(LaunchFormTest, TheStatusLineAnimatesOnceUntilTheDownloadStarts) {
    LaunchForm& form = StartFormAlone();
    const std::string t = kChecking;
    EXPECT_TRUE(form.IsLoadingAnimRunning());
    player->StepFrames(1);  // a sequence plays from the frame after it is made
    EXPECT_EQ(TextOf(form.TxtStatus), t);
    player->AdvanceSeconds(0.3);
    EXPECT_EQ(TextOf(form.TxtStatus), t + ".");

    // Statuses of the version check while it runs do not start it again from the first text.
    for (HotfixStatus status :
         {HotfixStatus::Init, HotfixStatus::CheckVersion, HotfixStatus::CreateResourceDownloader}) {
        form.OnUpdateHotfixStatus(status);
    }
    // A restarted animation would show the text without its dot here.
    EXPECT_EQ(TextOf(form.TxtStatus), t + ".");
    player->AdvanceSeconds(0.25);
    EXPECT_EQ(TextOf(form.TxtStatus), t + "..");
    player->AdvanceSeconds(0.25);
    EXPECT_EQ(TextOf(form.TxtStatus), t + "...");
    player->AdvanceSeconds(0.5);
    EXPECT_EQ(TextOf(form.TxtStatus), t);  // a cycle is 1.25 s

    // The start of the download ends the animation, empties the line and shows the loading bar.
    form.OnUpdateHotfixStatus(HotfixStatus::StartDownloadPatch);
    EXPECT_FALSE(form.IsLoadingAnimRunning());
    EXPECT_EQ(TextOf(form.TxtStatus), "");
    EXPECT_TRUE(form.NodeLoading->activeSelf());
    // Waiting most of a cycle shows that the stopped animation does not write to the line again.
    player->AdvanceSeconds(1.0);
    EXPECT_EQ(TextOf(form.TxtStatus), "");
}

// The fill is current divided by total, held at 1, but the percentage is not held: 2 MB of 1 MB
// fills the bar and reads 200.0%. A total of zero gives 0 for both.
TEST_F(LaunchFormTest, TheDownloadBarShowsMegabytesAndOneDecimalOfPercent) {
    struct Case {
        std::int64_t total;
        std::int64_t current;
        float fill;
        const char* text;
    };
    const Case cases[] = {
        {2097152, 1048576, 0.5f, "1.00MB/2.00MB 50.0%"},
        {3145728, 1048576, 1.0f / 3.0f, "1.00MB/3.00MB 33.3%"},
        {1610612736, 1610612736, 1.0f, "1,536.00MB/1,536.00MB 100.0%"},
        {1048576, 2097152, 1.0f, "2.00MB/1.00MB 200.0%"},  // the fill stays within the bar
        {0, 0, 0.0f, "0.00MB/0.00MB 0.0%"},                // nothing to download: 0 %, not 0/0
    };
    LaunchForm& form = StartFormAlone();
    form.OnUpdateHotfixStatus(HotfixStatus::StartDownloadPatch);
    // Until the first report arrives the bar is empty and has no text.
    EXPECT_EQ(form.ImgProgress->fillAmount(), 0.0f);
    EXPECT_EQ(TextOf(form.TxtProgress), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The total is passed first, while the text shows the current amount first. One form takes
        // all rows, and the fill falls from 1 to 0 at the end, so a report replaces the one before
        // it.
        form.OnUpdateDownloadStatus(c.total, c.current);
        EXPECT_FLOAT_EQ(form.ImgProgress->fillAmount(), c.fill);
        EXPECT_EQ(TextOf(form.TxtProgress), c.text);
    }
}

// The end of the hot update hides the loading bar and shows the unpacking bar, which follows no
// real progress: it advances by a varying number of steps each frame until it is full or stopped.
TEST_F(LaunchFormTest, TheUnpackingBarStepsByItselfAndStaysFullOnceStopped) {
    LaunchForm& form = StartFormAlone();
    const std::string prefix = "正在解压资源（不消耗流量）：";
    form.OnUpdateHotfixStatus(HotfixStatus::StartDownloadPatch);
    form.OnUpdateHotfixStatus(HotfixStatus::HotfixFinished);
    EXPECT_FALSE(form.NodeLoading->activeSelf());
    ASSERT_TRUE(form.NodeUnpacking->activeSelf());
    EXPECT_EQ(form.ImgUnpackingProgress->fillAmount(), 0.0f);
    EXPECT_EQ(TextOf(form.TxtUnpackingProgress), prefix + "0%");

    // 1 to 4 steps of 800 a frame.
    player->StepFrames(10);
    // Ten frames of 1 to 4 steps give 10 to 40 in total. As the exact number varies, the fill is
    // compared with the step count the form reports, for example 20 / 800 = 0.025.
    EXPECT_GE(form.unpackTick, 10);
    EXPECT_LE(form.unpackTick, 40);
    EXPECT_FLOAT_EQ(form.ImgUnpackingProgress->fillAmount(),
                    static_cast<float>(form.unpackTick) / 800.0f);

    // Stopping jumps to 100% at once. The full bar stays visible for a moment: still there after
    // 0.25 s, gone after 0.35 s.
    form.StopUnpacking();
    EXPECT_EQ(form.ImgUnpackingProgress->fillAmount(), 1.0f);
    EXPECT_EQ(TextOf(form.TxtUnpackingProgress), prefix + "100%");
    player->AdvanceSeconds(0.25);
    EXPECT_TRUE(form.NodeUnpacking->activeSelf());
    EXPECT_EQ(form.ImgUnpackingProgress->fillAmount(), 1.0f);
    EXPECT_EQ(TextOf(form.TxtUnpackingProgress), prefix + "100%");
    player->AdvanceSeconds(0.1);
    EXPECT_FALSE(form.NodeUnpacking->activeSelf());

    // Left alone, a bar is full after at most 800 frames.
    form.OnUpdateHotfixStatus(HotfixStatus::HotfixFinished);
    // At the slowest pace of one step a frame, 800 frames reach 800 of 800. A faster run gets
    // there earlier and must stay at 100%.
    player->StepFrames(800);
    EXPECT_EQ(form.ImgUnpackingProgress->fillAmount(), 1.0f);
    EXPECT_EQ(TextOf(form.TxtUnpackingProgress), prefix + "100%");
}

}  // namespace
