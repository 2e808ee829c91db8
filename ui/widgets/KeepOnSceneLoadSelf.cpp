/*
 * Marks the object that carries this component, as it awakes, to survive the loading of another
 * scene.
 */
#include "ui/widgets/KeepOnSceneLoadSelf.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace LumoFramework {

void KeepOnSceneLoadSelf::Awake() {
    engine::Object::DontDestroyOnLoad(sceneObject());
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::KeepOnSceneLoadSelf, engine::Component,
                  "LumoFramework.KeepOnSceneLoadSelf");
