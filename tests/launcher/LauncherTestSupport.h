#pragma once
// Shared by the launcher's tests: a temporary folder; packages made with stg-pack (the packed
// sample game, or a copy of its source changed by the test) served by the update server on
// loopback; the launcher object built from its built-in template in a Player on virtual time; and
// the statuses the machine went through, read from the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "launcher/HotfixStatus.h"
#include "launcher/LauncherSettings.h"
#include "tests/support/TempFolder.h"
#include "tools/stg-pack/Pack.h"
#include "tools/stg-update-server/UpdateServer.h"

class StgHotfixComponent;

namespace launcher_test {

namespace fs = std::filesystem;

using stg_test::TempFolder;
using stg_test::WriteFile;

// The sample's test-only signing key (sample/keys/), which signs its manifests and version file.
std::string SampleSigningKey();

// The statuses of every "New Status: " line, in order.
std::vector<std::string> StatusLines(const engine::CaptureSink& sink);

// The launcher in a Player on virtual time, against an update server on loopback that serves
// `served`. The settings are the defaults (the sample's test keys) with both version-file
// addresses on the server.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Packages ------------------------------------------------------------------------------
    // The packed sample game, copied into the served folder, its version file naming this server.
    void ServeSamplePackage();
    // Packs a copy of the sample game's source after `change` has edited it (the folder is
    // given), into the served folder, with the modules of the encrypted list encrypted and
    // `transform` (if any) run after the encryption; writes the version file.
    void ServeChangedSample(const std::function<void(const fs::path& source)>& change,
                            std::optional<stg::AssetTransform> transform = std::nullopt);
    // Rewrites the version file with the sample's fields, this server's address and `fields`,
    // signed with the sample's key as stg-pack signs it.
    void WriteVersionFile(const std::map<std::string, std::string>& fields = {});
    // Serves `body` as the version file, with a good signature of exactly those bytes.
    void WriteSignedVersionBody(const std::string& body);
    std::string VersionFileUrl() const;

    // ---- Launcher ------------------------------------------------------------------------------
    // A fresh Player (a new run of the program: the application version, the platform and the data
    // folder are the run before's, the rest starts afresh) with the launcher object in its scene.
    engine::SceneObject* StartLauncher();
    StgHotfixComponent& Hotfix();
    // Steps frames until `done`; false after the deadline (a hang, not a slow machine: the
    // deadline is far beyond what the work needs).
    bool StepUntil(const std::function<bool()>& done);
    // Steps until the status machine reaches `status`, or a failure status when that is not the
    // one waited for.
    bool StepUntilStatus(HotfixStatus status);
    // Steps until "OnStagecraftInited!!" has been logged and the stage stands.
    bool StepUntilHandOff();
    std::vector<std::string> Statuses() const { return StatusLines(log.sink()); }
    // Names of the active scene's root objects, in sibling order.
    std::vector<std::string> RootNames() const;

    mutable engine::ScopedLogCapture log;
    std::unique_ptr<TempFolder> temp;
    fs::path served;
    fs::path data;
    std::unique_ptr<stg::UpdateServer> server;
    std::unique_ptr<engine::Player> player;
    engine::SceneObject* launcher = nullptr;
    // Handed to the launcher's entry by StartLauncher.
    LauncherSettings settings;
};

// The statuses of a whole road, "Init" to "HotfixFinished".
std::vector<std::string> FullRoad();

}  // namespace launcher_test
