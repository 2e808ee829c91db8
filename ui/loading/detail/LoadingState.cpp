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

}  // namespace LumoFramework::detail
