// Downloading a package of 200 bundles of 256 KiB from the update server on loopback: the
// package downloader (parallel transfers, each file checked against its SHA-256 and moved into
// the cache) against the baseline of `curl` fetching the same files in parallel from the same
// server. Each iteration runs both, in turns (bench/support/Compare.h), ours on a fresh cache.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "bench/support/Compare.h"
#include "engine/assets/AssetPackage.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/Signature.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "tools/stg-pack/Pack.h"
#include "tools/stg-update-server/UpdateServer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBundles = 200;
constexpr std::size_t kBundleBytes = 256 * 1024;

class Remote final : public engine::IRemoteServices {
public:
    explicit Remote(std::string host) : m_host(std::move(host)) {}
    std::string GetRemoteMainURL(const std::string& file) override { return m_host + "/" + file; }
    std::string GetRemoteFallbackURL(const std::string& file) override {
        return m_host + "/" + file;
    }

private:
    std::string m_host;
};

// The served package, the server and curl's list of files, made once.
struct Fixture {
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "stg-assets-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        base = pattern;
        const fs::path source = base / "source";
        std::mt19937 random(7);
        std::string bundles;
        for (int i = 0; i < kBundles; ++i) {
            const std::string path = "Assets/Data/blob" + std::to_string(i) + ".bytes";
            fs::create_directories((source / path).parent_path());
            std::string bytes(kBundleBytes, '\0');
            for (char& c : bytes) c = static_cast<char>(random() & 0xff);
            std::ofstream(source / path, std::ios::binary) << bytes;
            bundles += std::string(i == 0 ? "" : ",") + R"({"name": "b)" + std::to_string(i) +
                       R"(", "assets": [")" + path + "\"]}";
        }
        std::ofstream(source / "package.json")
            << R"({"package": "DefaultPackage", "version": "1", "resourceVersion": "1",
                   "bundles": [)" +
                   bundles + "]}";
        const auto pair = engine::GenerateSigningKeyPair();
        publicKey = pair->publicHex;
        stg::PackOptions options;
        options.source = source;
        options.output = base / "served";
        options.signingKeyPem = pair->privatePem;
        std::string error;
        const auto packed = stg::BuildPackage(options, error);
        if (!packed) std::abort();

        stg::UpdateServerOptions serverOptions;
        serverOptions.root = base / "served";
        serverOptions.threads = 64;
        server = std::make_unique<stg::UpdateServer>(serverOptions);
        if (!server->Start()) std::abort();
        host = server->BaseUrl() + "/Android/1";

        std::ofstream config(base / "curl.cfg");
        for (const auto& bundle : packed->bundles) {
            config << "url = \"" << host << "/" << bundle.file << "\"\n"
                   << "output = \"" << (base / "curl" / bundle.file).string() << "\"\n";
        }
    }
    ~Fixture() {
        server.reset();
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    fs::path base;
    std::string publicKey;
    std::string host;
    std::unique_ptr<stg::UpdateServer> server;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void StepUntilDone(engine::Player& player, const engine::AsyncOperationBase& operation) {
    while (!operation.IsDone()) {
        player.StepFrames(1);
        std::this_thread::yield();
    }
}

// curl fetching every bundle, `parallel` at a time, into a fresh folder.
void CurlFetch(const Fixture& fixture, long parallel) {
    fs::remove_all(fixture.base / "curl");
    fs::create_directories(fixture.base / "curl");
    const std::string command =
        "curl --silent --show-error --no-progress-meter --fail --parallel --parallel-max " +
        std::to_string(parallel) + " --config \"" + (fixture.base / "curl.cfg").string() + "\"";
    if (std::system(command.c_str()) != 0) std::abort();
}

void BM_Download200BundlesOf256KiB(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    const long parallel = state.range(0);
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    stg::bench::Comparison compare(state, {"curl --parallel"});
    for (auto _ : state) {
        const fs::path cache = fixture.base / "cache";
        fs::remove_all(cache);
        engine::Player player;
        engine::AssetSystem::Initialize();
        auto package = engine::AssetSystem::CreatePackage("DefaultPackage");
        engine::HostPlayModeParameters parameters;
        parameters.CacheFileSystemParameters =
            engine::FileSystemParameters::CreateDefaultCacheFileSystemParameters(
                std::make_shared<Remote>(fixture.host), nullptr, cache);
        parameters.ManifestPublicKey = fixture.publicKey;
        auto init = package->InitializeAsync(parameters);
        StepUntilDone(player, *init);
        auto manifest = package->UpdatePackageManifestAsync("1", 60);
        StepUntilDone(player, *manifest);
        auto downloader = package->CreateResourceDownloader(static_cast<int>(parallel), 0);
        if (downloader->TotalDownloadCount() != kBundles) std::abort();

        compare.Measure(
            [&] {
                downloader->BeginDownload();
                StepUntilDone(player, *downloader);
            },
            [&] { CurlFetch(fixture, parallel); });
        if (downloader->Status() != engine::EOperationStatus::Succeed) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * kBundles *
                            static_cast<std::int64_t>(kBundleBytes));
}
BENCHMARK(BM_Download200BundlesOf256KiB)
    ->Arg(8)
    ->Arg(32)
    ->Apply(stg::bench::Paired)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
