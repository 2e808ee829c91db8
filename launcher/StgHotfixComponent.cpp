/*
 * Runs the hot update as a chain of steps: version file, package set-up, package version,
 * manifest, download, cache clearing and a delayed hand-off to StgBaseComponent. A step announces
 * its status and, where it must wait, starts a routine whose end enters the next step. m_Attempt
 * ties the chain together: a restart raises it, and a routine or callback carrying an older number
 * stops without acting. EnterStatusFailed also destroys the package, and the next attempt waits
 * for that to end before it makes a new one.
 */
#include "launcher/StgHotfixComponent.h"

#include <chrono>
#include <string_view>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/Digest.h"
#include "engine/assets/Signature.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "launcher/BuiltinUtils.h"
#include "launcher/FileOffsetDecryption.h"
#include "launcher/HotfixHelper.h"
#include "launcher/LauncherSettings.h"
#include "launcher/StgAnalyticsComponent.h"
#include "launcher/StgBaseComponent.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgResourceComponent.h"

STG_REGISTER_TYPE(StgHotfixComponent, engine::Component, "StgHotfixComponent");

namespace {

constexpr const char* kPackageName = "DefaultPackage";
constexpr const char* kPlatformSegment = "Android";
constexpr auto kOperationTimeSlice = std::chrono::milliseconds(30);
constexpr int kRequestTimeoutSeconds = 60;
constexpr double kDownloaderDelaySeconds = 0.5;
constexpr double kClearCacheDelaySeconds = 0.1;
constexpr double kHandOffDelaySeconds = 0.3;
constexpr int kDownloadingMaxNumber = 1000;
constexpr int kFailedTryAgain = 3;
// Shown in place of a version-file base address: the addresses are settings and stay out of the
// log.
constexpr std::string_view kHiddenAddress = "<version-file address>";

// `text` with every version-file base address replaced by kHiddenAddress.
std::string HideVersionAddresses(std::string text, const LauncherSettings& settings) {
    for (const std::string& address : {settings.debugVersionUrl, settings.releaseVersionUrl}) {
        // An empty address must be skipped: an empty search text matches at every position, so the
        // loop below would keep inserting the placeholder and never end.
        if (address.empty()) continue;
        // The search resumes behind the inserted placeholder, so the replacement itself is not
        // searched and the loop moves forward at each turn.
        for (std::size_t at = text.find(address); at != std::string::npos;
             at = text.find(address, at + kHiddenAddress.size())) {
            text.replace(at, address.size(), kHiddenAddress);
        }
    }
    return text;
}

// Gives null both when there is no resource component and when it holds no package; callers treat
// the two alike.
std::shared_ptr<engine::AssetPackage> DefaultPackageOf() {
    StgResourceComponent* resource = StgBuiltinEntry::Resource.Get();
    return resource != nullptr ? resource->DefaultPackage : nullptr;
}

}  // namespace

// ---- Remote services ----------------------------------------------------------------------------

std::string StgHotfixComponent::RemoteServices::GetRemoteMainURL(const std::string& fileName) {
    return _defaultHostServer + "/" + fileName;
}

std::string StgHotfixComponent::RemoteServices::GetRemoteFallbackURL(const std::string& fileName) {
    return _fallbackHostServer + "/" + fileName;
}

// ---- Status -------------------------------------------------------------------------------------

void StgHotfixComponent::SetCurrentStatus(HotfixStatus value) {
    const std::string name = HotfixStatusName(value);
    engine::Log::Info("New Status: " + name);
    // Stored before the analytics and the listeners are told, so that a listener reading the
    // current status sees the new one.
    _currentStatus = value;
    if (value == HotfixStatus::Failed || value == HotfixStatus::GetVersionFailed) {
        if (StgAnalyticsComponent* analytics = StgBuiltinEntry::Analytics.Get()) {
            analytics->LogCustomEvent("fail_hotfix", std::string_view(name));
        }
    }
    // Listeners run inside this call and may restart the update, which is why steps that go on
    // afterwards use Enter and not this method directly.
    _onUpdateStatus.RaiseCatching({}, value);
}

// Tells the status and reports whether the caller may go on. If a listener restarts the update
// while attempt 3 is being told, m_Attempt becomes 4 and the result is false; the caller must then
// return at once, or two chains would run side by side.
bool StgHotfixComponent::Enter(HotfixStatus status) {
    const std::uint64_t attempt = m_Attempt;
    SetCurrentStatus(status);
    return attempt == m_Attempt;
}

