#pragma once
// Asset packages with remote patching, in host-play mode: a package's files come from a built-in
// file system (a folder shipped with the program) or a cache file system (under the data folder)
// that downloads them from the update server.
//
// The road of a patch, each step an operation (AsyncOperation.h) with a status and an error text:
//
//     auto package = engine::AssetSystem::CreatePackage("DefaultPackage");    // AssetSystem.h
//     engine::HostPlayModeParameters parameters;
//     parameters.BuiltinFileSystemParameters =
//         engine::FileSystemParameters::CreateDefaultBuiltinFileSystemParameters(decryption);
//     parameters.CacheFileSystemParameters =
//         engine::FileSystemParameters::CreateDefaultCacheFileSystemParameters(remote, decryption);
//     parameters.CacheFileSystemParameters.AddParameter(engine::kManifestServicesKey, restore);
//     parameters.ManifestPublicKey = settings.manifestPublicKey;
//     package->InitializeAsync(parameters);                   // then, each after the last:
//     package->RequestPackageVersionAsync(true, 60);          //   version = op->PackageVersion()
//     package->UpdatePackageManifestAsync(version, 60);
//     auto downloader = package->CreateResourceDownloader(1000, 3);   // then BeginDownload()
//     package->ClearUnusedCacheFilesAsync();
//     auto handle = package->LoadAssetAsync<engine::TemplateAsset>("Assets/Entry/Corvid.prefab");
//
// Integrity: a manifest is used only after its Ed25519 signature has been checked with the
// public key given here, and only when its sequence number is not below the highest one the
// cache has installed (so a server cannot roll the package back to older signed content); a
// downloaded file enters the cache only after its size and SHA-256 match the manifest (until
// then it has a temporary name); a bundle file is checked again against its size and SHA-256
// each time it is opened, and a cached file that fails is removed and its load fails. So
// nothing that the signed manifest does not vouch for is ever loaded.
//
// A cached file is checked at the downloader too: the cache keeps a record of what it verified
// (size, modification and change times, inode), and a file whose record no longer matches is
// hashed again there, and fetched again when it fails, so a damaged cache heals in the same run.
//
// Main thread only. Packages belong to the asset system of this thread's Player.

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Services.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/net/HttpClient.h"

namespace engine {

namespace detail {
struct PackageState;
}

// The parameter key under which a file system takes its manifest-restore service.
inline constexpr std::string_view kManifestServicesKey = "MANIFEST_SERVICES";

class FileSystemParameters {
public:
    enum class Kind { None, Builtin, Cache };

    // Files shipped with the program: "{root}/{package name}/{file}". The default root is the
    // built-in resource folder's "Packages" (engine/templates/Resources.h).
    static FileSystemParameters CreateDefaultBuiltinFileSystemParameters(
        std::shared_ptr<IDecryptionServices> decryption = {}, std::filesystem::path root = {});
    // Downloaded files: "{root}/{package name}/bundles/{file}", manifests in ".../manifests".
    // The default root is "Packages" in Application::persistentDataPath().
    static FileSystemParameters CreateDefaultCacheFileSystemParameters(
        std::shared_ptr<IRemoteServices> remote,
        std::shared_ptr<IDecryptionServices> decryption = {}, std::filesystem::path root = {});

    // Adds a service under a key. The key known is kManifestServicesKey, taking a
    // std::shared_ptr<IManifestRestoreServices>; any other key or value type fails the package's
    // initialisation, so that a misspelt key is not silently ignored.
    void AddParameter(std::string key, std::any value);

    Kind kind = Kind::None;
    std::filesystem::path root;
    std::shared_ptr<IRemoteServices> remoteServices;
    // None opens bundle data at offset 0 of the file.
    std::shared_ptr<IDecryptionServices> decryptionServices;
    std::map<std::string, std::any> parameters;
};

struct HostPlayModeParameters {
    FileSystemParameters BuiltinFileSystemParameters =
        FileSystemParameters::CreateDefaultBuiltinFileSystemParameters();
    FileSystemParameters CacheFileSystemParameters;
    // 64 hexadecimal digits: the Ed25519 key that manifests must be signed with (the settings'
    // manifestPublicKey). Required: a package never reads an unsigned manifest.
    std::string ManifestPublicKey;
    // The most bytes held in memory for each fetched file: a longer answer fails its request.
    std::uint64_t MaxPackageVersionBytes = 1024;
    std::uint64_t MaxManifestBytes = std::uint64_t{16} << 20;
    std::uint64_t MaxSignatureBytes = 1024;
};

// When a bundle transfer counts as stalled: its speed stays below `lowSpeedBytesPerSecond` for
// `stallSeconds` on end. A transfer that keeps moving faster takes as long as it needs.
struct DownloadStallLimits {
    int stallSeconds = 30;
    std::uint64_t lowSpeedBytesPerSecond = 1024;
};

// ---- Operations
// ----------------------------------------------------------------------------------

class InitializationOperation final : public AsyncOperationBase {
public:
    explicit InitializationOperation(std::shared_ptr<detail::PackageState> package);

protected:
    void OnUpdate() override;

private:
    friend class AssetPackage;
    std::shared_ptr<detail::PackageState> m_package;
    HostPlayModeParameters m_parameters;
};

namespace detail {
struct RemoteFetch;
}

class RequestPackageVersionOperation final : public AsyncOperationBase {
public:
    RequestPackageVersionOperation(std::shared_ptr<detail::PackageState> package, bool appendTime,
                                   int timeoutSeconds);
    ~RequestPackageVersionOperation() override;
    // The version the server offers; empty until it succeeded.
    const std::string& PackageVersion() const { return m_version; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override;

private:
    std::shared_ptr<detail::PackageState> m_package;
    bool m_appendTime;
    int m_timeoutSeconds;
    std::unique_ptr<detail::RemoteFetch> m_fetch;
    std::string m_version;
};

class UpdatePackageManifestOperation final : public AsyncOperationBase {
public:
    UpdatePackageManifestOperation(std::shared_ptr<detail::PackageState> package,
                                   std::string version, int timeoutSeconds);
    ~UpdatePackageManifestOperation() override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override;

private:
    // Checks and takes manifest bytes as stored (scrambled) and their signature.
    bool Accept(const std::string& stored, const std::string& signature, std::string& error);

