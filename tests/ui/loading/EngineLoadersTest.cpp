// The loaders LumoLoadDI starts with: built-in resources, and the asset system's default package
// (packed with stg-pack and served on loopback, as a patched game has it).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPackage.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/Signature.h"
#include "engine/core/Log.h"
#include "engine/templates/Resources.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/StepUntil.h"
#include "tests/support/TempFolder.h"
#include "tools/stg-pack/Pack.h"
#include "tools/stg-update-server/UpdateServer.h"
#include "ui/loading/EngineLoaders.h"
#include "ui/loading/LumoLoadHelper.h"

namespace loadingtest {
namespace {

namespace fs = std::filesystem;
using LumoFramework::EngineLoaders;
using LumoFramework::LumoLoadHelper;
using stg_test::WriteFile;

// Steps the player until the task completes, then hands over its result. The task comes by
// reference because the lambda polls it between frames, so callers keep it in a named variable; a
// temporary would not bind.
template <class T>
T Finish(engine::Player& player, engine::Task<T>& task) {
    EXPECT_TRUE(stg_test::StepUntil(player, [&task] { return task.IsCompleted(); }));
    return task.Result();
}

// ---- Built-in resources
// --------------------------------------------------------------------------

class BuiltinLoadersTest : public stg_test::PlayerTest {
protected:
    // Writes both files before pointing the resources at the folder. The temp folder is declared
    // further down but is already built, since members are initialised before this body runs.
    BuiltinLoadersTest() {
        WriteFile(m_temp.path() / "UI/Panel.json", R"({"objects": [{"name": "Panel"}]})");
        WriteFile(m_temp.path() / "icon.sprite.json", R"({"size": [16, 16]})");
        engine::Resources::SetFolder(m_temp.path());
    }
    // The resource folder is global state. This body runs before the temp folder member is
    // destroyed, so the resources let go of the path while it still exists, and the next test
    // starts with none set.
    ~BuiltinLoadersTest() override { engine::Resources::SetFolder({}); }

