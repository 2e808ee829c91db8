#pragma once
// SceneObject: a node of a scene, carrying components.
//
// A scene object owns its components (the first is its transform, or its rect transform for a UI
// object) and its children; a scene owns its root objects. The hierarchy itself (parent, children
// in sibling order, re-parenting, finding by path) is reached through `transform()`.
//
// Activation: an object is active in the hierarchy when it and all its parents are active and it
// lies in a scene. Becoming active in the hierarchy is what runs its components' creation and
// enable hooks; LifeCycle.h gives the order.
//
//     SceneObject* launcher = SceneObject::Create("Launcher");
//     auto* entry = launcher->AddComponent<StgBuiltinEntry>();   // Awake and OnEnable run now
//     SceneObject* panel = SceneObject::CreateUI("Panel", canvas->transform());
//     Object::Destroy(panel);                                     // gone at the end of the frame

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class RectTransform;

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    // ---- Creating -----------------------------------------------------------------------------
    // A new active object under `parent`, or at the root of the active scene; its local position
    // and rotation are zero and its local scale one. None, with a logged error, when no Player
    // runs on this thread (and no parent is given).
    static SceneObject* Create(std::string name = "New Object", Transform* parent = nullptr);
    // The same with a rect transform: a UI object.
    static SceneObject* CreateUI(std::string name, Transform* parent = nullptr);
    // A new object outside every scene. Nothing of its life cycle runs until it is attached, so a
    // whole tree can be built (and checked) before any of it comes alive.
    static std::unique_ptr<SceneObject> CreateDetached(std::string name,
                                                       bool withRectTransform = false);
    // Places a detached tree under `parent` (or at the root of the active scene) and brings it to
    // life: every object of it that is active in the hierarchy gets its creation and enable
    // hooks, parents before children. Yields the attached root, or none when it cannot be placed
    // (the tree is then destroyed, and the reason logged).
    static SceneObject* Attach(std::unique_ptr<SceneObject> root, Transform* parent = nullptr,
                               bool worldPositionStays = false);

    // ---- Finding objects ----------------------------------------------------------------------
    // The first object with this exact name that is active in the hierarchy, searching the loaded
    // scenes in load order (the persistent scene last), each depth first in sibling order.
    static SceneObject* Find(std::string_view name);

    // ---- Activation ---------------------------------------------------------------------------
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    // ---- Place and flags ----------------------------------------------------------------------
    Transform* transform() const;
    // The scene this object lies in; none while detached.
    Scene* scene() const { return m_scene; }
    // Whether loading another scene keeps this object (it lies in the persistent scene).
    bool isKeptAcrossLoads() const;
    // Rendering layer, 0 to 31.
    int layer() const { return m_layer; }
    void SetLayer(int layer);
    // True from `Destroy` until the object is destroyed at the end of the frame.
    bool isDestroyQueued() const { return m_destroyQueued; }

    // ---- Components ---------------------------------------------------------------------------
    // Adds a new `T` and runs its creation and enable hooks at once if this object is active in
    // the hierarchy. Adding a rect transform to a plain object replaces its transform (keeping its
    // local values and place); a second transform is refused. None when the new component
    // destroyed itself at creation.
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        if constexpr (std::is_same_v<T, Transform> || std::is_same_v<T, RectTransform>) {
            return AddTransformComponent<T>();
        } else {
            static_assert(!std::is_base_of_v<Transform, T>,
                          "a scene object has exactly one transform");
            auto component = std::make_unique<T>();
            Ref<T> added(component.get());
            Adopt(std::move(component), TypeInfo::Of<T>(), detail::ComponentHooksOf<T>());
            return added.Get();
        }
    }
    // Adds a component by its registered type; none, with a logged error, when the type is not a
    // component that can be created by name.
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        return detail::FirstOf<T>(this, detail::SearchScope::Self, true);
    }
    // The first component that is of `type` or of a subclass of it.
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        return detail::AllOf<T>(this, detail::SearchScope::Self, true);
    }
    // Depth first, this object first, children in sibling order. Without `includeInactive`,
    // objects that are not active in the hierarchy are skipped (their components may be disabled
    // and still count).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return detail::FirstOf<T>(this, detail::SearchScope::SelfAndChildren, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return detail::AllOf<T>(this, detail::SearchScope::SelfAndChildren, includeInactive);
    }
    // This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return detail::FirstOf<T>(this, detail::SearchScope::SelfAndParents, includeInactive);
    }

    std::size_t componentCount() const { return m_components.size(); }
    Component* GetComponentAt(std::size_t index) const;

protected:
    void RequestDestroy(bool immediate) override;
    void RequestKeepOnLoad() override;

private:
    friend class Transform;
    friend class Scene;
    friend struct detail::LifeCycle;

    SceneObject(std::string name, bool withRectTransform);

    template <class T>
    T* AddTransformComponent();
    Transform* ExistingTransformWithWarning();
    RectTransform* MakeRectTransform();

    void Adopt(std::unique_ptr<Component> component, const TypeInfo* type, std::uint8_t hooks);
    static SceneObject* Place(std::unique_ptr<SceneObject> object, Transform* parent);
    // The list that holds this object among its siblings: its parent's children or its scene's
    // roots; none for the root of a detached tree.
    std::vector<std::unique_ptr<SceneObject>>* SiblingList();
    // Takes this object out of its sibling list and hands over its ownership.
    std::unique_ptr<SceneObject> Unlink();
    // Records `scene` on this object and everything below it.
    void SetSceneOfTree(Scene* scene);

    // Components in order; [0] is the transform.
    std::vector<std::unique_ptr<Component>> m_components;
    // Children in sibling order.
    std::vector<std::unique_ptr<SceneObject>> m_children;
    SceneObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyQueued = false;
    bool m_dying = false;  // being destroyed: inactive for good, cannot be re-parented
};

template <class T>
T* SceneObject::AddTransformComponent() {
    if constexpr (std::is_same_v<T, RectTransform>) {
        return MakeRectTransform();
    } else {
        return ExistingTransformWithWarning();
    }
}

}  // namespace engine
