#pragma once
// Component: behaviour attached to a scene object.
//
// A scene object owns its components; the first one is always its transform. A component class
// overrides the life-cycle hooks it needs; LifeCycle.h says when each runs. The frame loop calls
// the per-frame hooks (Update, LateUpdate, FixedUpdate) only on classes that override them, so a
// component without them costs nothing per frame. An exception thrown by a hook is caught and
// logged with the component's type and object name, and the frame goes on.
//
//     class Spinner : public engine::Component {
//     public:
//         void Update() override { ++m_frames; }
//         int m_frames = 0;
//     };
//     STG_REGISTER_TYPE(Spinner, engine::Component, "game.Spinner");   // in the source file
//
//     Spinner* spinner = object->AddComponent<Spinner>();

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/detail/ComponentSearch.h"

namespace engine {

class SceneObject;
class Transform;
// Extension point for stored fields: the template loader defines the visitor (its operations name
// a field and read or write its value). Components list their stored fields in VisitFields.
class FieldVisitor;

namespace detail {
struct LifeCycle;
struct World;

// Where a component stands in its life (LifeCycle.h). The moves between stages, and the hook
// that each one runs, are written once: in detail::LifeCycle (detail/LifeCycle.h).
enum class ComponentStage : std::uint8_t {
    New,       // Awake has not run
    Awoken,    // Awake has run; not enabled, never started
    Enabled,   // OnEnable has run; waits for its Start
    Started,   // Start has run; enabled
    Disabled,  // Start has run once; not enabled now
    Dying,     // its destruction began: only the destruction's OnDisable and OnDestroy are left
    Dead,      // its OnDestroy has run (or it never woke): no hook runs any more
};
}  // namespace detail

class Component : public Object {
public:
    ~Component() override;

    // ---- Owner --------------------------------------------------------------------------------
    SceneObject* sceneObject() const { return m_owner; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(std::string name) override;
    const TypeInfo* GetType() const override { return m_type; }

    // ---- Enabled flag -------------------------------------------------------------------------
    // Whether this component wants its hooks; it receives them while it is enabled and its object
    // is active in the hierarchy. A transform is always enabled.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const {
        return m_stage == detail::ComponentStage::Enabled ||
               m_stage == detail::ComponentStage::Started;
    }

    // ---- Finding components (as on the scene object) ------------------------------------------
    template <class T>
    T* GetComponent() const {
        return detail::FirstOf<T>(m_owner, detail::SearchScope::Self, true);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return detail::FirstOf<T>(m_owner, detail::SearchScope::SelfAndChildren, includeInactive);
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return detail::FirstOf<T>(m_owner, detail::SearchScope::SelfAndParents, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        return detail::AllOf<T>(m_owner, detail::SearchScope::Self, true);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return detail::AllOf<T>(m_owner, detail::SearchScope::SelfAndChildren, includeInactive);
    }

    // ---- Life-cycle hooks (LifeCycle.h) -------------------------------------------------------
    // Called by the engine only. The base versions do nothing; an override need not call them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // ---- Structural notifications (LifeCycle.h) ----------------------------------------------
    // Called by the engine only, on enabled components of active objects; the base versions do
    // nothing.
    virtual void OnParentChanged() {}
    virtual void OnChildrenChanged() {}
    virtual void OnRectDimensionsChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    virtual void OnScreenChanged() {}

    // ---- Stored fields: extension point -------------------------------------------------------
    // Names each stored field to the visitor (the template loader's); a subclass visits its base's
    // fields first. The default stores nothing.
    virtual void VisitFields(FieldVisitor& visitor);

protected:
    Component() = default;

    void RequestDestroy(bool immediate) override;
    void RequestKeepOnLoad() override;

private:
    friend class SceneObject;
    friend struct detail::LifeCycle;

    SceneObject* m_owner = nullptr;
    const TypeInfo* m_type = nullptr;
    detail::World* m_world = nullptr;  // the frame loop that lists it, set when first enabled
    std::uint8_t m_hooks = detail::kAllHooks;  // per-frame hooks the class overrides
    bool m_enabled = true;                     // the flag the game sets
    detail::ComponentStage m_stage = detail::ComponentStage::New;
    bool m_startQueued = false;    // waiting in the frame loop's start list
    bool m_destroyQueued = false;  // Destroy was called; goes at the end of the frame
    // Place in the frame loop's update, late-update and fixed-step lists (-1: not listed).
    std::int32_t m_phaseSlot[3] = {-1, -1, -1};
};

}  // namespace engine
