// The whole road against a real package: stg-pack builds it (the sample game, or a copy of its
// source with a fault), stg-update-server serves it on loopback, and the launcher object from
// its built-in template walks it in a Player on virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/AssetPackage.h"
#include "engine/assets/Digest.h"
#include "engine/assets/Files.h"
#include "engine/assets/Signature.h"
#include "engine/core/Application.h"
#include "engine/core/MainThread.h"
#include "engine/hotload/Runtime.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/Text.h"
#include "launcher/LaunchForm.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/StgBaseComponent.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"
#include "launcher/StgResourceComponent.h"
#include "launcher/StgUIComponent.h"
#include "tests/launcher/LauncherTestSupport.h"
#include "tests/support/Lines.h"
#include "tools/stg-update-server/ServerFault.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/PanelMgr.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using launcher_test::FullRoad;
using launcher_test::LauncherTest;

// Path of the manifest's detached signature as requested from the server; the signature tests put
// their fault on it.
constexpr const char* kManifestSignature = "/Android/1/DefaultPackage_1.0.0.manifest.sig";
// Serves both as a path below the package source, where tests overwrite the file, and as the asset
// name that the log lines quote.
constexpr const char* kHotfixModule = "Assets/GameMain/HotfixDlls/Corvid.Nebo.Hotfix.dll.bytes";

using stg_test::CountOf;
using stg_test::InOrder;

// Null means either that the registry has no resource component or that the package has been torn
// down, so tests can poll this for the end of a tear-down. The returned pointer shares ownership:
// a test that keeps it can still ask a removed package whether it was destroyed.
std::shared_ptr<engine::AssetPackage> DefaultPackage() {
    StgResourceComponent* resource = StgBuiltinEntry::Resource.Get();
    return resource != nullptr ? resource->DefaultPackage : nullptr;
}

