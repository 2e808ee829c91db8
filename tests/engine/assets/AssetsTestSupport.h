#pragma once
// Shared by the asset tests: a temporary folder with a package source, the update server on
// loopback serving what stg-pack builds from it, the services a launcher would hand in (small
// test versions of them), and a Player stepped frame by frame until an operation is done.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPackage.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/Files.h"
#include "engine/assets/Services.h"
#include "engine/core/Player.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/TempFolder.h"
#include "tools/stg-pack/Pack.h"
#include "tools/stg-update-server/UpdateServer.h"

namespace assets_test {

namespace fs = std::filesystem;

using stg_test::RandomBytes;
using stg_test::TempFolder;
using stg_test::WriteFile;

// The main and fallback hosts are folders on the test server.
class TestRemote final : public engine::IRemoteServices {
public:
    TestRemote(std::string main, std::string fallback)
        : m_main(std::move(main)), m_fallback(std::move(fallback)) {}
    std::string GetRemoteMainURL(const std::string& fileName) override {
        return m_main + "/" + fileName;
    }
    std::string GetRemoteFallbackURL(const std::string& fileName) override {
        return m_fallback + "/" + fileName;
    }

private:
    std::string m_main;
    std::string m_fallback;
};

// Opens bundle data past the 32-byte head, as the launcher's decryption service does, and
// records what it was asked.
class OffsetDecryption final : public engine::IDecryptionServices {
public:
    engine::DecryptResult LoadAssetBundle(const engine::DecryptFileInfo& info) override;
    engine::DecryptResult LoadAssetBundleAsync(const engine::DecryptFileInfo& info) override;
    engine::DecryptResult LoadAssetBundleFallback(const engine::DecryptFileInfo& info) override;

    std::vector<engine::DecryptFileInfo> opened;  // every open, either form
    int fallbacks = 0;
    bool refuse = false;  // every open gives nothing
};

// The repeating XOR of manifests, both directions.
class XorManifest final : public engine::IManifestRestoreServices,
                          public engine::IManifestProcessServices {
public:
    explicit XorManifest(std::string key) : m_key(std::move(key)) {}
    std::vector<std::uint8_t> RestoreManifest(std::span<const std::uint8_t> data) override;
    std::vector<std::uint8_t> ProcessManifest(std::span<const std::uint8_t> data) override;

private:
    std::string m_key;
};

// What a downloader did.
struct DownloadRun {
    bool finished = false;
    engine::EOperationStatus status = engine::EOperationStatus::None;
    std::string error;
    int total = 0;
    std::vector<engine::DownloadUpdateData> updates;
    std::vector<engine::DownloadErrorData> errors;
};

class AssetsTest : public ::testing::Test {
protected:
    static constexpr const char* kPackage = "DefaultPackage";
    static constexpr const char* kManifestKey = "mfk";

    void SetUp() override;
    void TearDown() override;

    // ---- Source and server ---------------------------------------------------------------------
    // The sample content: bundles "entry" (two templates), "dlls" (a list and a module) and
    // "art" (a sprite the first template refers to). `moduleSeed` varies the module's bytes.
    void WriteSampleSource(unsigned moduleSeed = 1, bool withArt = true);
    // stg-pack into the served folder, with the test key and the XOR hook.
    stg::PackResult Pack(const std::string& version, const std::string& resourceVersion);
    std::string Host(const std::string& resourceVersion) const;

    // ---- Client --------------------------------------------------------------------------------
    // A fresh Player and asset system (what a new run of the program starts with).
    void Restart();
    std::shared_ptr<engine::AssetPackage> NewPackage();
    engine::HostPlayModeParameters Parameters(const std::string& resourceVersion);
    engine::HostPlayModeParameters Parameters(std::shared_ptr<engine::IRemoteServices> remote);
    // Steps frames until the operation is done; false after the deadline (a hang).
    bool Await(const std::shared_ptr<engine::AsyncOperationBase>& operation);
    bool StepUntil(const std::function<bool()>& done);
    // Initialise, request the version, update the manifest: each must succeed.
    std::shared_ptr<engine::AssetPackage> Patched(const std::string& resourceVersion);
    DownloadRun Download(engine::AssetPackage& package, int retries = 2,
                         engine::DownloadStallLimits stall = {});
    std::shared_ptr<engine::AssetHandle> Load(engine::AssetPackage& package,
                                              const std::string& path,
                                              const engine::TypeInfo& type);

    // ---- Cache ---------------------------------------------------------------------------------
    std::vector<std::string> CachedFiles() const;  // file names in the cache's bundle folder
    // Every cached file is a packed bundle whose bytes match what was packed.
    void ExpectSoundCache(const stg::PackResult& packed) const;

    std::unique_ptr<TempFolder> temp;
    fs::path base;
    fs::path source;
    fs::path served;
    fs::path cacheRoot;
    fs::path builtinRoot;
    std::string privateKey;
    std::string publicKey;
    std::unique_ptr<stg::UpdateServer> server;
    std::unique_ptr<engine::Player> player;
    std::shared_ptr<OffsetDecryption> decryption = std::make_shared<OffsetDecryption>();
    std::shared_ptr<XorManifest> manifestHook = std::make_shared<XorManifest>(kManifestKey);
};

}  // namespace assets_test
