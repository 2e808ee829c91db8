#pragma once
// The statuses of the hot-update status machine (StgHotfixComponent): Init to HotfixFinished in
// the order the road runs, and three failures below zero.

#include <cstdint>
#include <string>

enum class HotfixStatus : std::int32_t {
    AppNeedsUpdate = -3,  // the installed application is older than the version file allows
    GetVersionFailed = -2,
    Failed = -1,
    Init = 0,
    CheckVersion = 1,
    InitResource = 2,
    GetResourceStaticVersion = 3,
    GetResourceManifest = 4,
    CreateResourceDownloader = 5,
    StartDownloadPatch = 6,
    PatchDownloaded = 7,
    LoadDlls = 8,
    HotfixFinished = 9,
};

// The enumerator's name ("CheckVersion"); a value outside the enumeration gives its number.
std::string HotfixStatusName(HotfixStatus status);

// One of the three failures: the road stops there until it is started again.
inline bool IsHotfixFailure(HotfixStatus status) {
    return status == HotfixStatus::Failed || status == HotfixStatus::GetVersionFailed ||
           status == HotfixStatus::AppNeedsUpdate;
}