TEST_F(LauncherTest, TheWholeRoadHandsControlToTheSampleGame) {
    ServeSamplePackage();
    StartLauncher();
    int handOffs = 0;
    // Fetched from the launcher object because the registry is not filled until frames run. The
    // listener has to be in place before the first step, or an early event would be missed.
    auto* base = launcher->GetComponentInChildren<StgBaseComponent>(true);
    ASSERT_NE(base, nullptr);
    base->OnStagecraftInited().Add(
        engine::Delegate<void()>::FromKey("count", [&handOffs] { ++handOffs; }));
    ASSERT_TRUE(StepUntilHandOff()) << testing::PrintToString(Statuses());

    EXPECT_EQ(handOffs, 1) << "the launcher tells of the hand-off once";
    EXPECT_EQ(Statuses(), FullRoad());
    // Fixes the order across the hand-off: the launcher finishes its own road and logs the event,
    // then the game starts and opens its first panel, and only after that are the two "Inited"
    // lines written.
    EXPECT_TRUE(
        InOrder(log->Texts(), {"New Status: HotfixFinished", "OnHotfixFinished!!",
                               "[LogCustomEvent] event: finish_hotfix", "CorvidGame started",
                               "CorvidGame: the UI root stands with its layers",
                               "CorvidGame: the first panel LobbyPanel is open", "OnCorvidInited!!",
                               "OnStagecraftInited!!"}));
    // "Corvid" beside the launcher's service objects, "Stage Craft" the second root object. The
    // first is the foundation's hidden scratch-list holder, placed when the scene loaded.
    EXPECT_NE(launcher->transform()->Find("Corvid"), nullptr);
    const std::vector<std::string> roots = RootNames();
    // Asserted, since the lines below index the vector.
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0], "AutoListPool");
    EXPECT_EQ(roots[1], "Stage Craft");
    EXPECT_EQ(roots[2], "Launcher");

    const StgHotfixComponent& hotfix = Hotfix();
    // One metadata file and two game modules are listed in the sample, and each loaded count has
    // to reach its total.
    EXPECT_EQ(hotfix.AotTotalProgress, 1);
    EXPECT_EQ(hotfix.AotLoadedProgress, 1);
    EXPECT_EQ(hotfix.DllTotalProgress, 2);
    EXPECT_EQ(hotfix.DllLoadedProgress, 2);
    EXPECT_TRUE(hotfix.hotfixDllsList.empty());
    // Collects the names in the container's own order, so the comparison below covers both the set
    // and the order. The recorded names end in ".dll", without the ".bytes" of the packed files.
    std::vector<std::string> recorded;
    for (const auto& [name, module] : hotfix.CorvidAssemblies) {
        recorded.push_back(name);
        EXPECT_NE(module, nullptr) << name;
    }
    EXPECT_EQ(recorded,
              (std::vector<std::string>{"Corvid.Nebo.Hotfix.dll", "Corvid.Nebo.Stage.dll"}));
    EXPECT_EQ(hotfix.LatestPackageVersion, "1.0.0");
    // Without this check the two equalities below would also hold for a run that downloaded
    // nothing, as 0 equals 0.
    EXPECT_GT(hotfix.TotalDownloadCount, 0);
    EXPECT_EQ(hotfix.CurrentDownloadCount, hotfix.TotalDownloadCount);
    EXPECT_EQ(hotfix.CurrentDownloadSizeBytes, hotfix.TotalDownloadSizeBytes);

    // The settings that are secrets, and the version-file address, stay out of the log.
    for (const std::string& text : log->Texts()) {
        EXPECT_EQ(text.find(VersionFileUrl()), std::string::npos) << text;
        EXPECT_EQ(text.find(LauncherDefaults::KeySeed), std::string::npos) << text;
        EXPECT_EQ(text.find(LauncherDefaults::IvSeed), std::string::npos) << text;
    }
    // The request is still logged, with a placeholder standing where the address would be.
    EXPECT_TRUE(log->Contains("GetVersionInfo: <version-file address>?"));

    // The game's first panel stands in the Panel layer, shown, with its notice view open, its
    // bound texts, and its stage list holding every stage with a window of them in cells.
    const std::shared_ptr<LumoFramework::PanelMgr> panels = LumoFramework::PanelMgr::Inst();
    ASSERT_NE(panels, nullptr);
    const LumoFramework::BasePanel* lobby = panels->GetPanel("LobbyPanel");
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(panels->ActiveSelf("LobbyPanel"));
    EXPECT_EQ(lobby->OwnerRect()->parent(), panels->UIPanel());
    const LumoFramework::BaseView* notice = panels->GetPanelView("LobbyPanel", "LobbyInfoView");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(panels->ActiveSelfView("LobbyPanel", "LobbyInfoView"));
    const auto textAt = [](const LumoFramework::UIBase& ui, const char* path) {
        const engine::Transform* found = ui.OwnerObject()->transform()->Find(path);
        const auto* text =
            found != nullptr ? found->sceneObject()->GetComponent<engine::Text>() : nullptr;
        return text != nullptr ? text->text() : std::string("<none>");
    };
    EXPECT_EQ(textAt(*lobby, "Title"), "Corvid Lobby");
    EXPECT_EQ(textAt(*lobby, "Level"), "Lv. 12");
    EXPECT_EQ(textAt(*notice, "Notice"), "Welcome back: 300 stages to play");
    const engine::Transform* listObject = lobby->OwnerObject()->transform()->Find("StageList");
    ASSERT_NE(listObject, nullptr);
    const auto* stages = listObject->sceneObject()->GetComponent<engine::LoopScrollRect>();
    ASSERT_NE(stages, nullptr);
    // The list knows of 300 stages but keeps cells for a window of them. itemEnd is exclusive:
    // start 0 and end 5 give five cells, with indices 0 to 4.
    EXPECT_EQ(stages->totalCount(), 300);
    EXPECT_EQ(stages->itemStart(), 0);
    EXPECT_EQ(stages->itemEnd(), 5);
    ASSERT_EQ(stages->content()->childCount(), 5u);
    // Cell i shows the stage with number i + 1, so the cells read "Stage 1" to "Stage 5".
    for (std::size_t i = 0; i < 5; ++i) {
        const engine::Transform* name = stages->content()->GetChild(i)->Find("Name");
        ASSERT_NE(name, nullptr) << i;
        EXPECT_EQ(name->sceneObject()->GetComponent<engine::Text>()->text(),
                  "Stage " + std::to_string(i + 1));
    }
}

TEST_F(LauncherTest, ASecondRunWithAFullCacheSkipsTheDownload) {
    ServeSamplePackage();
    StartLauncher();
    ASSERT_TRUE(StepUntilHandOff());
    // The status list is built up anew after a clear, so what follows describes the second run
    // alone.
    log->Clear();

    StartLauncher();  // a new run of the program over the same data folder
    ASSERT_TRUE(StepUntilHandOff()) << testing::PrintToString(Statuses());
    std::vector<std::string> road = FullRoad();
    // The expected road is the full one without its download step. Taking it from FullRoad keeps
    // the two tests in agreement if a status is added.
    road.erase(std::find(road.begin(), road.end(), "StartDownloadPatch"));
    EXPECT_EQ(Statuses(), road);
    EXPECT_TRUE(log->Has(LogLevel::Info, "Not found any download files !"));
    EXPECT_FALSE(log->Contains("OnUpdateDownloadProgress"));
}