    std::shared_ptr<detail::PackageState> m_package;
    std::string m_version;
    int m_timeoutSeconds;
    std::unique_ptr<detail::RemoteFetch> m_manifestFetch;
    std::unique_ptr<detail::RemoteFetch> m_signatureFetch;
};

struct DownloadErrorData {
    std::string PackageName;
    std::string FileName;
    std::string ErrorInfo;
};

struct DownloadUpdateData {
    std::string PackageName;
    float Progress = 0.0f;
    int TotalDownloadCount = 0;
    int CurrentDownloadCount = 0;
    std::int64_t TotalDownloadBytes = 0;
    std::int64_t CurrentDownloadBytes = 0;
};

// Downloads every file the package's manifest needs and neither file system holds. Made by
// CreateResourceDownloader with its counts already known; BeginDownload starts it.
class ResourceDownloaderOperation final : public AsyncOperationBase {
public:
    // One file to fetch.
    struct Item {
        ManifestBundle bundle;
        std::string mainUrl;
        std::string fallbackUrl;
        std::filesystem::path final;      // the cache's file
        std::filesystem::path temporary;  // where it is downloaded to
        int attempts = 0;
        std::uint64_t received = 0;  // of the transfer under way
        bool done = false;
        std::optional<HttpResult> result;  // of the transfer that ended, until settled
    };
    ResourceDownloaderOperation(std::shared_ptr<detail::PackageState> package,
                                std::vector<Item> items, int downloadingMaxNumber,
                                int failedTryAgain, DownloadStallLimits stall);
    ~ResourceDownloaderOperation() override;

    int TotalDownloadCount() const { return static_cast<int>(m_items.size()); }
    std::int64_t TotalDownloadBytes() const { return m_totalBytes; }
    int CurrentDownloadCount() const { return m_doneCount; }
    std::int64_t CurrentDownloadBytes() const;

    // Once per file that still fails after its retries; the download then ends as failed and
    // the files not yet done are dropped (never left half in the cache).
    void SetDownloadErrorCallback(std::function<void(const DownloadErrorData&)> callback) {
        m_onError = std::move(callback);
    }
    // When the counts or bytes have moved, at most once per frame; the last report has every
    // file done.
    void SetDownloadUpdateCallback(std::function<void(const DownloadUpdateData&)> callback) {
        m_onUpdate = std::move(callback);
    }
    // Starts the downloads; later calls do nothing.
    void BeginDownload();

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override;

private:
    void Submit(std::size_t index);
    // Checks one arrived file and moves it into the cache, or retries it; false when it failed
    // for good (the operation has ended then).
    bool Settle(std::size_t index);
    void ReportProgress();
    void Release();

