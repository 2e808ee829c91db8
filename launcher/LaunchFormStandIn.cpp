/*
 * Subscribes to the hot-update component's two events and then sets the update going. After Start,
 * control comes back only through the two listeners, which log, until OnDestroy cuts both
 * connections.
 */
#include "launcher/LaunchFormStandIn.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "launcher/StgAnalyticsComponent.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"

STG_REGISTER_TYPE(LaunchFormStandIn, engine::Component, "LaunchFormStandIn");

void LaunchFormStandIn::Start() {
    StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
    if (hotfix == nullptr) {
        engine::Log::Error("LaunchForm: the launcher has no hot-update component");
        return;
    }
    // Both listeners are connected before StartHotfix, so a status raised during that call is
    // already heard.
    m_statusConnection =
        hotfix->OnUpdateStatus.Add({this, &LaunchFormStandIn::OnUpdateHotfixStatus});
    m_downloadConnection =
        hotfix->OnUpdateDownloadStatus.Add({this, &LaunchFormStandIn::OnUpdateDownloadStatus});
    // Analytics is optional: without it the event is skipped and the update still starts.
    if (StgAnalyticsComponent* analytics = StgBuiltinEntry::Analytics.Get()) {
        analytics->LogCustomEvent("start_hotfix");
    }
    hotfix->StartHotfix();
}

void LaunchFormStandIn::OnDestroy() {
    m_statusConnection.Disconnect();
    m_downloadConnection.Disconnect();
}

void LaunchFormStandIn::OnUpdateHotfixStatus(HotfixStatus status) {
    engine::Log::Info("LaunchForm.OnUpdateHotfixStatus: " + HotfixStatusName(status));
}

void LaunchFormStandIn::OnUpdateDownloadStatus(std::int64_t totalBytes, std::int64_t currentBytes) {
    // The total arrives first but is printed last: (1000, 250) logs "250/1000".
    engine::Log::Info("LaunchForm.OnUpdateDownloadStatus: " + std::to_string(currentBytes) + "/" +
                      std::to_string(totalBytes));
}