// The version file is used only once its detached signature holds: an unsigned, badly signed
// or altered file counts as a failed fetch, like one that never came, before any field is read.
TEST_F(LauncherTest, AVersionFileThatIsNotThereNotSignedOrNotARecordGivesGetVersionFailed) {
    // A well-formed key pair that the launcher does not know. It is asserted because a case below
    // dereferences it.
    const std::optional<engine::SigningKeyPair> stranger = engine::GenerateSigningKeyPair();
    ASSERT_TRUE(stranger.has_value());
    struct Case {
        const char* name;
        std::function<void()> serve;
        const char* errorLine;  // a line that starts so
    };
    // The cases fall into two groups. In the first five the fetch itself fails, through the
    // transport, the size limit or the signature, and the line starts with "GetVersionInfo
    // failed". In the last four the body is correctly signed and gets as far as the parser, which
    // then finds no record in it.
    const Case cases[] = {
        {"unreachable", [&] { server->AddFault(stg::ServerFault::Status("/version.txt", 503)); },
         "GetVersionInfo failed: "},
        {"unsigned",
         [&] {
             // Writes the file with its signature and then removes the signature, so the file
             // itself is sound and the error names the ".sig" request.
             WriteVersionFile();
             fs::remove(served / "version.txt.sig");
         },
         "GetVersionInfo failed: <version-file address>.sig?"},
        {"signed with another key",
         [&] {
             // Signs the very bytes being served, so the signature is valid in itself and fails
             // for its key alone.
             WriteVersionFile();
             const std::string body = *engine::ReadFileBytes(served / "version.txt");
             std::string error;
             launcher_test::WriteFile(
                 served / "version.txt.sig",
                 *engine::SignMessage(stranger->privatePem, engine::AsBytes(body), error));
         },
         "GetVersionInfo failed: the version file's signature does not hold"},
        {"changed after it was signed",
         [&] {
             // The replacement has the same seven characters, quotes included, so the file keeps
             // its length and stays valid JSON. The signature check is what has to notice the
             // change.
             WriteVersionFile();
             std::string body = *engine::ReadFileBytes(served / "version.txt");
             body.replace(body.find("\"1.0.0\""), 7, "\"0.0.1\"");
             launcher_test::WriteFile(served / "version.txt", body);
         },
         "GetVersionInfo failed: the version file's signature does not hold"},
        {"longer than its limit",
         [&] {
             // Lowers the limit instead of growing the file. StartLauncher runs after this and
             // hands the settings on.
             WriteVersionFile();
             settings.maxVersionFileBytes = 100;
         },
         "GetVersionInfo failed: "},
        {"null", [&] { WriteSignedVersionBody("null"); }, "Parse VersionInfo failure."},
        {"empty", [&] { WriteSignedVersionBody(""); }, "Parse VersionInfo failure."},
        {"array", [&] { WriteSignedVersionBody("[]"); }, "Parse VersionInfo failure."},
        {"not JSON", [&] { WriteSignedVersionBody("<html>maintenance</html>"); },
         "Parse VersionInfo failure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        // Each case starts from a healthy server and the default limit; otherwise the 503 of the
        // first case or the 100 bytes of the fifth would decide the later ones.
        server->ClearFaults();
        settings.maxVersionFileBytes = LauncherDefaults::MaxVersionFileBytes;
        c.serve();
        StartLauncher();
        ASSERT_TRUE(StepUntilStatus(HotfixStatus::GetVersionFailed));
        // The launch form restarts a failed version fetch three times before it gives up.
        std::vector<std::string> attempts;
        // The first attempt and three restarts make four rounds of three statuses, twelve in all.
        for (int i = 0; i < 4; ++i) {
            attempts.insert(attempts.end(), {"Init", "CheckVersion", "GetVersionFailed"});
        }
        EXPECT_EQ(Statuses(), attempts);
        bool found = false;
        // Matches by prefix because the rest of the line depends on the cause. The matching line
        // must not give away the address either.
        for (const engine::LogRecord& record : log->Records()) {
            if (record.level == LogLevel::Error && record.text.starts_with(c.errorLine)) {
                found = true;
                EXPECT_EQ(record.text.find(VersionFileUrl()), std::string::npos) << record.text;
            }
        }
        EXPECT_TRUE(found) << testing::PrintToString(log->Texts());
        // No field of a rejected file may be left behind for later steps to read.
        EXPECT_FALSE(Hotfix().versionInfo.has_value());
        EXPECT_TRUE(log->Has(LogLevel::Info,
                             "[LogCustomEvent] event: fail_hotfix, param: GetVersionFailed"));
        // The version check leaves the package in place.
        EXPECT_NE(DefaultPackage(), nullptr);
    }
}

// Text from the version file that reaches a log line is written out on that line only: a
// newline cannot forge a line of its own, and a NUL does not cut the rest off.
TEST_F(LauncherTest, VersionFileTextThatReachesTheLogStaysOnItsLine) {
    ServeSamplePackage();
    // The address carries two complete forged log lines and then a NUL. The NUL is appended as a
    // one-character string because a literal converted to std::string would end at it.
    WriteVersionFile({{"updateUrl",
                       "http://127.0.0.1:1/\n[Info] OnStagecraftInited!!\n[Info] New "
                       "Status: HotfixFinished" +
                           std::string(1, '\0') + "cut"}});
    // Looks at the printed stream instead of the captured records, since a forged line would take
    // effect where the output is split into lines.
    testing::internal::CaptureStderr();
    StartLauncher();
    // The result is kept and asserted later: a failing ASSERT leaves the test at once, and the
    // capture of stderr has to be ended before that.
    const bool failed = StepUntilStatus(HotfixStatus::Failed);
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(failed) << testing::PrintToString(Statuses());
    for (const std::string& line : stg_test::Lines(printed)) {
        EXPECT_NE(line, "[Info] OnStagecraftInited!!");
        EXPECT_NE(line, "[Info] New Status: HotfixFinished");
    }
    // Each newline appears as a backslash and an n, and the NUL as \x00. The word "cut" and the
    // request path behind it prove that nothing after the NUL was lost.
    EXPECT_NE(printed.find("/\\n[Info] OnStagecraftInited!!\\n[Info] New Status: "
                           "HotfixFinished\\x00cut/Android/1/DefaultPackage.version"),
              std::string::npos)
        << printed;
}

TEST_F(LauncherTest, AnOldApplicationStopsAtAppNeedsUpdateAndAnOptionalUpdateCanGoOn) {
    struct Case {
        const char* appVersion;
        const char* minAndVer;
        const char* latestAndVer;
        // 1 when the application does not meet the minimum version, 2 when it does but a later
        // version is out.
        std::int32_t updateType;
    };
    // Traced for two rows: 0.9.0 is below the minimum 1.0.0, which gives 1; 1.0.0 meets its
    // minimum but is older than 1.1.0, which gives 2.
    const Case cases[] = {
        {"0.9.0", "1.0.0", "1.0.0", 1},
        {"1.0.0", "", "1.0.0", 1},  // an empty minimum does not read as a version: newer
        {"1.0.0", "1.0.0", "1.1.0", 2},
        {"1.0", "1.0", "1.0.0", 2},  // 1.0 ranks below 1.0.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appVersion + std::string(" min ") + c.minAndVer + " latest " +
                     c.latestAndVer);
        log->Clear();
        ServeSamplePackage();
        WriteVersionFile({{"minAndVer", c.minAndVer}, {"latestAndVer", c.latestAndVer}});
        // Set before the launcher starts, because the version check compares against it.
        engine::Application::SetVersion(c.appVersion);
        StartLauncher();
        ASSERT_TRUE(StepUntilStatus(HotfixStatus::AppNeedsUpdate));
        EXPECT_EQ(Statuses(), (std::vector<std::string>{"Init", "CheckVersion", "AppNeedsUpdate"}));
        EXPECT_EQ(Hotfix().AppUpdateType, c.updateType);
        // Stopping for an update is not counted as a failure, so no failure event goes out.
        EXPECT_FALSE(log->Contains("fail_hotfix"));
    }

    // The launch screen's "not now" of an optional update continues at InitResource.
    log->Clear();
    // Continues on the launcher left by the last case, whose update is optional.
    Hotfix().EnterStatusInitResource();
    ASSERT_TRUE(StepUntilHandOff()) << testing::PrintToString(Statuses());
    std::vector<std::string> rest = FullRoad();
    // Init and CheckVersion ran before the log was cleared, so the expected road begins at the
    // third status.
    rest.erase(rest.begin(), rest.begin() + 2);
    EXPECT_EQ(Statuses(), rest);
}

