// Fuzzes the client's reading of a cached manifest, the whole road: the package's manifest
// operation finds the manifest and its signature in the cache, checks the signature with the
// package's public key, reads the manifest and takes it. The harness signs each input with the
// private half of that key, so that the check lets it through to the reader. The manifest is
// taken exactly when it reads, and names this package and version; with one bit of its
// signature changed, it is never taken.

#include <memory>
#include <string>

#include "engine/assets/AssetPackage.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Signature.h"
#include "engine/core/Player.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr const char* kPackage = "FuzzPackage";
constexpr const char* kVersion = "1";

// Nothing is served: a manifest refused from the cache is fetched again, and that fails at once.
class NoServer : public engine::IRemoteServices {
public:
    std::string GetRemoteMainURL(const std::string& fileName) override {
        return "http://127.0.0.1:9/" + fileName;
    }
    std::string GetRemoteFallbackURL(const std::string& fileName) override {
        return GetRemoteMainURL(fileName);
    }
};

struct Harness {
    Harness() {
        keys = *engine::GenerateSigningKeyPair();
        engine::AssetSystem::Initialize();
        package = engine::AssetSystem::CreatePackage(kPackage);
        const std::filesystem::path root = stg_fuzz::WorkFolder();
        engine::HostPlayModeParameters parameters;
        parameters.BuiltinFileSystemParameters =
            engine::FileSystemParameters::CreateDefaultBuiltinFileSystemParameters(
                {}, root / "builtin");
        parameters.CacheFileSystemParameters =
            engine::FileSystemParameters::CreateDefaultCacheFileSystemParameters(
                std::make_shared<NoServer>(), {}, root / "cache");
        parameters.ManifestPublicKey = keys.publicHex;
        Finish(package->InitializeAsync(parameters));
        manifests = root / "cache" / kPackage / "manifests";
        std::filesystem::create_directories(manifests);
    }

    template <class Operation>
    bool Finish(const std::shared_ptr<Operation>& operation) {
        for (int frame = 0; !operation->IsDone() && frame < 100000; ++frame) player.Step();
        stg_fuzz::Check(operation->IsDone(), "the operation ends");
        return operation->Status() == engine::EOperationStatus::Succeed;
    }

    // Whether the package takes `manifest`, cached with `signature`.
    bool Takes(std::string_view manifest, std::string_view signature) {
        stg_fuzz::WriteBytes(manifests / engine::ManifestFileName(kPackage, kVersion), manifest);
        stg_fuzz::WriteBytes(manifests / engine::ManifestSignatureFileName(kPackage, kVersion),
                             signature);
        return Finish(package->UpdatePackageManifestAsync(kVersion, 1));
    }

    engine::Player player;
    engine::SigningKeyPair keys;
    std::shared_ptr<engine::AssetPackage> package;
    std::filesystem::path manifests;
};

Harness& TheHarness() {
    static auto* harness = new Harness();  // lives for the process with its Player
    return *harness;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = TheHarness();
    const std::string_view manifest = stg_fuzz::AsText(data, size);
    std::string error;
    const std::optional<std::string> signature =
        engine::SignMessage(h.keys.privatePem, {data, size}, error);
    stg_fuzz::Check(signature.has_value(), "the harness signs");

    const std::optional<engine::PackageManifest> read =
        engine::PackageManifest::Parse({data, size}, error);
    const bool readable = read && read->package == kPackage && read->version == kVersion;
    stg_fuzz::Check(h.Takes(manifest, *signature) == readable,
                    "a signed manifest is taken exactly when it reads as this package's");
    if (readable) {
        std::string forged = *signature;
        forged[static_cast<std::size_t>(data[0]) % forged.size()] ^= 0x01;
        stg_fuzz::Check(!h.Takes(manifest, forged),
                        "a manifest under a changed signature is not taken");
    }
    return 0;
}
