/*
 * Carries a package along its whole route for the asset tests: writes a source tree, packs and
 * signs it into a folder that a local server serves, then runs a client that initialises, updates
 * the manifest, downloads and loads. SetUp makes the key pair and the server first, since Pack
 * needs the private key and the server's address, and Parameters needs the matching public key.
 * Operations are waited for by stepping the player's frames. The cache folder outlives Restart, so
 * a test can look at what a second run finds there.
 */
#include "tests/engine/assets/AssetsTestSupport.h"

#include <chrono>
#include <stdexcept>

#include "engine/assets/Digest.h"
#include "engine/assets/Signature.h"
#include "engine/core/MainThread.h"
#include "tests/support/StepUntil.h"

namespace assets_test {

engine::DecryptResult OffsetDecryption::LoadAssetBundle(const engine::DecryptFileInfo& info) {
    // Recorded before refuse is looked at, so a refused open is counted too. A refusal is a result
    // with neither a bundle nor a pending request in it.
    opened.push_back(info);
    if (refuse) return {};
    return {engine::AssetBundle::LoadFromFile(info.FileLoadPath, info.FileLoadCRC,
                                              engine::kBundleHeadSize),
            nullptr};
}

engine::DecryptResult OffsetDecryption::LoadAssetBundleAsync(const engine::DecryptFileInfo& info) {
    opened.push_back(info);
    if (refuse) return {};
    // The async form fills the second slot of the result and leaves the bundle null; the
    // synchronous form does the reverse.
    return {nullptr, engine::AssetBundle::LoadFromFileAsync(info.FileLoadPath, info.FileLoadCRC,
                                                            engine::kBundleHeadSize)};
}

engine::DecryptResult OffsetDecryption::LoadAssetBundleFallback(const engine::DecryptFileInfo&) {
    // Only the call is counted: with an empty result the fallback cannot supply a bundle.
    ++fallbacks;
    return {};
}

namespace {
// XOR with a repeated key is its own inverse, which is why restoring and processing a manifest are
// the same call. With a three-character key, data[4] is combined with key[1]. The key must not be
// empty when there is data, as the remainder would then divide by zero.
std::vector<std::uint8_t> Xor(std::span<const std::uint8_t> data, const std::string& key) {
    std::vector<std::uint8_t> out(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        out[i] = data[i] ^ static_cast<std::uint8_t>(key[i % key.size()]);
    }
    return out;
}
}  // namespace

std::vector<std::uint8_t> XorManifest::RestoreManifest(std::span<const std::uint8_t> data) {
    return Xor(data, m_key);
}

std::vector<std::uint8_t> XorManifest::ProcessManifest(std::span<const std::uint8_t> data) {
    return Xor(data, m_key);
}

void AssetsTest::SetUp() {
    temp = std::make_unique<TempFolder>("stg-assets");
    base = temp->path();
    source = base / "source";
    served = base / "served";
    cacheRoot = base / "cache";
    builtinRoot = base / "builtin";
    fs::create_directories(served);
    // Runs work still posted from before, so that it does not land in the middle of this test.
    for (auto& work : engine::detail::TakePostedWork()) work();
    const std::optional<engine::SigningKeyPair> pair = engine::GenerateSigningKeyPair();
    ASSERT_TRUE(pair.has_value());
    privateKey = pair->privatePem;
    publicKey = pair->publicHex;
    stg::UpdateServerOptions options;
    options.root = served;
    server = std::make_unique<stg::UpdateServer>(options);
    ASSERT_TRUE(server->Start());
    Restart();
}

void AssetsTest::TearDown() {
    player.reset();  // ends the asset system and its HTTP clients before the server
    // TearDown also runs after a failed ASSERT in SetUp, when server or player may still be null;
    // resetting a null unique_ptr does nothing.
    server.reset();
    // Comes after player and server are gone, so that work posted while they shut down is run too.
    // The temporary folder goes last, as the served files and the cache lie in it.
    for (auto& work : engine::detail::TakePostedWork()) work();
    temp.reset();
}

void AssetsTest::WriteSampleSource(unsigned moduleSeed, bool withArt) {
    // Starts from an empty tree, so that a file of an earlier call, such as the sprite when
    // withArt is now false, is not left behind.
    fs::remove_all(source);
    WriteFile(source / "Assets/GameMain/Entry/Corvid.prefab",
              R"({"objects": [{"name": "Corvid", "components": [{"type": "assetstest.LogoHolder",
                 "fields": {"logo": {"asset": "Assets/Art/logo.sprite.json"}}}]}]})");
    WriteFile(source / "Assets/GameMain/Entry/Stage Craft.prefab",
              R"({"objects": [{"name": "Stage Craft"}, {"name": "Child", "parent": 0}]})");
    WriteFile(source / "Assets/GameMain/HotfixDlls/HotfixFileList.txt", R"(["Module.dll"])");
    WriteFile(source / "Assets/GameMain/HotfixDlls/Module.dll.bytes",
              RandomBytes(20000, moduleSeed));
    // The list is left open here and closed inside the package.json text below, so that the art
    // entry can be appended in between. Without art the Corvid prefab still refers to the sprite,
    // but no bundle lists it.
    std::string bundles = R"([{"name": "entry", "assets": ["Assets/GameMain/Entry/"]},
                              {"name": "dlls", "assets": ["Assets/GameMain/HotfixDlls/"]})";
    if (withArt) {
        WriteFile(source / "Assets/Art/logo.sprite.json", R"({"size": [64, 32]})");
        bundles += R"(, {"name": "art", "assets": ["Assets/Art/"]})";
    }
    WriteFile(source / "package.json",
              R"({"package": "DefaultPackage", "version": "1", "bundles": )" + bundles +
                  R"(], "versionFile": {"minAndVer": "1.0.0", "latestAndVer": "1.0.0"}})");
}

