#include "ui/loading/detail/LoadingState.h"

#include "engine/core/detail/Environment.h"
#include "ui/loading/EngineLoaders.h"

namespace LumoFramework::detail {

LoadingState::LoadingState()
    : loadAssetFunc(&EngineLoaders::LoadAsset),
      loadAssetAsyncFunc(&EngineLoaders::LoadAssetAsync),
      verifyAssetValidityFunc(&EngineLoaders::VerifyAssetValidity),
      releaseAction(&EngineLoaders::Release),
      releaseAllAction(&EngineLoaders::ReleaseAll) {}

LoadingState& State() {
    // Held by the environment for the whole run; the main thread alone uses it.
    return *engine::detail::CurrentPart<LoadingState>();
}

void GiveBack(std::int32_t handle) {
    if (handle == 0) return;
    // A copy, so that an action which replaces itself while it runs does not end its own call.
    const LumoLoadDI::ReleaseActionType action = State().releaseAction;
    if (action) action(handle);
}

}  // namespace LumoFramework::detail