// ---- Steps --------------------------------------------------------------------------------------

void StgHotfixComponent::StartHotfix() {
    engine::Log::Info("StgHotfixComponent.StartHotfix");
    EnterStatusInit();
}

void StgHotfixComponent::EnterStatusInit() {
    // Raised before anything else, so that the waits and download callbacks of earlier attempts
    // are stale from here on.
    ++m_Attempt;
    if (!Enter(HotfixStatus::Init)) return;
    // While the last attempt's package is being destroyed, InitResource makes the new one.
    if (!m_TearingDown) EnsureDefaultPackage();
    EnterStatusCheckVersion();
}

// Can be called repeatedly: an existing package is kept, and a true result means that the resource
// component holds one. During a teardown it refuses, since the package still held then is the one
// being destroyed.
bool StgHotfixComponent::EnsureDefaultPackage() {
    StgResourceComponent* resource = StgBuiltinEntry::Resource.Get();
    if (resource == nullptr || m_TearingDown) return false;
    if (resource->DefaultPackage) return true;
    // Initialization is tried only if the asset system is not yet up, as on a retry it usually is.
    if (!engine::AssetSystem::IsInitialized() && !engine::AssetSystem::Initialize()) return false;
    engine::AssetSystem::SetOperationSystemMaxTimeSlice(kOperationTimeSlice);
    std::shared_ptr<engine::AssetPackage> package =
        engine::AssetSystem::CreatePackage(kPackageName);
    if (!package) return false;
    engine::AssetSystem::SetDefaultPackage(package);
    // The resource component and the asset system now share the same package; the later steps
    // reach it through the resource component.
    resource->DefaultPackage = std::move(package);
    return true;
}

void StgHotfixComponent::EnterStatusCheckVersion() {
    if (!Enter(HotfixStatus::CheckVersion)) return;
    // m_Attempt is read after Enter has confirmed it, so the routine carries the number of the
    // attempt that started it.
    engine::StartRoutine(this, CheckVersionRoutine(m_Attempt));
}

namespace {

// The address of the version file's detached signature: "{base}.sig?{ticks}" for the version
// file's "{base}?{ticks}".
std::string SignatureAddressOf(const std::string& address) {
    // The last question mark is taken as the start of the query, so "a/v?5" becomes "a/v.sig?5".
    // Appending to the whole address would put the suffix into the query and ask for the version
    // file again.
    const std::size_t query = address.rfind('?');
    if (query == std::string::npos) return address + ".sig";
    return address.substr(0, query) + ".sig" + address.substr(query);
}

}  // namespace

engine::Routine StgHotfixComponent::CheckVersionRoutine(std::uint64_t attempt) {
    // Emptied first, so that a failed check cannot leave the version data of an earlier attempt in
    // place.
    versionInfo.reset();
    const std::string address = BuiltinUtils::GetUpdateUrl(m_Settings);
    engine::Log::Info("GetVersionInfo: " + HideVersionAddresses(address, m_Settings));
    if (!m_Http) m_Http = std::make_unique<engine::HttpClient>();
    // The file and its detached signature at once; no field is read before the signature holds.
    auto body = std::make_shared<std::optional<engine::HttpResult>>();
    // Each callback shares ownership of its slot, so an answer that arrives after this routine has
    // ended still writes to live memory. An empty slot means no answer yet, which differs from an
    // answer that failed.
    auto signature = std::make_shared<std::optional<engine::HttpResult>>();
    engine::HttpRequestOptions options;
    options.timeout = std::chrono::seconds(kRequestTimeoutSeconds);
    options.maxBodyBytes = static_cast<std::uint64_t>(m_Settings.maxVersionFileBytes);
    m_Http->Get(address, options, [body](engine::HttpResult answer) { *body = std::move(answer); });
    // The same options serve the second request, with the size limit changed to the one for
    // signatures.
    options.maxBodyBytes = static_cast<std::uint64_t>(m_Settings.maxSignatureBytes);
    m_Http->Get(SignatureAddressOf(address), options,
                [signature](engine::HttpResult answer) { *signature = std::move(answer); });
    while (!body->has_value() || !signature->has_value()) co_yield nullptr;
    // Both requests can take up to the timeout, and a restart in that time makes their answers
    // worthless.
    if (attempt != m_Attempt) co_return;

    std::optional<std::string> failure;
    for (const auto& answer : {body, signature}) {
        // The first error is kept: if both requests failed, the log names the version file's error
        // and not the signature's.
        if (!failure && !(*answer)->Ok()) failure = (*answer)->errorText;
    }
    std::string why;
    // The check runs only when both answers are good, over the body exactly as received, and it
    // comes before the parsing, so unverified bytes do not reach VersionInfo::Parse.
    if (!failure &&
        !engine::VerifySignature(m_Settings.manifestPublicKey, engine::AsBytes((*body)->body),
                                 engine::AsBytes((*signature)->body), why)) {
        // Unsigned or badly signed: as unusable as a file that never came.
        failure = "the version file's signature does not hold (" + why + ")";
    }
    if (failure) {
        // The error text may quote the requested address, so it is masked just like the address
        // logged above.
        engine::Log::Error("GetVersionInfo failed: " + HideVersionAddresses(*failure, m_Settings));
        // No step follows, so the result of Enter is not needed. The package is left standing, and
        // a retry finds and reuses it.
        SetCurrentStatus(HotfixStatus::GetVersionFailed);
        co_return;
    }
    versionInfo = VersionInfo::Parse((*body)->body);
    if (!versionInfo) {
        SetCurrentStatus(HotfixStatus::GetVersionFailed);
        co_return;
    }
    // When the app itself is out of date the chain ends here and no resources are fetched;
    // AppUpdateType tells the listeners which kind of update is due.
    if (CheckAppNeedsUpdate()) {
        SetCurrentStatus(HotfixStatus::AppNeedsUpdate);
        co_return;
    }
    EnterStatusInitResource();
}

