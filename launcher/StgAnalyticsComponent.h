#pragma once
// The launcher's analytics service: sets up the SDK bridge's adapter when it starts, and turns
// the launcher's custom events into log lines and the hot-update reports of the SDK.
//
//   LogCustomEvent("start_hotfix")              report 1004, an empty ReqReportOldData
//   LogCustomEvent("finish_hotfix")             report 1005, an empty ReqReportOldData
//   LogCustomEvent("fail_hotfix", statusName)   report 1006 whose `extra` holds "message"
//   any other event, and the float form          the log line only
//
// Event names are matched exactly, letter case included. The reports go through the adapter
// singleton's CallApi with no callback and no answer type; what it returns is not used, and a
// failure inside the bridge is logged there. Main thread only.

#include <string_view>

#include "engine/core/Component.h"
#include "launcher/LauncherSettings.h"

class StgAnalyticsComponent : public engine::Component {
public:
    // The settings the SDK set-up reads (handed over by the entry component; the defaults until
    // then).
    void SetSettings(LauncherSettings settings) { m_Settings = std::move(settings); }
    const LauncherSettings& Settings() const { return m_Settings; }

    // Logs "GameAnalytics.Initialized", then InitZenkoSDK().
    void Start() override;
    // The adapter's set-up with the settings' SDK area and platform (Mainland and Common unless
    // set otherwise) and no callback object.
    void InitZenkoSDK();

    // "[LogCustomEvent] event: <name>".
    void LogCustomEvent(std::string_view event_name);
    // "[LogCustomEvent] event: <name>, param: <param>".
    void LogCustomEvent(std::string_view event_name, std::string_view event_param);
    // "[LogCustomEvent] event: <name>, value: <value>", the value in its shortest exact form.
    void LogCustomEvent(std::string_view event_name, float event_value);
    // A text literal is a parameter, not a value.
    void LogCustomEvent(std::string_view event_name, const char* event_param) {
        LogCustomEvent(event_name, std::string_view(event_param));
    }

private:
    LauncherSettings m_Settings;
};
