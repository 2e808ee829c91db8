#pragma once
// Internal: the state of one package, shared by the package and its operations (which may
// outlive it), and the pieces of the operations that need it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPackage.h"
#include "engine/assets/Manifest.h"
#include "engine/net/HttpClient.h"

namespace engine::detail {

// The active manifest with its lookups.
struct ActiveManifest {
    PackageManifest manifest;
    std::unordered_map<std::string, std::size_t> bundleByName;  // index into manifest.bundles
    std::unordered_map<std::string, std::size_t> bundleOfAsset;
};

// A file of the manifest found in a file system.
struct LocatedFile {
    std::filesystem::path file;
    bool cached = false;  // in the cache (else built in)
    IDecryptionServices* decryption = nullptr;
};

struct PackageState : std::enable_shared_from_this<PackageState> {
    enum class Phase { Created, Initializing, Ready, Destroyed };

    explicit PackageState(std::string packageName) : name(std::move(packageName)) {}

    std::string name;
    Phase phase = Phase::Created;
    bool initialized = false;  // once an initialisation succeeded

    std::filesystem::path builtinFolder;  // "{built-in root}/{name}"
    std::filesystem::path cacheFolder;    // "{cache root}/{name}"
    std::shared_ptr<IRemoteServices> remote;
    std::shared_ptr<IDecryptionServices> builtinDecryption;
    std::shared_ptr<IDecryptionServices> cacheDecryption;
    std::shared_ptr<IManifestRestoreServices>
        builtinRestore;  // kept; built-in manifests are not read
    std::shared_ptr<IManifestRestoreServices> cacheRestore;
    std::string publicKey;

    std::shared_ptr<const ActiveManifest> manifest;
    std::unique_ptr<HttpClient> http;  // version and manifest requests
    struct OpenBundle {
        std::shared_ptr<AssetBundle> bundle;
        std::string file;  // the manifest's file it was opened from
    };
    std::map<std::string, OpenBundle, std::less<>> bundles;
    std::map<std::string, std::shared_ptr<AsyncOperationBase>, std::less<>> bundleLoads;
    std::vector<std::weak_ptr<AsyncOperationBase>> operations;  // aborted by a destroy
    int runningDownloads = 0;
    std::shared_ptr<AssetResolver> resolver;

    std::filesystem::path BundleFolder() const { return cacheFolder / "bundles"; }
    std::filesystem::path ManifestFolder() const { return cacheFolder / "manifests"; }

    // Remembers a running operation, so that a destroy can end it.
    void Track(const std::shared_ptr<AsyncOperationBase>& operation);
    // The error of an operation that cannot run on this package now; none when it can.
    std::optional<std::string> RefuseUnlessReady() const;

    void Activate(PackageManifest manifest);
    // The cache's file when it has the listed size, else the built-in one; none when neither.
    std::optional<LocatedFile> Locate(const ManifestBundle& bundle) const;
    // Locate, then the size and SHA-256 check; a cached file that fails is removed.
    std::optional<LocatedFile> LocateChecked(const ManifestBundle& bundle,
                                             std::string& error) const;
    // Opens a bundle at once (for asset references inside templates); none, logged, on failure.
    AssetBundle* OpenBundleNow(const std::string& bundleName, std::string& error);
    // Takes a freshly opened bundle after checking that it is the one the manifest names.
    bool Adopt(const ManifestBundle& listed, std::shared_ptr<AssetBundle> bundle,
               std::string& error);
    // The running open of a bundle, started when there is none; priorities only go up.
    std::shared_ptr<AsyncOperationBase> RequestBundle(const std::string& bundleName,
                                                      std::uint32_t priority);

    void Destroy();
};

// One GET with its fallback: the main address first, the fallback address when that fails
// (and differs). The result slot is shared with the HTTP callback, so a fetch dropped early never
// has a callback write into freed memory.
struct RemoteFetch {
    struct Result {
        bool done = false;
        HttpResult http;
    };
    RemoteFetch(PackageState& package, std::string fileName, std::string query, int timeoutSeconds);

    // Advances; true once the fetch has ended (ok() then says how).
    bool Poll();
    bool ok() const { return m_slot->done && m_slot->http.Ok(); }
    const std::string& body() const { return m_slot->http.body; }
    // Both failures when both addresses failed.
    const std::string& error() const { return m_error; }

private:
    void Send(const std::string& url);

    PackageState& m_package;
    std::string m_fileName;
    std::string m_query;
    int m_timeoutSeconds;
    std::string m_main;
    std::string m_fallback;
    bool m_onFallback = false;
    std::string m_error;
    std::shared_ptr<Result> m_slot;
};

HttpRequestOptions RequestOptions(int timeoutSeconds);

}  // namespace engine::detail
