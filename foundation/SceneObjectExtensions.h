#pragma once
// Helpers on scene objects and components. Main thread only. Every helper takes an object that
// is not none (passing none is a programming error); lookups answer none or false when nothing
// matches.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace LumoFramework {

namespace detail {
// From `start` up through every parent to the root, inactive objects included: the first `T`.
template <class T>
T* FindInParentsHard(const engine::SceneObject* start) {
    for (engine::Transform* node = start->transform(); node != nullptr; node = node->parent()) {
        if (T* found = node->sceneObject()->GetComponent<T>()) return found;
    }
    return nullptr;
}
}  // namespace detail

class SceneObjectExtensions {
public:
    SceneObjectExtensions() = delete;

    // The first component of the type on `obj`, or a new one added to it.
    static engine::Component* GetOrAddComponent(engine::SceneObject* obj,
                                                const engine::TypeInfo& type);
    template <class T>
    static T* GetOrAddComponent(engine::SceneObject* obj) {
        if (T* found = obj->GetComponent<T>()) return found;
        return obj->AddComponent<T>();
    }

    static bool HasComponent(const engine::SceneObject* obj, const engine::TypeInfo& type);
    template <class T>
    static bool HasComponent(const engine::SceneObject* obj) {
        return obj->GetComponent<T>() != nullptr;
    }

    // The first `T` on `obj` or on one of its parents, inactive ones included.
    template <class T>
    static T* GetComponentInParentHard(const engine::SceneObject* obj) {
        return detail::FindInParentsHard<T>(obj);
    }

    // The layer of `obj`, then of every descendant, depth first in sibling order.
    static void SetLayerRecursively(engine::SceneObject* obj, int layer);
};

// The same helpers on a component: "the object" is the component's scene object.
class ComponentExtensions {
public:
    ComponentExtensions() = delete;

    static engine::Component* GetOrAddComponent(const engine::Component* obj,
                                                const engine::TypeInfo& type) {
        return SceneObjectExtensions::GetOrAddComponent(obj->sceneObject(), type);
    }
    template <class T>
    static T* GetOrAddComponent(const engine::Component* obj) {
        return SceneObjectExtensions::GetOrAddComponent<T>(obj->sceneObject());
    }
    // As GetOrAddComponent<T>; a newly added component is never saved nor swept as unused. One
    // that was there is returned as it is.
    template <class T>
    static T* GetOrAddComponentDontSave(const engine::Component* obj) {
        if (T* found = obj->GetComponent<T>()) return found;
        T* added = obj->sceneObject()->template AddComponent<T>();
        if (added != nullptr) added->SetHideFlags(engine::HideFlags::DontSave);
        return added;
    }

    static bool HasComponent(const engine::Component* obj, const engine::TypeInfo& type) {
        return SceneObjectExtensions::HasComponent(obj->sceneObject(), type);
    }
    template <class T>
    static bool HasComponent(const engine::Component* obj) {
        return obj->GetComponent<T>() != nullptr;
    }

    // From the component's object up to the root, inactive objects included: the first `T`.
    template <class T>
    static T* GetComponentInParentHard(const engine::Component* obj) {
        return detail::FindInParentsHard<T>(obj->sceneObject());
    }
};

class NeboObjectExtensions {
public:
    NeboObjectExtensions() = delete;

    // Destroys the object at the end of the frame; none, or an object already destroyed (or
    // about to be), is left alone.
    static void SafeDestroySelf(engine::Object* obj) { engine::Object::Destroy(obj); }
    template <class T>
    static void SafeDestroySelf(const engine::Ref<T>& obj) {
        SafeDestroySelf(obj.Get());
    }
};

}  // namespace LumoFramework