    friend class AssetPackage;
    std::shared_ptr<detail::PackageState> m_package;
    std::vector<Item> m_items;
    int m_maxParallel;
    int m_retries;
    DownloadStallLimits m_stall;
    std::int64_t m_totalBytes = 0;
    int m_doneCount = 0;
    std::int64_t m_doneBytes = 0;
    std::vector<std::size_t> m_arrived;  // indices, in the order their transfers ended
    std::function<void(const DownloadErrorData&)> m_onError;
    std::function<void(const DownloadUpdateData&)> m_onUpdate;
    std::pair<int, std::int64_t> m_reported{-1, -1};
    std::string m_failure;   // the file error being reported, which wins over a later abort
    bool m_counted = false;  // counted among the package's running downloads
    struct Transfers;
    std::unique_ptr<Transfers> m_transfers;
};

// Removes cached bundle files that the active manifest does not list (older versions, files
// left by an interrupted download), the manifests of other versions, and the temporary files
// of earlier runs.
class ClearCacheFilesOperation final : public AsyncOperationBase {
public:
    explicit ClearCacheFilesOperation(std::shared_ptr<detail::PackageState> package);
    // Files removed so far.
    int RemovedCount() const { return m_removed; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    std::shared_ptr<detail::PackageState> m_package;
    std::vector<std::filesystem::path> m_doomed;
    std::size_t m_next = 0;
    int m_removed = 0;
    std::string m_errors;
};

// The load of one asset. Done with Succeed and the asset, or Failed with the reason.
class AssetHandle final : public AsyncOperationBase {
public:
    AssetHandle(std::shared_ptr<detail::PackageState> package, std::string path,
                const TypeInfo& type);
    // The asset; none before success, and once its package is destroyed.
    Object* AssetObject() const { return m_asset.Get(); }
    template <class T>
    T* GetAssetObject() const {
        return dynamic_cast<T*>(AssetObject());
    }
    const std::string& LastError() const { return Error(); }
    const std::string& AssetPath() const { return m_path; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    friend class AssetPackage;
    std::shared_ptr<detail::PackageState> m_package;
    std::string m_path;
    const TypeInfo* m_type;
    std::shared_ptr<AsyncOperationBase> m_bundleLoad;
    Ref<Object> m_asset;
};

class DestroyOperation final : public AsyncOperationBase {
protected:
    void OnUpdate() override { Succeed(); }

private:
    friend class AssetPackage;
};

// ---- Package
// -------------------------------------------------------------------------------------

class AssetPackage {
public:
    // Made by AssetSystem::CreatePackage.
    explicit AssetPackage(std::string name);
    ~AssetPackage();
    AssetPackage(const AssetPackage&) = delete;
    AssetPackage& operator=(const AssetPackage&) = delete;

    const std::string& PackageName() const;
    // True once initialised (and not destroyed since).
    bool IsInitialized() const;
    // True from the call of DestroyAsync on.
    bool IsDestroyed() const;
    // The version of the active manifest; empty before a manifest update succeeded.
    std::string GetPackageVersion() const;

    // Sets up the two file systems. May be called again (a restart whose version file names
    // another host): the new parameters replace the old, the active manifest and open bundles
    // stay. Fails at once while an initialisation runs, or after DestroyAsync.
    std::shared_ptr<InitializationOperation> InitializeAsync(HostPlayModeParameters parameters);
    // GET "{main address}/{package}.version", with "?" and the time in milliseconds appended
    // when `appendTimeTicks` (so that no cache between answers an old version); the fallback
    // address when that fails. `timeoutSeconds` bounds each request; 0 or less: no bound.
    std::shared_ptr<RequestPackageVersionOperation> RequestPackageVersionAsync(
        bool appendTimeTicks = true, int timeoutSeconds = 60);
    // Makes the manifest of `packageVersion` the active one: from the cache when a verified copy
    // is there, else downloaded, unscrambled, verified and kept in the cache. A failure keeps the
    // manifest that was active.
    std::shared_ptr<UpdatePackageManifestOperation> UpdatePackageManifestAsync(
        std::string packageVersion, int timeoutSeconds = 60);
    // A downloader for the files of the active manifest that neither file system holds, at
    // most `downloadingMaxNumber` at a time, each tried again up to `failedTryAgain` times (main
    // and fallback address in turn), a transfer that stalls (`stall`) counting as failed. A
    // cached file whose verification record is stale is hashed here first (a damaged one is
    // removed and fetched again), and anything but a file in a bundle file's place is removed.
    // Without an active manifest it has failed already (and its counts are 0).
    std::shared_ptr<ResourceDownloaderOperation> CreateResourceDownloader(
        int downloadingMaxNumber, int failedTryAgain, DownloadStallLimits stall = {});
    std::shared_ptr<ClearCacheFilesOperation> ClearUnusedCacheFilesAsync();
    // Loads the asset listed at `path` as a `type`: its bundle is opened first (through the
    // decryption service), unless open already. Higher priorities go first.
    std::shared_ptr<AssetHandle> LoadAssetAsync(std::string path, const TypeInfo& type,
                                                std::uint32_t priority = 0);
    template <class T>
    std::shared_ptr<AssetHandle> LoadAssetAsync(std::string path, std::uint32_t priority = 0) {
        return LoadAssetAsync(std::move(path), *TypeInfo::Of<T>(), priority);
    }
    // Whether the active manifest lists an asset at `path`; false without one.
    bool IsListed(std::string_view path) const;
    // Ends every running operation of the package as failed, closes its bundles (Refs to their
    // assets read as none) and forgets its manifest; the operation completes in the next frame.
    std::shared_ptr<DestroyOperation> DestroyAsync();

private:
    std::shared_ptr<detail::PackageState> m_state;
};

}  // namespace engine