    stg_test::TempFolder m_temp{"ui_loading"};
    engine::ScopedLogCapture log;
};

// Package and resource name join into one path, as "UI" and "Panel" do into "UI/Panel". Both load
// forms must return the same object, and a name that exists at the root must not be found under
// "UI".
TEST_F(BuiltinLoadersTest, BothFormsLoadBuiltInResourcesUnderPackageSlashResource) {
    auto* panel = LumoLoadHelper::LoadAsset<engine::TemplateAsset>("UI", "Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->assetPath(), "UI/Panel");
    engine::Task<engine::TemplateAsset*> again =
        LumoLoadHelper::LoadAssetAsync<engine::TemplateAsset>("UI", "Panel");
    EXPECT_EQ(Finish(player, again), panel);

    // "" and "Default" are no folder; the one-name forms are the empty package.
    engine::Task<engine::Sprite*> sprite = LumoLoadHelper::LoadAssetAsync<engine::Sprite>("icon");
    auto* icon = Finish(player, sprite);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->assetPath(), "icon");
    EXPECT_EQ(LumoLoadHelper::LoadAsset<engine::Sprite>("Default", "icon"), icon);

    EXPECT_EQ(LumoLoadHelper::LoadAsset<engine::Sprite>("UI", "icon"), nullptr);
    EXPECT_TRUE(log->Contains("no built-in Sprite \"UI/icon\""));

    // Built-in resources stay with their folder: their handle is 0 and nothing is held.
    for (int i = 0; i < 2; ++i) LumoLoadHelper::Release(panel);
    for (int i = 0; i < 2; ++i) LumoLoadHelper::Release(icon);
    EXPECT_EQ(EngineLoaders::HeldCount(), 0u);
    // The failed "UI/icon" load above does write to the log, but below error level, so it does not
    // count here. Releasing each resource twice logs no error either.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

// Unlike a load, a check for a missing resource must write nothing at all, at any level. The ".."
// case must come back as invalid, so a package name cannot step out of the resource folder.
TEST_F(BuiltinLoadersTest, VerificationFindsBuiltInResourcesQuietly) {
    const struct {
        const char* pkgName;
        const char* resName;
        bool valid;
    } cases[] = {
        {"UI", "Panel", true}, {"", "icon", true},       {"Default", "icon", true},
        {"UI", "icon", false}, {"UI", "Missing", false}, {"..", "secret", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pkgName) + " " + c.resName);
        EXPECT_EQ(LumoLoadHelper::VerifyAssetValidity(c.pkgName, c.resName), c.valid);
    }
    EXPECT_TRUE(log->Records().empty());
}

// ---- The default package
// ---------------------------------------------------------------------------

// Opens bundle data past the 32-byte head that stg-pack writes.
class HeadOffsetDecryption final : public engine::IDecryptionServices {
public:
    // The result has a slot for a loaded bundle and one for a pending request; this form fills the
    // first. The offset makes reading start at the bundle data, and without it the head would be
    // taken for bundle content.
    engine::DecryptResult LoadAssetBundle(const engine::DecryptFileInfo& info) override {
        return {engine::AssetBundle::LoadFromFile(info.FileLoadPath, info.FileLoadCRC,
                                                  engine::kBundleHeadSize),
                nullptr};
    }
    // Leaves the bundle slot null and returns the pending request in the second slot.
    engine::DecryptResult LoadAssetBundleAsync(const engine::DecryptFileInfo& info) override {
        return {nullptr, engine::AssetBundle::LoadFromFileAsync(info.FileLoadPath, info.FileLoadCRC,
                                                                engine::kBundleHeadSize)};
    }
    // An empty result offers neither a bundle nor a request.
    engine::DecryptResult LoadAssetBundleFallback(const engine::DecryptFileInfo&) override {
        return {};
    }
};

// Appends the file name to one fixed base, so main and fallback requests go to the same server.
class FixedRemote final : public engine::IRemoteServices {
public:
    explicit FixedRemote(std::string host) : m_host(std::move(host)) {}
    std::string GetRemoteMainURL(const std::string& file) override { return m_host + "/" + file; }
    std::string GetRemoteFallbackURL(const std::string& file) override {
        return m_host + "/" + file;
    }

private:
    std::string m_host;
};

// The packed and served package; it outlives the Player, whose HTTP clients go first.
struct ServedPackage {
    // The steps build on each other: sources are written, a key pair is made, the packer signs
    // with the private half, and the server starts on the packer's output. A constructor cannot
    // use the fatal ASSERT forms, hence EXPECT throughout.
    ServedPackage() {
        const fs::path source = temp.path() / "source";
        WriteFile(source / "UI/Shop.prefab", R"({"objects": [{"name": "Shop"}]})");
        WriteFile(source / "coin.sprite.json", R"({"size": [8, 8]})");
        // One bundle takes the whole "UI/" folder and the sprite at the root. The resource version
        // "3" returns as the last part of the download address in SetUp, so the two must change
        // together.
        WriteFile(source / "package.json",
                  R"({"package": "DefaultPackage", "version": "1", "resourceVersion": "3",
                      "bundles": [{"name": "ui", "assets": ["UI/", "coin.sprite.json"]}]})");
        const std::optional<engine::SigningKeyPair> keys = engine::GenerateSigningKeyPair();
        EXPECT_TRUE(keys.has_value());
        // Kept for the package's manifest check, which needs the public half of the pair that
        // signed it.
        publicKey = keys->publicHex;
        stg::PackOptions options;
        options.source = source;
        options.output = temp.path() / "served";
        options.signingKeyPem = keys->privatePem;
        std::string error;
        EXPECT_TRUE(stg::BuildPackage(options, error).has_value()) << error;
        stg::UpdateServerOptions serverOptions;
        serverOptions.root = options.output;
        server = std::make_unique<stg::UpdateServer>(serverOptions);
        EXPECT_TRUE(server->Start());
    }

