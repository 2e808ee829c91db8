/*
 * Logs a delivered message with its credential fields masked, then hands the unmasked original to
 * the matching action.
 */
#include "sdk/bridge/ZenkoCallbackBasic.h"

namespace NeboZenkoSDK_Common {

void ZenkoCallbackBasicIMessage::onCommonResult(const PbMessage& result) {
    ZenkoSDKToolKit::ZenkoLog("common callback for type C:" + ZenkoLogFormUtil::OfMessage(result),
                              ELogLevel::Debug);
    // Calling an empty std::function throws std::bad_function_call, so a callback holding just the
    // stable action needs this check.
    if (commonFunc) commonFunc(result);
}

void ZenkoCallbackBasicIMessage::onCommonResultStable(const PbMessage& result) {
    ZenkoSDKToolKit::ZenkoLog(
        "stable common callback for type C: " + ZenkoLogFormUtil::OfMessage(result),
        ELogLevel::Debug);
    if (commonFuncStable) commonFuncStable(result);
}

}  // namespace NeboZenkoSDK_Common