stg::PackResult AssetsTest::Pack(const std::string& version, const std::string& resourceVersion) {
    stg::PackOptions options;
    options.source = source;
    options.output = served;
    options.packageVersion = version;
    options.resourceVersion = resourceVersion;
    options.signingKeyPem = privateKey;
    options.manifestProcess = manifestHook;
    options.versionFields["updateUrl"] = server->BaseUrl();
    std::string error;
    std::optional<stg::PackResult> result = stg::BuildPackage(options, error);
    EXPECT_TRUE(result.has_value()) << error;
    // A failed build is reported by the EXPECT above and the caller goes on with an empty result,
    // as ASSERT cannot be used in a function that returns a value.
    return result.value_or(stg::PackResult{});
}

std::string AssetsTest::Host(const std::string& resourceVersion) const {
    return server->BaseUrl() + "/Android/" + resourceVersion;
}

void AssetsTest::Restart() {
    // The old player is destroyed before the new one is made; the assignment alone would build the
    // new one first, and two would exist for a moment.
    player.reset();
    player = std::make_unique<engine::Player>();
    ASSERT_TRUE(engine::AssetSystem::Initialize());
    // Generous: the tests count frames by events, not by the slice.
    engine::AssetSystem::SetOperationSystemMaxTimeSlice(std::chrono::milliseconds(1000));
}

std::shared_ptr<engine::AssetPackage> AssetsTest::NewPackage() {
    return engine::AssetSystem::CreatePackage(kPackage);
}

engine::HostPlayModeParameters AssetsTest::Parameters(const std::string& resourceVersion) {
    const std::string host = Host(resourceVersion);
    // Main and fallback are the same host here. A test that must tell them apart passes its own
    // remote to the overload below.
    return Parameters(std::make_shared<TestRemote>(host, host));
}

engine::HostPlayModeParameters AssetsTest::Parameters(
    std::shared_ptr<engine::IRemoteServices> remote) {
    engine::HostPlayModeParameters parameters;
    parameters.BuiltinFileSystemParameters =
        engine::FileSystemParameters::CreateDefaultBuiltinFileSystemParameters(decryption,
                                                                               builtinRoot);
    parameters.CacheFileSystemParameters =
        engine::FileSystemParameters::CreateDefaultCacheFileSystemParameters(std::move(remote),
                                                                             decryption, cacheRoot);
    // Both file systems get the hook that Pack processes manifests with, so the key is the same on
    // both sides. The explicit conversion makes the restore interface, not XorManifest, the type
    // that AddParameter is given.
    parameters.BuiltinFileSystemParameters.AddParameter(
        std::string(engine::kManifestServicesKey),
        std::shared_ptr<engine::IManifestRestoreServices>(manifestHook));
    parameters.CacheFileSystemParameters.AddParameter(
        std::string(engine::kManifestServicesKey),
        std::shared_ptr<engine::IManifestRestoreServices>(manifestHook));
    parameters.ManifestPublicKey = publicKey;
    return parameters;
}

