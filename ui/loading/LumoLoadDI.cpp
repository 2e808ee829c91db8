#include "ui/loading/LumoLoadDI.h"

#include "ui/loading/detail/LoadingState.h"

namespace LumoFramework {

using detail::State;

void LumoLoadDI::SetLoadAssetFunc(LoadAssetFuncType func) {
    State().loadAssetFunc = std::move(func);
}

void LumoLoadDI::SetLoadAssetAsyncFunc(LoadAssetAsyncFuncType func) {
    State().loadAssetAsyncFunc = std::move(func);
}

void LumoLoadDI::SetVerifyAssetValidityFunc(VerifyAssetValidityFuncType func) {
    State().verifyAssetValidityFunc = std::move(func);
}

void LumoLoadDI::SetReleaseAction(ReleaseActionType action) {
    State().releaseAction = std::move(action);
}

void LumoLoadDI::SetReleaseAllAction(ReleaseAllActionType action) {
    State().releaseAllAction = std::move(action);
}

LumoLoadDI::LoadAssetFuncType LumoLoadDI::LoadAssetFunc() {
    return State().loadAssetFunc;
}

LumoLoadDI::LoadAssetAsyncFuncType LumoLoadDI::LoadAssetAsyncFunc() {
    return State().loadAssetAsyncFunc;
}

LumoLoadDI::VerifyAssetValidityFuncType LumoLoadDI::VerifyAssetValidityFunc() {
    return State().verifyAssetValidityFunc;
}

LumoLoadDI::ReleaseAllActionType LumoLoadDI::ReleaseAllAction() {
    return State().releaseAllAction;
}

void LumoLoadDI::GiveBack(std::int32_t handle) {
    if (handle == 0) return;
    const ReleaseActionType action = State().releaseAction;
    if (action) action(handle);
}

}  // namespace LumoFramework
