#pragma once
// STAND-IN for the launch form, until the launch screen replaces it: the component of the
// built-in template "Launch/LaunchForm" that starts the hot update the way the launch form does
// when it starts (it follows the status machine's two events, reports "start_hotfix" and calls
// StartHotfix()) and otherwise only logs what it hears. It draws nothing, retries nothing and
// offers no dialog: a failure status is where a run ends. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "launcher/HotfixStatus.h"
#include "launcher/ILaunchForm.h"

class LaunchFormStandIn : public engine::Component, public ILaunchForm {
public:
    void Start() override;
    void OnDestroy() override;

    // "LaunchForm.OnUpdateHotfixStatus: <status name>".
    void OnUpdateHotfixStatus(HotfixStatus status);
    // "LaunchForm.OnUpdateDownloadStatus: <current>/<total>".
    void OnUpdateDownloadStatus(std::int64_t totalBytes, std::int64_t currentBytes);

    // There is no panel or bar to change.
    void UpdatePanel(bool) override {}
    void StopUnpacking() override {}

private:
    engine::ScopedConnection m_statusConnection;
    engine::ScopedConnection m_downloadConnection;
};
