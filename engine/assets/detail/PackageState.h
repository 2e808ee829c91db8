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

// What the cache knew of a file when it verified it. A file whose status no longer matches has
// been written or replaced since (a write changes the change time, whatever the modification
// time says), so it is hashed again before it counts as present.
struct VerifiedFile {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::string sha256;

    bool SameFileAs(const VerifiedFile& other) const {
        return size == other.size && modified == other.modified && changed == other.changed &&
               inode == other.inode && device == other.device;
    }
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
    std::uint64_t maxPackageVersionBytes = 0;
    std::uint64_t maxManifestBytes = 0;
    std::uint64_t maxSignatureBytes = 0;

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

    // The cache's record of verified bundle files, by file name; read at initialisation,
    // written when it changed (SaveVerified).
    std::map<std::string, VerifiedFile, std::less<>> verified;
    bool verifiedChanged = false;

    std::filesystem::path BundleFolder() const { return cacheFolder / "bundles"; }
    std::filesystem::path ManifestFolder() const { return cacheFolder / "manifests"; }
    // Files of the cache folder itself; their temporary files begin with the same name.
    std::filesystem::path VerifiedRecordFile() const { return cacheFolder / "verified.json"; }
    std::filesystem::path SequenceRecordFile() const { return cacheFolder / "installed-sequence"; }

    // The highest manifest sequence this cache has installed (0: none yet).
    std::uint64_t InstalledSequence() const;
    // Raises the installed sequence to `sequence`; false when the record cannot be written.
    bool RecordInstalledSequence(std::uint64_t sequence);

    void LoadVerified();
    void SaveVerified();
    // Notes that the cached `file` (in the bundle folder) has `sha256`, as it stands now.
    void RecordVerified(const std::filesystem::path& file, const std::string& sha256);
    void ForgetVerified(const std::string& fileName);
    // Whether the cached file of `bundle` is known to hold the listed bytes: its record matches
    // the file as it stands, or hashing it now does (which renews the record).
    bool CachedFileIsSound(const ManifestBundle& bundle, const std::filesystem::path& file);

    // Remembers a running operation, so that a destroy can end it.
    void Track(const std::shared_ptr<AsyncOperationBase>& operation);
    // The error of an operation that cannot run on this package now; none when it can.
    std::optional<std::string> RefuseUnlessReady() const;

    void Activate(PackageManifest manifest);
    // The cache's file when it has the listed size, else the built-in one; none when neither.
    std::optional<LocatedFile> Locate(const ManifestBundle& bundle) const;
    // Locate, then the size and SHA-256 check; a cached file that fails is removed.
    std::optional<LocatedFile> LocateChecked(const ManifestBundle& bundle, std::string& error);
    // Whether the downloader can leave `bundle` out: a sound cached file, or a built-in one of
    // the listed size. Clears the way for a download: removes a cached file that fails its check
    // and anything else (a folder) standing at the cached file's name, logging what it removed.
    bool PresentForDownload(const ManifestBundle& bundle);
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
    // `maxBytes`: the most body bytes held (0: no limit).
    RemoteFetch(PackageState& package, std::string fileName, std::string query, int timeoutSeconds,
                std::uint64_t maxBytes);

    // Advances; true once the fetch has ended (ok() then says how). Once it has ended, further
    // calls change nothing.
    bool Poll();
    bool ok() const { return m_slot->done && m_slot->http.Ok(); }
    // The body, handed over once.
    std::string TakeBody() { return std::move(m_slot->http.body); }
    // Both failures when both addresses failed.
    const std::string& error() const { return m_error; }

private:
    void Send(const std::string& url);

    PackageState& m_package;
    std::string m_fileName;
    std::string m_query;
    int m_timeoutSeconds;
    std::uint64_t m_maxBytes;
    std::string m_main;
    std::string m_fallback;
    bool m_onFallback = false;
    bool m_ended = false;
    std::string m_error;
    std::shared_ptr<Result> m_slot;
};

HttpRequestOptions RequestOptions(int timeoutSeconds);

}  // namespace engine::detail