// versionInfo must hold a value, because it is dereferenced unchecked; the version routine calls
// this only after a successful parse. The leading :: selects the free function, since the plain
// name would find this method.
bool StgHotfixComponent::CheckAppNeedsUpdate() {
    AppUpdateType = ::CheckAppNeedsUpdate(engine::Application::version(), *versionInfo);
    return AppUpdateType != AppUpdateTypes::None;
}

void StgHotfixComponent::EnterStatusInitResource() {
    if (!Enter(HotfixStatus::InitResource)) return;
    engine::StartRoutine(this, InitResourceRoutine(m_Attempt));
}

engine::HostPlayModeParameters StgHotfixComponent::PackageParameters() const {
    const LauncherSettings& settings = m_Settings;
    // Missing version data falls back to an empty VersionInfo, so this method still returns
    // parameters, though with an address made of little more than the platform segment.
    const VersionInfo info = versionInfo.value_or(VersionInfo{});
    const std::string resourceVersion =
        SelectResourceVersion(engine::Application::version(), info).value_or("");
    // With an update address "U" and the selected resource version "7" this gives "U/Android/7";
    // RemoteServices then appends "/" and the file name. Neither part should bring its own slash
    // at the joint, or it would be doubled.
    const std::string host =
        info.updateUrl.value_or("") + "/" + kPlatformSegment + "/" + resourceVersion;

    // Main and fallback address are the same host, so a download that turns to the fallback asks
    // the same place again.
    auto remote = std::make_shared<RemoteServices>(host, host);
    auto decryption = std::make_shared<FileOffsetDecryption>();
    const std::shared_ptr<engine::IManifestRestoreServices> restore =
        std::make_shared<TestRestoreManifest>(settings.manifestKey);
    engine::HostPlayModeParameters parameters;
    parameters.BuiltinFileSystemParameters =
        engine::FileSystemParameters::CreateDefaultBuiltinFileSystemParameters(decryption);
    parameters.CacheFileSystemParameters =
        engine::FileSystemParameters::CreateDefaultCacheFileSystemParameters(remote, decryption);
    // The built-in and the cache file system share one restore object, so manifests from either
    // are restored with the same key.
    parameters.BuiltinFileSystemParameters.AddParameter(std::string(engine::kManifestServicesKey),
                                                        restore);
    parameters.CacheFileSystemParameters.AddParameter(std::string(engine::kManifestServicesKey),
                                                      restore);
    // This is the key that also verified the version file, so one key pair covers both the version
    // file and the manifests.
    parameters.ManifestPublicKey = settings.manifestPublicKey;
    parameters.MaxPackageVersionBytes = static_cast<std::uint64_t>(settings.maxPackageVersionBytes);
    parameters.MaxManifestBytes = static_cast<std::uint64_t>(settings.maxManifestBytes);
    parameters.MaxSignatureBytes = static_cast<std::uint64_t>(settings.maxSignatureBytes);
    return parameters;
}

