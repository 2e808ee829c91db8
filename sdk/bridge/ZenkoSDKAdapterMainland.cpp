/*
 * Gives the two adapters their start-up steps and registers both types by name. Each Init runs the
 * base's first; the Mainland one then fixes area and platform, while the common one goes on to
 * load its procedure and init callbacks with the values it has. The Mainland call hook answers
 * none.
 */
#include "sdk/bridge/ZenkoSDKAdapterMainland.h"

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace NeboZenkoSDK_Common {

STG_REGISTER_TYPE(ZenkoSDKAdapterMainland, ZenkoSDKAdapterBase,
                  "NeboZenkoSDK_Common.ZenkoSDKAdapterMainland");
STG_REGISTER_TYPE(ZenkoSDKAdapterCommon, ZenkoSDKAdapterBase,
                  "NeboZenkoSDK_Common.ZenkoSDKAdapterCommon");

CallApiResult ZenkoSDKAdapterMainland::AdditionalWorks(EventCode eventid, const PbMessage* data,
                                                       const PBCallback& callback) {
    (void)eventid;
    (void)data;
    (void)callback;
    return {};
}

void ZenkoSDKAdapterMainland::LoadInitCallback(std::shared_ptr<IZenkoInitCallback> callback) {
    detail::LoadInitCallbacks(std::move(callback));
}

void ZenkoSDKAdapterMainland::Init() {
    ZenkoSDKAdapterBase::Init();
    engine::Log::Info("初始化国内ZenkoSDK");
    // Written after the base's Init, so these values stand. CallApi tests area to decide whether
    // to run the Mainland hook.
    area = EArea::Mainland;
    platform = EPlatform::Common;
}

void ZenkoSDKAdapterMainland::InitFunctionMap() {
    ZenkoSDKAdapterBase::InitFunctionMap();
    engine::Log::Info("初始化国内eventId");
}

void ZenkoSDKAdapterCommon::Init() {
    ZenkoSDKAdapterBase::Init();
    _LoadPresedure();
    _LoadInitCallback(nullptr);
    ZenkoLog(
        "适配器默认初始化：地区：" + EnumText(area) + "; 目标平台: " + EnumText(platform) + ";",
        ELogLevel::Debug);
    engine::Log::Info("初始化公共ZenkoSDK");
}

}  // namespace NeboZenkoSDK_Common
