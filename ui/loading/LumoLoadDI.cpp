/*
 * Moves each delegate the game supplies into the running Player's loading state, replacing the one
 * held there; loads, checks and releases copy a delegate before calling it, so a replacement takes
 * effect from the next call.
 */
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

}  // namespace LumoFramework