engine::Routine StgHotfixComponent::InitResourceRoutine(std::uint64_t attempt) {
    // After a quick retry the old package may still be going down. Waiting frame by frame keeps
    // the game responsive, and the check inside the loop ends this routine if yet another attempt
    // has begun.
    while (m_TearingDown) {
        co_yield nullptr;
        if (attempt != m_Attempt) co_return;
    }
    // Usually finds the package made in EnterStatusInit; it creates one here when that step had to
    // skip it because of a teardown.
    if (!EnsureDefaultPackage()) {
        EnterStatusFailed();
        co_return;
    }
    std::shared_ptr<engine::InitializationOperation> initialization =
        DefaultPackageOf()->InitializeAsync(PackageParameters());
    engine::Task<void> done = initialization->ToTask();
    co_yield done;
    // Checked before the result is read: a stale attempt must neither advance the chain nor report
    // a failure on behalf of the new one.
    if (attempt != m_Attempt) co_return;
    if (initialization->Status() == engine::EOperationStatus::Succeed) {
        EnterStatusGetResourceStaticVersion();
    } else {
        // The cause (a read-only data folder, say) would otherwise be lost behind Failed.
        engine::Log::Error("InitResource.Error: " + initialization->Error());
        EnterStatusFailed();
    }
}

void StgHotfixComponent::EnterStatusGetResourceStaticVersion() {
    if (!Enter(HotfixStatus::GetResourceStaticVersion)) return;
    const std::shared_ptr<engine::AssetPackage> package = DefaultPackageOf();
    if (!package) {
        EnterStatusFailed();
        return;
    }
    std::shared_ptr<engine::RequestPackageVersionOperation> request =
        package->RequestPackageVersionAsync(true, kRequestTimeoutSeconds);
    // The callback holds the operation itself, so its status, error and version can still be read
    // once the wait is over.
    engine::StartRoutine(
        this, AwaitOperation(m_Attempt, request, [this, request] {
            if (request->Status() == engine::EOperationStatus::Succeed) {
                EnterStatusGetResourceManifest(request->PackageVersion());
                return;
            }
            engine::Log::Info("GetResourceStaticVersion.Error: " + request->Error());
            EnterStatusFailed();
        }));
}

void StgHotfixComponent::EnterStatusGetResourceManifest(std::string packageVersion) {
    if (!Enter(HotfixStatus::GetResourceManifest)) return;
    const std::shared_ptr<engine::AssetPackage> package = DefaultPackageOf();
    if (!package) {
        EnterStatusFailed();
        return;
    }
    std::shared_ptr<engine::UpdatePackageManifestOperation> update =
        package->UpdatePackageManifestAsync(packageVersion, kRequestTimeoutSeconds);
    engine::StartRoutine(this, AwaitOperation(m_Attempt, update, [this, update, packageVersion] {
                             if (update->Status() == engine::EOperationStatus::Succeed) {
                                 // Recorded only once the manifest is in place, so
                                 // LatestPackageVersion does not name a version whose manifest
                                 // failed to load.
                                 LatestPackageVersion = packageVersion;
                                 EnterStatusCreateResourceDownloader(packageVersion);
                                 return;
                             }
                             engine::Log::Info("GetResourceManifest.Error: " + update->Error());
                             EnterStatusFailed();
                         }));
}

void StgHotfixComponent::EnterStatusCreateResourceDownloader(std::string packageVersion) {
    // The version travels along; the downloader serves the manifest the package holds.
    (void)packageVersion;
    if (!Enter(HotfixStatus::CreateResourceDownloader)) return;
    // The package is fetched after the delay and not before it, because it may have been taken
    // away in the meantime.
    engine::StartRoutine(
        this, AfterRealSeconds(m_Attempt, kDownloaderDelaySeconds, [this] {
            const std::shared_ptr<engine::AssetPackage> package = DefaultPackageOf();
            if (!package) {
                EnterStatusFailed();
                return;
            }
            engine::DownloadStallLimits stall;
            stall.stallSeconds = static_cast<int>(m_Settings.downloadStallSeconds);
            stall.lowSpeedBytesPerSecond =
                static_cast<std::uint64_t>(m_Settings.downloadLowSpeedBytesPerSecond);
            std::shared_ptr<engine::ResourceDownloaderOperation> downloader =
                package->CreateResourceDownloader(kDownloadingMaxNumber, kFailedTryAgain, stall);
            const int count = downloader->TotalDownloadCount();
            // With nothing to download the StartDownloadPatch status is skipped, so listeners must
            // not count on seeing it in every run.
            if (count == 0) {
                engine::Log::Info("Not found any download files !");
                EnterStatusPatchDownloaded();
                return;
            }
            engine::Log::Info("Found total " + std::to_string(count) +
                              " files that need download ！");
            engine::Log::Info("!!!!: " + std::to_string(count) + "," +
                              std::to_string(downloader->TotalDownloadBytes()));
            EnterStatusStartDownloadPatch(std::move(downloader));
        }));
}

