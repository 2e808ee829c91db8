/*
 * Gives a status its text by a switch over the enumerators, with the number as the way out for
 * other values.
 */
#include "launcher/HotfixStatus.h"

std::string HotfixStatusName(HotfixStatus status) {
    // There is no default, so a compiler that warns about unhandled enumerators can point here
    // when one is added.
    switch (status) {
        case HotfixStatus::AppNeedsUpdate: return "AppNeedsUpdate";
        case HotfixStatus::GetVersionFailed: return "GetVersionFailed";
        case HotfixStatus::Failed: return "Failed";
        case HotfixStatus::Init: return "Init";
        case HotfixStatus::CheckVersion: return "CheckVersion";
        case HotfixStatus::InitResource: return "InitResource";
        case HotfixStatus::GetResourceStaticVersion: return "GetResourceStaticVersion";
        case HotfixStatus::GetResourceManifest: return "GetResourceManifest";
        case HotfixStatus::CreateResourceDownloader: return "CreateResourceDownloader";
        case HotfixStatus::StartDownloadPatch: return "StartDownloadPatch";
        case HotfixStatus::PatchDownloaded: return "PatchDownloaded";
        case HotfixStatus::LoadDlls: return "LoadDlls";
        case HotfixStatus::HotfixFinished: return "HotfixFinished";
    }
    // Reached by a value cast in from outside the enumeration: 12 gives "12".
    return std::to_string(static_cast<std::int32_t>(status));
}
