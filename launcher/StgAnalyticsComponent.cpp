/*
 * Writes each launcher event to the log and forwards three hot-update events to the SDK adapter.
 * Start sets the adapter up from m_Settings, so settings handed over later do not reach it unless
 * InitZenkoSDK runs again. The overload chosen by the caller decides which event names can become
 * a report.
 */
#include "launcher/StgAnalyticsComponent.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "launcher/FloatText.h"
#include "launcher/LauncherSettings.h"
#include "sdk/bridge/ZenkoEnum.h"
#include "sdk/bridge/ZenkoSDKAdapterBase.h"
#include "sdk/schema/ReqReportOldData.pb.h"

STG_REGISTER_TYPE(StgAnalyticsComponent, engine::Component, "StgAnalyticsComponent");

namespace {

using NeboZenkoSDK_Common::EArea;
using NeboZenkoSDK_Common::EPlatform;
using NeboZenkoSDK_Common::ZenkoSDKAdapterBase;

ZenkoSDKAdapterBase* Adapter() {
    return NeboZenkoSDK_Common::MonoSingleton<ZenkoSDKAdapterBase>::Instance();
}

// Without an adapter the report is dropped silently; the log line written by the caller is then
// the only trace of the event.
void Report(EventCode event, const ReqReportOldData& request) {
    if (ZenkoSDKAdapterBase* adapter = Adapter()) adapter->CallApi(event, &request);
}

using launcher_detail::FloatText;

}  // namespace

void StgAnalyticsComponent::Start() {
    engine::Log::Info("GameAnalytics.Initialized");
    InitZenkoSDK();
}

void StgAnalyticsComponent::InitZenkoSDK() {
    const LauncherSettings& settings = m_Settings;
    // The settings reader has checked both names already.
    const EArea area =
        NeboZenkoSDK_Common::EnumParse<EArea>(settings.sdkArea).value_or(EArea::Mainland);
    const EPlatform platform =
        NeboZenkoSDK_Common::EnumParse<EPlatform>(settings.sdkPlatform).value_or(EPlatform::Common);
    // The adapter is looked up at each use and not kept, so set-up is skipped when there is none
    // at this moment.
    if (ZenkoSDKAdapterBase* adapter = Adapter()) adapter->InitAdapter(area, platform, nullptr);
}

void StgAnalyticsComponent::LogCustomEvent(std::string_view event_name) {
    engine::Log::Info("[LogCustomEvent] event: " + std::string(event_name));
    if (event_name == "start_hotfix") {
        Report(X_01_00_03_00003, ReqReportOldData());
    } else if (event_name == "finish_hotfix") {
        Report(X_01_00_03_00004, ReqReportOldData());
    }
}

// Only "fail_hotfix" is reported from this form: "start_hotfix" or "finish_hotfix" passed with a
// parameter ends at the log line, because those names are compared in the one-argument form.
void StgAnalyticsComponent::LogCustomEvent(std::string_view event_name,
                                           std::string_view event_param) {
    engine::Log::Info("[LogCustomEvent] event: " + std::string(event_name) +
                      ", param: " + std::string(event_param));
    if (event_name == "fail_hotfix") {
        ReqReportOldData request;
        (*request.mutable_extra())["message"] = std::string(event_param);
        Report(X_01_00_03_00005, request);
    }
}

void StgAnalyticsComponent::LogCustomEvent(std::string_view event_name, float event_value) {
    engine::Log::Info("[LogCustomEvent] event: " + std::string(event_name) +
                      ", value: " + FloatText(event_value));
}