void StgHotfixComponent::EnterStatusStartDownloadPatch(
    std::shared_ptr<engine::ResourceDownloaderOperation> downloader) {
    if (!Enter(HotfixStatus::StartDownloadPatch)) return;
    if (!downloader) {
        EnterStatusFailed();
        return;
    }
    const std::uint64_t attempt = m_Attempt;
    // The downloader can outlive this component or the attempt. The weak handle covers the first
    // case and the captured number the second, so late callbacks are dropped.
    const engine::Ref<StgHotfixComponent> self(this);
    downloader->SetDownloadErrorCallback([self, attempt](const engine::DownloadErrorData& data) {
        StgHotfixComponent* hotfix = self.Get();
        if (hotfix != nullptr && attempt == hotfix->m_Attempt) {
            hotfix->OnUpdateDownloadFailed(data.FileName, data.ErrorInfo);
        }
    });
    downloader->SetDownloadUpdateCallback([self, attempt](const engine::DownloadUpdateData& data) {
        StgHotfixComponent* hotfix = self.Get();
        if (hotfix != nullptr && attempt == hotfix->m_Attempt) {
            hotfix->OnUpdateDownloadProgress(data.TotalDownloadCount, data.CurrentDownloadCount,
                                             data.TotalDownloadBytes, data.CurrentDownloadBytes);
        }
    });
    // Begun only after both callbacks are set, so that no early progress or error goes unheard.
    downloader->BeginDownload();
    engine::StartRoutine(this, AwaitOperation(attempt, downloader, [this, downloader] {
                             // A failed file has entered Failed through the error callback; this
                             // catches a download that ended without one.
                             if (downloader->Status() == engine::EOperationStatus::Succeed) {
                                 EnterStatusPatchDownloaded();
                             } else {
                                 EnterStatusFailed();
                             }
                         }));
}

void StgHotfixComponent::OnUpdateDownloadFailed(const std::string& fileName,
                                                const std::string& error) {
    engine::Log::Info("OnUpdateDownloadFailed: " + fileName + ", error: " + error);
    // The first failed file fails the whole attempt. Errors of further files, and the end of the
    // download itself, then reach EnterStatusFailed without effect.
    EnterStatusFailed();
}

void StgHotfixComponent::OnUpdateDownloadProgress(std::int32_t totalDownloadCount,
                                                  std::int32_t currentDownloadCount,
                                                  std::int64_t totalDownloadBytes,
                                                  std::int64_t currentDownloadBytes) {
    engine::Log::Info("OnUpdateDownloadProgress: " + std::to_string(totalDownloadCount) + "," +
                      std::to_string(currentDownloadCount) + "," +
                      std::to_string(totalDownloadBytes) + "," +
                      std::to_string(currentDownloadBytes));
    // The fields are stored before the event is raised, so a listener can read the file counts
    // here although the event carries only the byte counts.
    TotalDownloadCount = totalDownloadCount;
    CurrentDownloadCount = currentDownloadCount;
    TotalDownloadSizeBytes = totalDownloadBytes;
    CurrentDownloadSizeBytes = currentDownloadBytes;
    _onUpdateDownloadStatus.RaiseCatching({}, totalDownloadBytes, currentDownloadBytes);
}

void StgHotfixComponent::EnterStatusPatchDownloaded() {
    if (!Enter(HotfixStatus::PatchDownloaded)) return;
    const std::uint64_t attempt = m_Attempt;
    engine::StartRoutine(
        this, AfterRealSeconds(attempt, kClearCacheDelaySeconds, [this, attempt] {
            // Looked up again after the delay, for the same reason as in the downloader step;
            // without a package there is no cache to clear and no code to load.
            const std::shared_ptr<engine::AssetPackage> package = DefaultPackageOf();
            if (!package) {
                EnterStatusFailed();
                return;
            }
            // Whatever the clearing gives, the road goes on.
            engine::StartRoutine(this,
                                 AwaitOperation(attempt, package->ClearUnusedCacheFilesAsync(),
                                                [this] { EnterStatusLoadDlls(); }));
        }));
}