bool AssetsTest::StepUntil(const std::function<bool()>& done) {
    return stg_test::StepUntil(*player, done);
}

bool AssetsTest::Await(const std::shared_ptr<engine::AsyncOperationBase>& operation) {
    return StepUntil([&operation] { return operation->IsDone(); });
}

std::shared_ptr<engine::AssetPackage> AssetsTest::Patched(const std::string& resourceVersion) {
    std::shared_ptr<engine::AssetPackage> package = engine::AssetSystem::TryGetPackage(kPackage);
    if (!package) package = NewPackage();
    auto init = package->InitializeAsync(Parameters(resourceVersion));
    // The steps are checked with EXPECT, so a failure is reported with its error and the package
    // is still returned.
    EXPECT_TRUE(Await(init));
    EXPECT_EQ(init->Status(), engine::EOperationStatus::Succeed) << init->Error();
    auto version = package->RequestPackageVersionAsync(true, 60);
    EXPECT_TRUE(Await(version));
    EXPECT_EQ(version->Status(), engine::EOperationStatus::Succeed) << version->Error();
    auto manifest = package->UpdatePackageManifestAsync(version->PackageVersion(), 60);
    EXPECT_TRUE(Await(manifest));
    EXPECT_EQ(manifest->Status(), engine::EOperationStatus::Succeed) << manifest->Error();
    return package;
}

DownloadRun AssetsTest::Download(engine::AssetPackage& package, int retries,
                                 engine::DownloadStallLimits stall) {
    DownloadRun run;
    auto downloader = package.CreateResourceDownloader(1000, retries, stall);
    run.total = downloader->TotalDownloadCount();
    // The callbacks write into the local run by reference, so they are valid only while this
    // function runs. They are set before BeginDownload so that no event is missed.
    downloader->SetDownloadUpdateCallback(
        [&run](const engine::DownloadUpdateData& data) { run.updates.push_back(data); });
    downloader->SetDownloadErrorCallback(
        [&run](const engine::DownloadErrorData& data) { run.errors.push_back(data); });
    downloader->BeginDownload();
    // This tells only whether the operation ended before the deadline; whether it succeeded is in
    // the status.
    run.finished = Await(downloader);
    run.status = downloader->Status();
    run.error = downloader->Error();
    return run;
}

std::shared_ptr<engine::AssetHandle> AssetsTest::Load(engine::AssetPackage& package,
                                                      const std::string& path,
                                                      const engine::TypeInfo& type) {
    auto handle = package.LoadAssetAsync(path, type);
    EXPECT_TRUE(Await(handle)) << path;
    return handle;
}

std::vector<std::string> AssetsTest::CachedFiles() const {
    std::vector<std::string> names;
    const fs::path folder = cacheRoot / kPackage / "bundles";
    // A folder that was never made counts as an empty cache.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so the names are sorted to let tests compare
    // whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

void AssetsTest::ExpectSoundCache(const stg::PackResult& packed) const {
    // An empty cache passes, so a test that expects files must check CachedFiles as well. The
    // first failed ASSERT ends this function but not the test that called it.
    for (const std::string& name : CachedFiles()) {
        const auto it =
            std::find_if(packed.bundles.begin(), packed.bundles.end(),
                         [&name](const stg::PackedBundle& b) { return b.file == name; });
        ASSERT_NE(it, packed.bundles.end()) << "not a packed bundle: " << name;
        const std::optional<engine::FileDigest> digest =
            engine::DigestFile(cacheRoot / kPackage / "bundles" / name);
        ASSERT_TRUE(digest.has_value()) << name;
        EXPECT_EQ(digest->sha256, it->sha256) << "corrupt cached file: " << name;
    }
}

}  // namespace assets_test