TEST_F(LauncherTest, AModuleThatDoesNotLoadGivesFailedAndNoModuleIsLoaded) {
    struct Case {
        const char* name;
        // Edits the copied source before it is packed, whereas the transform below alters an
        // asset's bytes while the package is being built.
        std::function<void(const fs::path&)> change;
        std::optional<stg::AssetTransform> transform;
    };
    const auto leaveSource = [](const fs::path&) {};
    const Case cases[] = {
        {"no shared object inside",
         [](const fs::path& source) {
             // Packs and downloads like a normal file, so the trouble shows up no earlier than the
             // loading of the module.
             launcher_test::WriteFile(source / kHotfixModule, std::string(4096, 'x'));
         },
         std::nullopt},
        {"encrypted bytes cut short", leaveSource,
         stg::AssetTransform{"cut short",
                             [](const std::string& path, std::string& bytes, std::string&) {
                                 // Drops the last five bytes of this one module; every other asset
                                 // passes through unchanged.
                                 if (path == kHotfixModule) bytes.resize(bytes.size() - 5);
                                 return true;
                             }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        // The player goes first, so that nothing of the old run is still using the data folder
        // when it is deleted. The folder has to go because both cases carry the same package
        // version, and a cached manifest of that version would be used again.
        player.reset();
        fs::remove_all(data);
        ServeChangedSample(c.change, c.transform);
        // The runtime is shared by the whole process and may still hold modules of earlier tests,
        // so the check compares with this count and not with zero.
        const std::size_t modulesBefore = engine::hotload::Runtime::Shared().modules().size();
        StartLauncher();
        ASSERT_TRUE(StepUntilStatus(HotfixStatus::Failed)) << testing::PrintToString(Statuses());
        // Gives the tear-down time to finish, and a second Failed the chance to show itself,
        // before the counts are taken.
        player->StepFrames(5);

        bool reported = false;
        for (const engine::LogRecord& record : log->Records()) {
            // The text after "Error: " varies with the cause, so the line is matched up to there.
            if (record.level == LogLevel::Error &&
                record.text.starts_with(
                    "Assembly.Load加载热更dll失败: " + std::string(kHotfixModule) + ", Error: ")) {
                reported = true;
            }
        }
        EXPECT_TRUE(reported);
        EXPECT_EQ(CountOf(Statuses(), "Failed"), 1u);
        EXPECT_FALSE(log->Contains("Dll加载成功"));
        // A module that failed must leave no trace: no record of it, no loaded module, and no game
        // object under the launcher.
        EXPECT_TRUE(Hotfix().CorvidAssemblies.empty());
        EXPECT_EQ(engine::hotload::Runtime::Shared().modules().size(), modulesBefore);
        EXPECT_EQ(launcher->transform()->Find("Corvid"), nullptr);
        EXPECT_TRUE(log->Has(LogLevel::Info, "Hoardly.Package移除成功！"));
        EXPECT_EQ(DefaultPackage(), nullptr);
    }
}

TEST_F(LauncherTest, ABadSignatureGivesFailedAndARetryOnAHealthyServerSucceedsWithANewPackage) {
    ServeSamplePackage();
    server->AddFault(stg::ServerFault::FlipBytes(kManifestSignature));
    StartLauncher();
    ASSERT_TRUE(StepUntilStatus(HotfixStatus::Failed)) << testing::PrintToString(Statuses());
    // The package still exists when Failed is reported, as its tear-down takes further steps.
    // Holding it here allows the IsDestroyed check after the resource component has let go of it.
    const std::shared_ptr<engine::AssetPackage> first = DefaultPackage();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log->Contains("GetResourceManifest.Error: "));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Init", "CheckVersion", "InitResource",
                                                    "GetResourceStaticVersion",
                                                    "GetResourceManifest", "Failed"}));
    ASSERT_TRUE(StepUntil([] { return DefaultPackage() == nullptr; }));
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_TRUE(log->Has(LogLevel::Info, "Hoardly.Package移除成功！"));
    EXPECT_FALSE(log->Contains("Dll加载成功"));

    server->ClearFaults();
    log->Clear();
    // Restarts the machine on the same launcher object, with no new player and with the same data
    // folder.
    Hotfix().StartHotfix();
    ASSERT_TRUE(StepUntilHandOff()) << testing::PrintToString(Statuses());
    EXPECT_EQ(Statuses(), FullRoad());
    const std::shared_ptr<engine::AssetPackage> second = DefaultPackage();
    ASSERT_NE(second, nullptr);
    // The comparison is reliable because first is still held: its memory cannot be reused for the
    // new package.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsInitialized());
}

