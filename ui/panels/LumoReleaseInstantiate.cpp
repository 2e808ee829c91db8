/*
 * Hands a dying template copy's scene object to LumoFactory, and registers the component type
 * under its qualified name.
 */
#include "ui/panels/LumoReleaseInstantiate.h"

#include "engine/core/TypeInfo.h"
#include "ui/panels/LumoFactory.h"

STG_REGISTER_TYPE(LumoFramework::LumoReleaseInstantiate, engine::Component,
                  "LumoFramework.LumoReleaseInstantiate");

namespace LumoFramework {

void LumoReleaseInstantiate::OnDestroy() {
    LumoFactory::Destroy(sceneObject());
}

}  // namespace LumoFramework
