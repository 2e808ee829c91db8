#pragma once
// Internal: the one place that carries out the life cycle described in engine/core/LifeCycle.h.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
class Scene;
class SceneObject;
struct Rect;
}  // namespace engine

namespace engine::detail {

struct World;
enum class Phase : std::uint8_t;

// A stretch of a per-thread stack of handles, for walking lists that hooks may change: the walk
// reads a snapshot and resolves each handle before use. Nested walks stack above, so nothing is
// allocated once the stack has grown. Only the newest snapshot may still be added to.
class HandleSnapshot {
public:
    HandleSnapshot();
    ~HandleSnapshot();
    HandleSnapshot(const HandleSnapshot&) = delete;
    HandleSnapshot& operator=(const HandleSnapshot&) = delete;

    void Add(ObjectHandle handle);
    std::size_t size() const;
    // The object behind the i-th handle, or none when it is gone.
    Object* Get(std::size_t i) const;

private:
    std::vector<ObjectHandle>& m_stack;
    std::size_t m_begin;
    std::size_t m_count = 0;
};

// Logs an exception thrown by a component's code: "Exception in <where> of <type> on "<object>":
// <message>", with the object's name as the log context. `component` may be gone by now
// (`type` is what it was).
void LogComponentException(ObjectHandle component, const TypeInfo* type, std::string_view where,
                           std::string_view message);

struct LifeCycle {
    // The moves of a component's stage (ComponentStage, Component.h), each with what makes it:
    //
    //   New      -> Awoken    Awake runs (first activation in the hierarchy)
    //   Awoken   -> Enabled   OnEnable runs; Start is queued
    //   Enabled  -> Started   Start runs (before its first per-frame pass)
    //   Enabled  -> Awoken    OnDisable runs before it ever started
    //   Started  -> Disabled  OnDisable runs
    //   Disabled -> Started   OnEnable runs again (Awake and Start never run twice)
    //   New, Awoken, Enabled, Started, Disabled -> Dying
    //                         destroyed alone: OnDisable runs when it was enabled
    //   New, Awoken, Disabled, Dying -> Dead
    //                         OnDestroy runs when it had woken (a destroyed object's components
    //                         are all disabled first, so they come here from Awoken or Disabled)
    //
    // Any other move is a fault of the engine's (checked in debug builds).
    using Stage = ComponentStage;
    static bool IsEnabled(const Component& component) { return component.isActiveAndEnabled(); }
    static bool IsDying(const Component& component) {
        return component.m_stage == Stage::Dying || component.m_stage == Stage::Dead;
    }

    enum class Hook : std::uint8_t {
        Awake,
        OnEnable,
        Start,
        Update,
        LateUpdate,
        FixedUpdate,
        OnDisable,
        OnDestroy,
        OnApplicationQuit,
        OnParentChanged,
        OnChildrenChanged,
        OnRectDimensionsChanged,
        OnCanvasHierarchyChanged,
        OnScreenChanged,
    };

    // Runs one hook; an exception is caught and logged.
    static void Call(Component& component, Hook hook) noexcept;

    // ---- Activation ---------------------------------------------------------------------------
    // After anything that may change whether `object` is active in the hierarchy (SetActive,
    // re-parenting, placing in a scene): brings its subtree to life or quiets it.
    static void RefreshActivation(SceneObject& object);
    static void ComponentAdded(Component& component);
    static void SetEnabled(Component& component, bool enabled);

    // ---- Destruction --------------------------------------------------------------------------
    static void QueueDestroy(World& world, Object& object);
    static void DestroyObject(SceneObject& object);
    static void DestroyComponent(Component& component);
    static void DestroyQueued(World& world);
    // Destroys every root of `scene` (and whatever their hooks create there meanwhile).
    static void DestroyAllIn(Scene& scene);

    // ---- Frame --------------------------------------------------------------------------------
    static void RunStarts(World& world);
    static void RunPhase(World& world, Phase phase);
    static void DeliverQuit(World& world);

    // ---- Structural notifications -------------------------------------------------------------
    // Tells `hook` to the enabled components of `object`.
    static void Notify(SceneObject& object, Hook hook);
    // The same for `object` and every object below it, the object first, depth first.
    static void NotifyTree(SceneObject& object, Hook hook);
    // The same for every object of the world's scenes.
    static void NotifyAll(World& world, Hook hook);
    // After `object` moved from `oldParent` (none: a scene root); `oldRect` is the rectangle
    // its rect transform had there.
    static void Moved(SceneObject& object, SceneObject* oldParent, const Rect* oldRect);
    // After a rect transform's rectangle went from `oldRect` to `newRect`.
    static void RectChanged(RectTransform& rect, const Rect& oldRect, const Rect& newRect);

private:
    static void MoveTo(Component& component, Stage stage);
    static void BringUp(Component& component);
    static void Enable(Component& component);
    static void Disable(Component& component);
    static void AddToPhases(Component& component);
    static void RemoveFromPhases(Component& component);
    static void CollectSubtree(SceneObject& object, HandleSnapshot& objects);
    static void CollectComponents(SceneObject& object, HandleSnapshot& components);
    static void CollectActiveTree(SceneObject& object, HandleSnapshot& objects);
    // Tells `hook` to the components of the objects in `objects` that still lie in the tree of
    // `root` (none: wherever they are).
    static void NotifyObjects(const HandleSnapshot& objects, const SceneObject* root, Hook hook);
};

}  // namespace engine::detail
