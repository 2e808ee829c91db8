#pragma once
// The hot-update status machine: brings the game's content up to date and loads its code before
// the hot-loaded game starts.
//
// The road, one status per step, each entered through its EnterStatus method:
//
//   Init                       create the default package "DefaultPackage" unless it exists
//   CheckVersion               GET the version file; an old application stops at AppNeedsUpdate,
//                              an unreachable or unreadable file at GetVersionFailed
//   InitResource               host-play mode against "{updateUrl}/Android/{resource version}"
//   GetResourceStaticVersion   the package version the server offers
//   GetResourceManifest        the signed manifest of that version
//   CreateResourceDownloader   0.5 s later: the files the manifest needs (none: skip the download)
//   StartDownloadPatch         download them
//   PatchDownloaded            0.1 s later: clear cached bundles the manifest no longer lists
//   LoadDlls                   register the metadata files, load the hot-update modules
//   HotfixFinished             0.3 s later: the base component hands control to the game
//
// Any failure after the version check enters Failed, which destroys the default package; nothing
// moves on until StartHotfix() runs the road again. Every status change goes through
// SetCurrentStatus, which logs "New Status: <name>", reports "fail_hotfix" for Failed and
// GetVersionFailed, and raises OnUpdateStatus before it returns, so a listener that restarts the
// machine runs the restart inside that call.
//
// Attempts: each Init starts an attempt. Work still under way from an earlier attempt (a load, a
// download, a wait) is dropped when it ends, and only the first failure of an attempt enters
// Failed. A retry waits until the previous attempt's package is destroyed before it makes a new
// one, so a late tear-down never takes the package the retry uses.
//
// Security: modules are loaded only from the default package, whose manifest signature and file
// hashes the asset system has checked; never from a path.
//
// Settings (LauncherSettings, handed over by the entry component; the defaults until then): the
// version-file base addresses, the module key and IV seeds, the manifest key and the manifest
// public key. None of them is ever logged: the version-file address shows as
// "<version-file address>?<ticks>".
//
// Main thread only: the steps are routines of this component, and the asset system, the HTTP
// client and the downloader report on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetPackage.h"
#include "engine/assets/Services.h"
#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/net/HttpClient.h"
#include "launcher/HotfixStatus.h"
#include "launcher/LauncherSettings.h"
#include "launcher/VersionInfo.h"

namespace engine {
class TextAsset;
namespace hotload {
class Module;
}
}  // namespace engine

class StgHotfixComponent : public engine::Component {
public:
    // Where the package's remote files live: "{host}/{file name}" on either host.
    class RemoteServices final : public engine::IRemoteServices {
    public:
        RemoteServices(std::string defaultHostServer, std::string fallbackHostServer)
            : _defaultHostServer(std::move(defaultHostServer)),
              _fallbackHostServer(std::move(fallbackHostServer)) {}
        std::string GetRemoteMainURL(const std::string& fileName) override;
        std::string GetRemoteFallbackURL(const std::string& fileName) override;

    private:
        std::string _defaultHostServer;
        std::string _fallbackHostServer;
    };

    // ---- Settings -----------------------------------------------------------------------------
    // The settings the road runs with; each step reads them when it begins.
    void SetSettings(LauncherSettings settings) { m_Settings = std::move(settings); }
    const LauncherSettings& Settings() const { return m_Settings; }

    // ---- Status -------------------------------------------------------------------------------
    HotfixStatus CurrentStatus() const { return _currentStatus; }
    // The one way a status changes (see above).
    void SetCurrentStatus(HotfixStatus value);

    // Raised on every status change, inside SetCurrentStatus.
    engine::Listeners<void(HotfixStatus)>& OnUpdateStatus() { return _onUpdateStatus; }
    // Raised on download progress: total bytes, bytes so far.
    engine::Listeners<void(std::int64_t totalBytes, std::int64_t currentBytes)>&
    OnUpdateDownloadStatus() {
        return _onUpdateDownloadStatus;
    }