    // Declared first and so destroyed last: the server stops before the folder it serves is
    // removed.
    stg_test::TempFolder temp{"ui_loading_package"};
    std::string publicKey;
    std::unique_ptr<stg::UpdateServer> server;
};

// Base order matters here. ServedPackage comes first, so it is built before the player and
// destroyed after it; swapping the two would take the server away while the player still runs.
class PackageLoadersTest : private ServedPackage, public stg_test::PlayerTest {
protected:
    // Brings the package to the state a running game would have: initialised, version known,
    // manifest loaded, bundles downloaded. Each step needs the one before it, so each is asserted
    // and a failure ends the setup.
    void SetUp() override {
        ASSERT_TRUE(engine::AssetSystem::Initialize());
        engine::AssetSystem::SetOperationSystemMaxTimeSlice(std::chrono::milliseconds(1000));
        package = engine::AssetSystem::CreatePackage("DefaultPackage");
        engine::HostPlayModeParameters parameters;
        // One decryption object serves both file systems, so bundles open the same way from
        // either.
        const auto decryption = std::make_shared<HeadOffsetDecryption>();
        parameters.BuiltinFileSystemParameters =
            engine::FileSystemParameters::CreateDefaultBuiltinFileSystemParameters(
                decryption, temp.path() / "builtin");
        parameters.CacheFileSystemParameters =
            engine::FileSystemParameters::CreateDefaultCacheFileSystemParameters(
                std::make_shared<FixedRemote>(server->BaseUrl() + "/Android/3"), decryption,
                temp.path() / "cache");
        parameters.ManifestPublicKey = publicKey;
        ASSERT_TRUE(Succeeds(package->InitializeAsync(parameters)));
        // Kept in a variable because the version it reports, valid once it has succeeded, names
        // the manifest to fetch next.
        auto version = package->RequestPackageVersionAsync();
        ASSERT_TRUE(Succeeds(version));
        ASSERT_TRUE(Succeeds(package->UpdatePackageManifestAsync(version->PackageVersion())));
        auto downloader = package->CreateResourceDownloader(4, 1);
        downloader->BeginDownload();
        ASSERT_TRUE(Succeeds(downloader));
        // Comes last, so the loaders find a default package whose bundles are already in the
        // cache.
        engine::AssetSystem::SetDefaultPackage(package);
    }

    // Steps the player until the operation ends and returns whether it succeeded, for the caller
    // to assert on. The EXPECT inside adds the operation's own error text, which the caller's
    // assertion could not show.
    bool Succeeds(const std::shared_ptr<engine::AsyncOperationBase>& operation) {
        const bool done = stg_test::StepUntil(player, [&] { return operation->IsDone(); });
        EXPECT_EQ(operation->Status(), engine::EOperationStatus::Succeed) << operation->Error();
        return done && operation->Status() == engine::EOperationStatus::Succeed;
    }

    std::shared_ptr<engine::AssetPackage> package;
};

// Assets are asked for without their extensions. Each asynchronous load is held from its
// completion until it is released, singly or all at once, and the held count follows from 2 to 1
// to 0.
TEST_F(PackageLoadersTest,
       AsynchronousLoadsComeFromTheDefaultPackageAndHoldTheirLoadUntilReleased) {
    engine::Task<engine::TemplateAsset*> shop =
        LumoLoadHelper::LoadAssetAsync<engine::TemplateAsset>("UI", "Shop");
    engine::TemplateAsset* template_ = Finish(player, shop);
    ASSERT_NE(template_, nullptr) << "found as UI/Shop.prefab";
    EXPECT_EQ(template_->rootName(), "Shop");
    engine::Task<engine::Sprite*> coin = LumoLoadHelper::LoadAssetAsync<engine::Sprite>("coin");
    engine::Sprite* sprite = Finish(player, coin);
    ASSERT_NE(sprite, nullptr) << "found as coin.sprite.json";
    EXPECT_EQ(EngineLoaders::HeldCount(), 2u);

    EXPECT_TRUE(LumoLoadHelper::VerifyAssetValidity("UI", "Shop"));
    EXPECT_TRUE(LumoLoadHelper::VerifyAssetValidity("coin"));
    // The sprite lies at the package root, so asking for it under "UI" must fail.
    EXPECT_FALSE(LumoLoadHelper::VerifyAssetValidity("UI", "coin"));

    LumoLoadHelper::Release(template_);
    // Down by exactly one from 2, which also shows that the validity checks above held nothing.
    EXPECT_EQ(EngineLoaders::HeldCount(), 1u);
    LumoLoadHelper::ReleaseAll();
    EXPECT_EQ(EngineLoaders::HeldCount(), 0u);
}

}  // namespace
}  // namespace loadingtest