void StgHotfixComponent::EnterStatusHotfixFinished() {
    engine::Log::Info("Hotfix finished!!");
    if (!Enter(HotfixStatus::HotfixFinished)) return;
    // The callback captures nothing and looks the base service up when the delay ends. If the
    // service is gone by then, the hand-off does not take place and no failure is raised.
    engine::StartRoutine(this, AfterRealSeconds(m_Attempt, kHandOffDelaySeconds, [] {
                             if (StgBaseComponent* base = StgBuiltinEntry::Base.Get()) {
                                 base->OnEnterStagecraft();
                             }
                         }));
}

void StgHotfixComponent::EnterStatusFailed() {
    if (m_FailedAttempt == m_Attempt) return;  // the first failure of an attempt wins
    // Example: in attempt 2 a file error sets this to 2, and the download's own failed end then
    // finds 2 equal to 2 and returns. A retry makes m_Attempt 3, so its first failure counts
    // again.
    m_FailedAttempt = m_Attempt;
    // Marked before the status is told, so that a listener that restarts at once does not reuse
    // the package this failure destroys.
    std::shared_ptr<engine::AssetPackage> doomed;
    // A teardown already under way is left to finish; starting a second one would destroy the same
    // named package twice.
    if (!m_TearingDown) doomed = DefaultPackageOf();
    if (doomed) m_TearingDown = doomed;
    SetCurrentStatus(HotfixStatus::Failed);
    // Started after the status is told, yet it runs even if a listener has already begun a new
    // attempt, because that attempt waits in InitResourceRoutine for m_TearingDown to clear.
    if (doomed) engine::StartRoutine(this, TearDown(std::move(doomed)));
}

// Only tells the status. Unlike EnterStatusFailed it neither marks the attempt as failed nor
// destroys the package.
void StgHotfixComponent::EnterStatusGetVersionFailed() {
    SetCurrentStatus(HotfixStatus::GetVersionFailed);
}

// Carries no attempt number on purpose of order: it must run to its end whatever has been
// restarted, since m_TearingDown holds new attempts back until then.
engine::Routine StgHotfixComponent::TearDown(std::shared_ptr<engine::AssetPackage> package) {
    // The package is looked up by name; if none is registered there is nothing to destroy, and
    // only the handles below are cleared.
    if (std::shared_ptr<engine::AssetPackage> named =
            engine::AssetSystem::GetPackage(kPackageName)) {
        std::shared_ptr<engine::DestroyOperation> destroy = named->DestroyAsync();
        engine::Task<void> done = destroy->ToTask();
        co_yield done;
        // Removed only after the destruction has ended, which frees the name for the package of
        // the next attempt.
        if (engine::AssetSystem::RemovePackage(kPackageName)) {
            engine::Log::Info("Hoardly.Package移除成功！");
        }
    }
    StgResourceComponent* resource = StgBuiltinEntry::Resource.Get();
    // The handle is cleared only if it still points to the destroyed package, so a different one
    // put there meanwhile survives.
    if (resource != nullptr && resource->DefaultPackage == package) {
        resource->DefaultPackage = nullptr;
    }
    // Must stay last: it releases the waiting attempt, and EnsureDefaultPackage would take a
    // handle not yet cleared for a usable package.
    m_TearingDown.reset();
}

// ---- Waits --------------------------------------------------------------------------------------

engine::Routine StgHotfixComponent::AwaitOperation(
    std::uint64_t attempt, std::shared_ptr<engine::AsyncOperationBase> operation,
    std::function<void()> then) {
    // The routine's own copy of the operation keeps it alive during the wait. The continuation
    // runs whether the operation succeeded or failed, so the callback has to look at the status
    // itself.
    engine::Task<void> done = operation->ToTask();
    co_yield done;
    if (attempt == m_Attempt) then();
}

// Waits in real time, so a changed or stopped game time scale does not stretch the pauses between
// steps. If a restart comes during the wait, the continuation is dropped.
engine::Routine StgHotfixComponent::AfterRealSeconds(std::uint64_t attempt, double seconds,
                                                     std::function<void()> then) {
    co_yield engine::WaitForSecondsRealtime(seconds);
    if (attempt == m_Attempt) then();
}