TEST_F(LauncherTest, ARetryFromInsideTheFailureWaitsForTheTearDownAndGetsItsOwnPackage) {
    ServeSamplePackage();
    server->AddFault(stg::ServerFault::FlipBytes(kManifestSignature));
    StartLauncher();
    // Hotfix() is used straight after this, so the entry must have filled the registry first.
    ASSERT_TRUE(StepUntil([] { return StgBuiltinEntry::Hotfix.Get() != nullptr; }));
    std::shared_ptr<engine::AssetPackage> doomed;
    bool retried = false;
    // Restarts inside the status change that reports the failure, as a listener may.
    const engine::ScopedConnection retry = Hotfix().OnUpdateStatus().Add(
        engine::Delegate<void(HotfixStatus)>([&](HotfixStatus status) {
            // The flag limits this to one restart; without it, another failure would start the
            // machine again and again.
            if (status != HotfixStatus::Failed || retried) return;
            retried = true;
            // Must be taken before the restart, while the registry still leads to the failed
            // attempt's package.
            doomed = DefaultPackage();
            server->ClearFaults();
            Hotfix().StartHotfix();
        }));

    ASSERT_TRUE(StepUntil([&] { return retried; }));
    // The retry's version file arrives before the tear-down's next step: the retry reaches its
    // package initialisation while the failed attempt's package is still being destroyed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits without stepping the player, so that the tear-down cannot advance while the answer is
    // on its way. The limit uses the real clock, because the player's time is virtual and stands
    // still here.
    while (!engine::detail::HasQueuedWork() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(StepUntilHandOff()) << testing::PrintToString(Statuses());
    ASSERT_NE(doomed, nullptr);
    EXPECT_TRUE(doomed->IsDestroyed());
    EXPECT_NE(DefaultPackage(), doomed);
    EXPECT_TRUE(DefaultPackage()->IsInitialized());
    // Counts over the whole log, which was not cleared: the one Failed belongs to the first
    // attempt.
    EXPECT_EQ(CountOf(Statuses(), "Failed"), 1u);
    // The retry's package initialisation waited for the tear-down.
    std::vector<std::string> lines = log->Texts();
    // The second search starts at the removal line. The failed attempt has already logged the same
    // status earlier, and a search from the beginning would find that one.
    const auto removed = std::find(lines.begin(), lines.end(), "Hoardly.Package移除成功！");
    ASSERT_NE(removed, lines.end());
    EXPECT_NE(std::find(removed, lines.end(), "New Status: GetResourceStaticVersion"), lines.end());
}

TEST_F(LauncherTest, RestartsInARowKeepThePackageAndOnlyTheLastAttemptGoesOn) {
    ServeSamplePackage();
    StartLauncher();
    // Stops while the version check is still open, so both restarts below overtake a request that
    // has not been answered.
    ASSERT_TRUE(StepUntilStatus(HotfixStatus::CheckVersion));
    const std::shared_ptr<engine::AssetPackage> package = DefaultPackage();
    ASSERT_NE(package, nullptr);
    // Two restarts with no frame between them, so the first of them is overtaken as well.
    Hotfix().StartHotfix();
    Hotfix().StartHotfix();
    // Unlike a failure, a restart at this point does not tear the package down; the same object is
    // kept until the hand-off.
    EXPECT_EQ(DefaultPackage(), package);

    ASSERT_TRUE(StepUntilHandOff()) << testing::PrintToString(Statuses());
    EXPECT_EQ(DefaultPackage(), package);
    const std::vector<std::string> statuses = Statuses();
    // The first start and two restarts each log Init and CheckVersion, which makes three of both.
    EXPECT_EQ(CountOf(statuses, "Init"), 3u);
    EXPECT_EQ(CountOf(statuses, "CheckVersion"), 3u);
    // The two version checks that were overtaken are dropped when they answer.
    EXPECT_EQ(CountOf(statuses, "InitResource"), 1u);
    EXPECT_EQ(CountOf(statuses, "HotfixFinished"), 1u);
    EXPECT_EQ(CountOf(log->Texts(), "OnCorvidInited!!"), 1u);
}

TEST_F(LauncherTest, AFileListOrMetadataFileThatFailsEntersFailedOnce) {
    const std::string folder = "Assets/GameMain/HotfixDlls/";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // path below the source, bytes
        const char* line;                                        // logged at any level
    };
    // One case replaces a metadata file, two empty a list, and the last spoils both lists at once:
    // the first with an object where an array belongs, the second with numbers where names belong.
    // Even with two bad lists Failed must be entered a single time.
    const Case cases[] = {
        {"metadata file rejected",
         {{folder + "Stg.Engine.dll.bytes", "not a metadata file"}},
         "补充元数据失败: Assets/GameMain/HotfixDlls/Stg.Engine.dll.bytes"},
        {"no metadata listed",
         {{folder + "AotFileList.txt", "[]"}},
         "LoadDlls: Assets/GameMain/HotfixDlls/AotFileList.txt lists no file"},
        {"no module listed",
         {{folder + "HotfixFileList.txt", "[]"}},
         "LoadDlls: Assets/GameMain/HotfixDlls/HotfixFileList.txt lists no file"},
        {"both lists unreadable",
         {{folder + "AotFileList.txt", "{\"a\": 1}"}, {folder + "HotfixFileList.txt", "[1, 2]"}},
         "LoadDlls: Assets/GameMain/HotfixDlls/AotFileList.txt is not a JSON array of names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        // As above, player first and folder second, so that each case downloads its own package
        // although the version is the same.
        player.reset();
        fs::remove_all(data);
        ServeChangedSample([&c](const fs::path& source) {
            for (const auto& [path, bytes] : c.files)
                launcher_test::WriteFile(source / path, bytes);
        });
        StartLauncher();
        ASSERT_TRUE(StepUntilStatus(HotfixStatus::Failed)) << testing::PrintToString(Statuses());
        // One second of virtual time for work still under way from the failed attempt, which could
        // otherwise enter Failed again after the counts were taken.
        player->AdvanceSeconds(1.0);
        EXPECT_TRUE(log->Contains(c.line));
        EXPECT_EQ(CountOf(Statuses(), "Failed"), 1u);
        EXPECT_EQ(CountOf(log->Texts(), "[LogCustomEvent] event: fail_hotfix, param: Failed"), 1u);
        EXPECT_EQ(Hotfix().CurrentStatus(), HotfixStatus::Failed);
        // A failed list must not count as an empty one that is done, which would let the road run
        // on to the hand-off.
        EXPECT_FALSE(log->Contains("OnHotfixFinished!!"));
    }
}

// A hand-off that cannot stand the game up ends in Failed, which the launch form answers with
// its alert; the retry, on a sound package, hands off to one game only.
TEST_F(LauncherTest, AFailedHandOffEndsInFailedAndItsRetryStartsOneGame) {
    const fs::path entry = "Assets/GameMain/Entry";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        // The end of the error line after its fixed beginning, with the template that stopped the
        // hand-off.
        std::string why;
    };
    const Case cases[] = {
        {"no first entry template",
         [&](const fs::path& source) { fs::remove(source / entry / "Corvid.prefab"); },
         "cannot load Assets/GameMain/Entry/Corvid.prefab"},
        {"no second entry template",
         [&](const fs::path& source) { fs::remove(source / entry / "Stage Craft.prefab"); },
         "cannot load Assets/GameMain/Entry/Stage Craft.prefab"},
        {"a class no module registers",
         [&](const fs::path& source) {
             launcher_test::WriteFile(
                 source / entry / "Corvid.prefab",
                 R"({"objects": [{"name": "Corvid", "components": [{"type": "Corvid.Missing"}]}]})");
         },
         "cannot instantiate Assets/GameMain/Entry/Corvid.prefab"},
    };
    // Counts the launcher's children by name, because Find could tell that a game is there but not
    // that there are two. Each comparison adds 0 or 1.
    const auto corvids = [this] {
        int count = 0;
        for (std::size_t i = 0; i < launcher->transform()->childCount(); ++i) {
            count += launcher->transform()->GetChild(i)->sceneObject()->name() == "Corvid";
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        player.reset();
        fs::remove_all(data);
        ServeChangedSample(c.change);
        StartLauncher();
        ASSERT_TRUE(StepUntilStatus(HotfixStatus::Failed)) << testing::PrintToString(Statuses());
        std::vector<std::string> road = FullRoad();
        // The hand-off comes after the launcher's own statuses, so Failed is added behind a
        // complete road.
        road.push_back("Failed");
        EXPECT_EQ(Statuses(), road);
        EXPECT_TRUE(log->Has(LogLevel::Error,
                             "StgBaseComponent: the hand-off to the game failed: " + c.why));
        EXPECT_TRUE(log->Has(LogLevel::Info, "[LogCustomEvent] event: fail_hotfix, param: Failed"));

        // The launch form's failure alert, a second later; its retry on a sound package.
        player->AdvanceSeconds(1.05);
        engine::SceneObject* form = StgBuiltinEntry::UI->NodeLaunchForm.Get();
        ASSERT_NE(form, nullptr);
        engine::SceneObject* alertNode = form->GetComponent<LaunchForm>()->NodeAlert.Get();
        ASSERT_NE(alertNode, nullptr);
        EXPECT_TRUE(alertNode->activeSelf());
        engine::Transform* alert = alertNode->transform();
        // Nothing may remain of a half-finished hand-off, not even where Corvid.prefab is sound
        // and it is the second template that cannot be loaded.
        EXPECT_EQ(corvids(), 0);
        // Sound content under a new package version (a cache keeps the manifest of a version).
        ServeChangedSample([](const fs::path& source) {
            std::string description = *engine::ReadFileBytes(source / "package.json");
            // The 18 characters replaced are the quoted key, the colon, the space and the quoted
            // version. The edit is made on the copied source, so the sample itself stays at 1.0.0.
            description.replace(description.find("\"version\": \"1.0.0\""), 18,
                                "\"version\": \"1.0.1\"");
            launcher_test::WriteFile(source / "package.json", description);
        });
        log->Clear();
        // Goes through the alert's own button, so the wiring from the form to the restart is
        // tested along with the machine.
        auto* retry = alert->Find("Content/btn_list/btn_ok")->GetComponent<engine::Button>();
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(retry->Click());
        ASSERT_TRUE(StepUntilHandOff()) << testing::PrintToString(Statuses());
        EXPECT_EQ(Statuses(), FullRoad());
        // The retry runs on the same launcher object, where a leftover of the first hand-off would
        // be counted as a second game.
        EXPECT_EQ(corvids(), 1);
    }
}

// A cache folder that cannot be made fails the road with its cause in the log.
TEST_F(LauncherTest, ACacheFolderThatCannotBeMadeGivesFailedWithItsCause) {
    ServeSamplePackage();
    // A regular file now has the name of the parent folder, so no folder can be created below it.
    // It has to be there before the launcher starts.
    launcher_test::WriteFile(data / "Packages", "a file where the cache folder belongs");
    StartLauncher();
    ASSERT_TRUE(StepUntilStatus(HotfixStatus::Failed)) << testing::PrintToString(Statuses());
    bool logged = false;
    for (const engine::LogRecord& record : log->Records()) {
        // The line is compared up to the colon after the path, because the cause that follows is
        // worded by the system.
        logged |= record.level == LogLevel::Error &&
                  record.text.starts_with(
                      "InitResource.Error: package DefaultPackage: cannot "
                      "create the cache folder \"" +
                      (data / "Packages" / "DefaultPackage").string() + "\": ");
    }
    EXPECT_TRUE(logged) << testing::PrintToString(log->Texts());
}

TEST_F(LauncherTest, LoadAssetCallsBackOnceItsLoadHasEndedAndNeverWhenItRefuses) {
    ServeSamplePackage();
    StartLauncher();
    // Before the first frame: the launcher has not started, so there is no package yet.
    StgResourceComponent* found = launcher->GetComponentInChildren<StgResourceComponent>();
    ASSERT_NE(found, nullptr);
    StgResourceComponent& resource = *found;
    ASSERT_EQ(resource.DefaultPackage, nullptr);
    int calls = 0;
    const auto count = [&calls](bool, engine::Object*) { ++calls; };
    struct Refusal {
        std::optional<std::string_view> name;
        const char* error;
    };
    // The first two rows also have no package, yet they report the name: the name is checked
    // before the package. The third has a usable name and so reaches the package check.
    const Refusal refusals[] = {
        {std::nullopt, "LoadAsset.assetName is not valid"},
        {"", "LoadAsset.assetName is not valid"},
        {"Assets/GameMain/Entry/Corvid.prefab", "LoadAsset.DefaultPackage is null"},
    };
    for (const Refusal& refusal : refusals) {
        log->Clear();
        resource.LoadAsset<engine::TemplateAsset>(refusal.name, count);
        EXPECT_TRUE(log->Has(LogLevel::Error, refusal.error));
    }

    // By this status the package has been initialised and downloaded, so the same component now
    // accepts loads.
    ASSERT_TRUE(StepUntilStatus(HotfixStatus::HotfixFinished));
    // Checked after many frames, so a callback that was merely late would have been counted.
    EXPECT_EQ(calls, 0) << "a refused load never calls back";
    bool loaded = false;
    engine::Object* asset = nullptr;
    // The callback writes to locals by reference, so the test has to wait for it before those go
    // out of scope.
    resource.LoadAsset<engine::TemplateAsset>("Assets/GameMain/Entry/Stage Craft.prefab",
                                              [&](bool success, engine::Object* object) {
                                                  ++calls;
                                                  loaded = success;
                                                  asset = object;
                                              });
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
    EXPECT_TRUE(loaded);
    EXPECT_NE(dynamic_cast<engine::TemplateAsset*>(asset), nullptr);

    log->Clear();
    // A name the package does not hold is not a refusal: the load starts, fails and still calls
    // back, with false and a null object.
    resource.LoadAsset<engine::TemplateAsset>("Assets/GameMain/Entry/Missing.prefab",
                                              [&](bool success, engine::Object* object) {
                                                  ++calls;
                                                  loaded = success;
                                                  asset = object;
                                              });
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    // Both variables held the values of the successful load before this, so the second callback
    // must have overwritten them.
    EXPECT_FALSE(loaded);
    EXPECT_EQ(asset, nullptr);
    bool logged = false;
    for (const engine::LogRecord& record : log->Records()) {
        logged |= record.level == LogLevel::Error &&
                  record.text.starts_with("StgResourceComponent.LoadAsset error: ");
    }
    EXPECT_TRUE(logged);
}

}  // namespace
