/*
 * Runs the launcher against a local update server and lets a test wait for what it does. SetUp
 * makes the folders and starts the server, a Serve or Write method fills the served folder,
 * StartLauncher builds a new Player, and the StepUntil methods step its frames until a condition
 * holds. Those conditions are read from two shared places: the component behind
 * StgBuiltinEntry::Hotfix and the captured log. Settings are handed over in StartLauncher, so a
 * test must change them before that call.
 */
#include "tests/launcher/LauncherTestSupport.h"

#include <chrono>
#include <stdexcept>

#include "engine/assets/Digest.h"
#include "engine/assets/Files.h"
#include "engine/assets/Signature.h"
#include "engine/core/Application.h"
#include "engine/core/MainThread.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Resources.h"
#include "engine/templates/TemplateAsset.h"
#include "launcher/HotfixHelper.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/LauncherSettings.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"
#include "tests/support/StepUntil.h"
#include "tools/stg-pack/ModuleEncryption.h"

namespace launcher_test {

std::vector<std::string> StatusLines(const engine::CaptureSink& sink) {
    constexpr std::string_view kPrefix = "New Status: ";
    std::vector<std::string> statuses;
    for (const std::string& text : sink.Texts()) {
        // Only lines that begin with the prefix count, and it is cut off: "New Status: Init" gives
        // "Init".
        if (text.starts_with(kPrefix)) statuses.push_back(text.substr(kPrefix.size()));
    }
    return statuses;
}

std::vector<std::string> FullRoad() {
    return {"Init",
            "CheckVersion",
            "InitResource",
            "GetResourceStaticVersion",
            "GetResourceManifest",
            "CreateResourceDownloader",
            "StartDownloadPatch",
            "PatchDownloaded",
            "LoadDlls",
            "HotfixFinished"};
}

void LauncherTest::SetUp() {
    temp = std::make_unique<TempFolder>("stg-launcher");
    served = temp->path() / "served";
    data = temp->path() / "data";
    fs::create_directories(served);
    // The queue of posted work outlives a single test, so whatever an earlier one left is run
    // here, before this test has a server or a player.
    for (auto& work : engine::detail::TakePostedWork()) work();
    engine::Resources::SetFolder(STG_LAUNCHER_RESOURCES_DIR);

    stg::UpdateServerOptions options;
    options.root = served;
    server = std::make_unique<stg::UpdateServer>(options);
    ASSERT_TRUE(server->Start());
    settings = LauncherSettings{};
    // The addresses are built from the server's base URL, so they are set after it has started and
    // after the settings are put back to their defaults.
    settings.debugVersionUrl = VersionFileUrl();
    settings.releaseVersionUrl = VersionFileUrl();
}

void LauncherTest::TearDown() {
    player.reset();  // ends the asset system and the HTTP clients before the server
    server.reset();
    // Work posted while the player and server were ending is run before the temporary folder goes,
    // since the served and data folders lie inside it.
    for (auto& work : engine::detail::TakePostedWork()) work();
    temp.reset();
}

std::string LauncherTest::VersionFileUrl() const {
    return server->BaseUrl() + "/version.txt";
}

std::string SampleSigningKey() {
    const std::optional<std::string> key =
        engine::ReadFileBytes(fs::path(STG_SOURCE_DIR) / "sample/keys/manifest-signing.pem");
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and so do not fit a
    // function that returns a string.
    EXPECT_TRUE(key);
    return key.value_or("");
}

void LauncherTest::WriteVersionFile(const std::map<std::string, std::string>& fields) {
    std::string error;
    std::optional<std::map<std::string, std::string>> values =
        stg::DescriptionVersionFields(STG_SAMPLE_SOURCE_DIR, error);
    ASSERT_TRUE(values) << error;
    (*values)["updateUrl"] = server->BaseUrl();
    // The caller's fields are applied last and win over both the sample's values and the server's
    // address, so a test can even replace updateUrl.
    for (const auto& [name, value] : fields) (*values)[name] = value;
    ASSERT_TRUE(stg::WriteVersionFile(served / "version.txt", *values, SampleSigningKey(), error))
        << error;
}

void LauncherTest::WriteSignedVersionBody(const std::string& body) {
    // The body is written as given, without a check that it is a proper version file, so a test
    // can pair unusual content with a matching signature.
    WriteFile(served / "version.txt", body);
    std::string error;
    const std::optional<std::string> signature =
        engine::SignMessage(SampleSigningKey(), engine::AsBytes(body), error);
    ASSERT_TRUE(signature) << error;
    WriteFile(served / "version.txt.sig", *signature);
}

void LauncherTest::ServeSamplePackage() {
    // Overwriting lets a test serve the package more than once. Files already in the folder that
    // the package lacks stay there.
    fs::copy(STG_SAMPLE_PACKAGE_DIR, served,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    WriteVersionFile();
}

void LauncherTest::ServeChangedSample(const std::function<void(const fs::path& source)>& change,
                                      std::optional<stg::AssetTransform> transform) {
    const fs::path source = temp->path() / "source";
    // Each call starts again from the untouched sample, so changes from an earlier call do not add
    // up.
    fs::remove_all(source);
    fs::copy(STG_SAMPLE_SOURCE_DIR, source, fs::copy_options::recursive);
    change(source);

    stg::PackOptions options;
    options.source = source;
    options.output = served;
    options.signingKeyPem = SampleSigningKey();
    options.manifestProcess =
        std::make_shared<TestProcessManifest>(std::string(LauncherDefaults::ManifestKey));
    std::vector<std::string> encrypted;
    options.transforms.push_back(
        stg::ModuleEncryption(LauncherDefaults::KeySeed, LauncherDefaults::IvSeed, encrypted));
    if (transform) options.transforms.push_back(std::move(*transform));
    std::string error;
    // A failed ASSERT leaves only this function, not the calling test. The version file is then
    // not rewritten.
    ASSERT_TRUE(stg::BuildPackage(options, error)) << error;
    WriteVersionFile();
}

engine::SceneObject* LauncherTest::StartLauncher() {
    // A new run of the same program: the run before ends, and the program's own values (its
    // version, its platform, its data folder) are set again before the new player starts.
    const std::string version = engine::Application::version();
    const engine::RuntimePlatform platform = engine::Application::platform();
    player.reset();
    engine::Application::SetVersion(version);
    engine::Application::SetPlatform(platform);
    // Every run in a test uses the same data folder, so files stored there by one run are still
    // present in the next.
    engine::Application::SetPersistentDataPath(data.string());
    player = std::make_unique<engine::Player>();
    const auto* launcherTemplate =
        engine::Resources::Load<engine::TemplateAsset>("Launch/Launcher");
    EXPECT_NE(launcherTemplate, nullptr);
    launcher = launcherTemplate != nullptr ? engine::Instantiate(*launcherTemplate) : nullptr;
    EXPECT_NE(launcher, nullptr);
    if (launcher != nullptr) {
        launcher->SetName("Launcher");
        // No frame has been stepped yet, so the entry has its settings before the first frame of
        // the new run.
        if (auto* entry = launcher->GetComponent<StgBuiltinEntry>()) entry->SetSettings(settings);
    }
    return launcher;
}

StgHotfixComponent& LauncherTest::Hotfix() {
    StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
    // Callers get a reference and need no null check; calling this too early throws, which
    // GoogleTest reports as a failure of the test.
    if (hotfix == nullptr) throw std::logic_error("the launcher has not started");
    return *hotfix;
}

bool LauncherTest::StepUntil(const std::function<bool()>& done) {
    return stg_test::StepUntil(*player, done);
}

bool LauncherTest::StepUntilStatus(HotfixStatus status) {
    // The number of status lines at the start is remembered so that the status the machine already
    // has cannot end the wait. If it stands at Failed and the test retries, at least one new line
    // must be logged before Failed counts again.
    const std::size_t before = Statuses().size();
    const bool reached = StepUntil([&] {
        const StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
        if (hotfix == nullptr || Statuses().size() == before) return false;
        // Any failure status ends the wait early instead of letting it run to the deadline. The
        // return value then tells the two apart: it is true only for the status asked for, which
        // may itself be a failure.
        return hotfix->CurrentStatus() == status || IsHotfixFailure(hotfix->CurrentStatus());
    });
    return reached && Hotfix().CurrentStatus() == status;
}

bool LauncherTest::StepUntilHandOff() {
    const bool ended = StepUntil([&] {
        const StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
        if (hotfix != nullptr && IsHotfixFailure(hotfix->CurrentStatus())) return true;
        const std::vector<std::string> roots = RootNames();
        // Both signs are needed: the log line alone does not show that the "Stage Craft" root is
        // in the active scene.
        return log->Has(engine::LogLevel::Info, "OnStagecraftInited!!") &&
               std::find(roots.begin(), roots.end(), "Stage Craft") != roots.end();
    });
    // A timeout is answered before Hotfix() is called, which would throw if the launcher had never
    // started.
    return ended && !IsHotfixFailure(Hotfix().CurrentStatus());
}

std::vector<std::string> LauncherTest::RootNames() const {
    std::vector<std::string> names;
    // Without an active scene the list is empty, so callers that search it simply find nothing.
    if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) {
        for (const engine::SceneObject* root : scene->GetRootObjects()) {
            names.push_back(root->name());
        }
    }
    return names;
}

}  // namespace launcher_test