    // ---- What the road found ------------------------------------------------------------------
    // The package version whose manifest was last updated.
    std::string LatestPackageVersion;
    // The downloader's last progress report.
    std::int32_t TotalDownloadCount = 0;
    std::int32_t CurrentDownloadCount = 0;
    std::int64_t TotalDownloadSizeBytes = 0;
    std::int64_t CurrentDownloadSizeBytes = 0;
    // LoadDlls: the modules still to load, in list order, and the counts of listed and loaded
    // modules and metadata files.
    std::vector<std::string> hotfixDllsList;
    std::int32_t DllTotalProgress = 0;
    std::int32_t DllLoadedProgress = 0;
    std::int32_t AotTotalProgress = 0;
    std::int32_t AotLoadedProgress = 0;
    // The loaded modules whose listed name begins with "Corvid.Nebo", by listed name.
    std::map<std::string, const engine::hotload::Module*> CorvidAssemblies;
    // The version file's record: none while it is fetched and after a failed fetch.
    std::optional<VersionInfo> versionInfo;
    // AppUpdateTypes: 0 none, 1 forced, 2 optional.
    std::int32_t AppUpdateType = 0;

    // ---- Steps --------------------------------------------------------------------------------
    // Logs "StgHotfixComponent.StartHotfix" and enters Init, from any status.
    void StartHotfix();
    void EnterStatusInit();
    void EnterStatusCheckVersion();
    void EnterStatusInitResource();
    void EnterStatusGetResourceStaticVersion();
    void EnterStatusGetResourceManifest(std::string packageVersion);
    void EnterStatusCreateResourceDownloader(std::string packageVersion);
    void EnterStatusStartDownloadPatch(
        std::shared_ptr<engine::ResourceDownloaderOperation> downloader);
    void EnterStatusPatchDownloaded();
    void EnterStatusLoadDlls();
    void EnterStatusHotfixFinished();
    // Ignored when this attempt has failed already.
    void EnterStatusFailed();
    // Sets GetVersionFailed; the machine itself does not call it.
    void EnterStatusGetVersionFailed();

    // The downloader's callbacks.
    void OnUpdateDownloadFailed(const std::string& fileName, const std::string& error);
    void OnUpdateDownloadProgress(std::int32_t totalDownloadCount,
                                  std::int32_t currentDownloadCount,
                                  std::int64_t totalDownloadBytes,
                                  std::int64_t currentDownloadBytes);

    // While the status is LoadDlls: enters HotfixFinished once every listed file has loaded, or
    // Failed once every metadata file has been tried and one of them failed.
    void Update() override;

private:
    // Sets `status`; false when a listener started another attempt meanwhile (the caller's step
    // then goes no further).
    bool Enter(HotfixStatus status);
    // Whether the application needs an update; sets AppUpdateType.
    bool CheckAppNeedsUpdate();
    // The default package, made (with the asset system) unless it exists; none while the
    // previous attempt's package is still being destroyed.
    bool EnsureDefaultPackage();
    engine::HostPlayModeParameters PackageParameters() const;

    // Routines.
    engine::Routine CheckVersionRoutine(std::uint64_t attempt);
    engine::Routine InitResourceRoutine(std::uint64_t attempt);
    engine::Routine AwaitOperation(std::uint64_t attempt,
                                   std::shared_ptr<engine::AsyncOperationBase> operation,
                                   std::function<void()> then);
    engine::Routine AfterRealSeconds(std::uint64_t attempt, double seconds,
                                     std::function<void()> then);
    engine::Routine TearDown(std::shared_ptr<engine::AssetPackage> package);

    // LoadDlls.
    void LoadMetadataFiles(std::uint64_t attempt);
    void LoadHotfixFiles(std::uint64_t attempt);
    void LoadHotfixDll(std::uint64_t attempt, std::size_t idx);
    // Loads a text asset of the default package; `then` gets it, or none after a failure, unless
    // the attempt is over by then.
    void LoadText(std::uint64_t attempt, const std::string& path,
                  std::function<void(const engine::TextAsset*)> then);
    // Decrypts (when the name is listed as encrypted) and loads one module; false with `error`.
    bool LoadHotfixModule(const std::string& name, const std::string& assetPath,
                          std::string_view bytes, std::string& error);

    HotfixStatus _currentStatus = HotfixStatus::Init;
    engine::Event<void(HotfixStatus)> _onUpdateStatus;
    engine::Event<void(std::int64_t totalBytes, std::int64_t currentBytes)> _onUpdateDownloadStatus;
    // The attempt under way (counted by Init), and the last one that entered Failed.
    std::uint64_t m_Attempt = 0;
    std::optional<std::uint64_t> m_FailedAttempt;
    // The package whose tear-down has not ended yet.
    std::shared_ptr<engine::AssetPackage> m_TearingDown;
    // Metadata files whose load has ended, and whether one of them failed.
    std::int32_t m_AotCompleted = 0;
    bool m_AotFailed = false;
    std::unique_ptr<engine::HttpClient> m_Http;
    LauncherSettings m_Settings;
};
