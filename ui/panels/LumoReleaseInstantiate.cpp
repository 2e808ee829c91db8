#include "ui/loading/LumoReleaseInstantiate.h"

#include "ui/loading/LumoLoadHelper.h"

STG_REGISTER_TYPE(LumoFramework::LumoReleaseInstantiate, engine::Component,
                  "LumoFramework.LumoReleaseInstantiate");

namespace LumoFramework {

void LumoReleaseInstantiate::OnDestroy() {
    LumoLoadHelper::ReleaseInstantiate(sceneObject());
}

}  // namespace LumoFramework
