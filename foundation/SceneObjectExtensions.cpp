/*
 * Looks up, tests for or adds a component by runtime type information, and puts one layer on a
 * whole transform subtree.
 */
#include "foundation/SceneObjectExtensions.h"

#include "foundation/TransformExtensions.h"

namespace LumoFramework {

engine::Component* SceneObjectExtensions::GetOrAddComponent(engine::SceneObject* obj,
                                                            const engine::TypeInfo& type) {
    // Looking first keeps a repeated call from adding a second component of the type.
    if (engine::Component* found = obj->GetComponent(type)) return found;
    return obj->AddComponent(type);
}

bool SceneObjectExtensions::HasComponent(const engine::SceneObject* obj,
                                         const engine::TypeInfo& type) {
    return obj->GetComponent(type) != nullptr;
}

void SceneObjectExtensions::SetLayerRecursively(engine::SceneObject* obj, int layer) {
    detail::WalkPreOrder(obj->transform(), [layer](engine::Transform* node) {
        node->sceneObject()->SetLayer(layer);
        // False keeps the walk going, so descendants are reached too.
        return false;
    });
}

}  // namespace LumoFramework
