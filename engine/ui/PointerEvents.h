#pragma once
// Pointer events: the record of one pointer, the handler interfaces components implement, and the
// delivery of an event to the handlers of an object (ExecuteEvents).
//
// A component receives a kind of pointer event by deriving from its handler interface
// (IPointerClickHandler and the rest). Delivery to an object calls every enabled handler of that
// kind among the object's components, in component order, so two components of one object (a
// button and a click bind) both get a click. Delivery up a hierarchy finds the first object from
// the target upwards that has such a handler and delivers to that object. A handler's exception
// is logged and the other handlers still run. The event system (EventSystem.h) is what raises
// pointer events from a pointer; code and tests may deliver them directly.
//
// The record says where the pointer is and was pressed, which button, whether a drag is under way
// (`dragging`: a click that ends a drag carries it), and what the pointer is over and pressed.
// Main thread only.

#include <cstdint>
#include <exception>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/detail/LifeCycle.h"

namespace engine {

class Graphic;

// The engine's numbers.
enum class PointerButton : std::int32_t { Left = 0, Right = 1, Middle = 2 };

// One hit of a pointer ray cast (EventSystem.h).
struct RaycastResult {
    Ref<SceneObject> gameObject;  // what was hit; none: no hit
    Ref<Graphic> graphic;         // the graphic that caught it
    Ref<Component> module;        // the raycaster that found it
    float distance = 0.0f;        // from the event camera (0 without one)
    int sortingOrder = 0;         // of the hit's canvas
    int depth = 0;                // drawing order inside the canvas: higher is in front
    Vector2 screenPosition;
    Vector3 worldPosition;

    bool isValid() const { return static_cast<bool>(gameObject); }
};

class PointerEventData {
public:
    int pointerId = -1;
    PointerButton button = PointerButton::Left;

    // ---- Where ----------------------------------------------------------------------------------
    Vector2 position;       // in screen pixels, origin bottom-left
    Vector2 delta;          // since the last event
    Vector2 pressPosition;  // where the press began

    // ---- Pressing and dragging ------------------------------------------------------------------
    float clickTime = 0.0f;  // unscaled time of the last click
    int clickCount = 0;
    bool eligibleForClick = false;  // a release now would click
    bool dragging = false;          // a drag is under way
    bool useDragThreshold = true;

    // ---- What it is over and pressed --------------------------------------------------------
    Ref<SceneObject> pointerEnter;     // the object the pointer entered last
    Ref<SceneObject> pointerPress;     // the object that took the press
    Ref<SceneObject> rawPointerPress;  // the object under the press, handler or not
    Ref<SceneObject> lastPress;        // the object that took the previous press
    Ref<SceneObject> pointerDrag;      // the object being dragged
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;  // every object the pointer is inside, deepest first

    // ---- Use ----------------------------------------------------------------------------------
    // A handler marks the event used; nothing in the engine stops on it.
    bool used() const { return m_used; }
    void Use() { m_used = true; }
    void Reset() { m_used = false; }

    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }

private:
    bool m_used = false;
};

// ---- Handler interfaces
// --------------------------------------------------------------------------- Each names its method
// and how delivery calls it.

class IPointerEnterHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
    static void Deliver(IPointerEnterHandler& h, PointerEventData& e) { h.OnPointerEnter(e); }
    static constexpr const char* kName = "OnPointerEnter";

protected:
    ~IPointerEnterHandler() = default;
};

class IPointerExitHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
    static void Deliver(IPointerExitHandler& h, PointerEventData& e) { h.OnPointerExit(e); }
    static constexpr const char* kName = "OnPointerExit";

protected:
    ~IPointerExitHandler() = default;
};

class IPointerDownHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
    static void Deliver(IPointerDownHandler& h, PointerEventData& e) { h.OnPointerDown(e); }
    static constexpr const char* kName = "OnPointerDown";

protected:
    ~IPointerDownHandler() = default;
};

class IPointerUpHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
    static void Deliver(IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); }
    static constexpr const char* kName = "OnPointerUp";

protected:
    ~IPointerUpHandler() = default;
};

class IPointerClickHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
    static void Deliver(IPointerClickHandler& h, PointerEventData& e) { h.OnPointerClick(e); }
    static constexpr const char* kName = "OnPointerClick";

protected:
    ~IPointerClickHandler() = default;
};

class IBeginDragHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
    static void Deliver(IBeginDragHandler& h, PointerEventData& e) { h.OnBeginDrag(e); }
    static constexpr const char* kName = "OnBeginDrag";

protected:
    ~IBeginDragHandler() = default;
};

class IDragHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
    static void Deliver(IDragHandler& h, PointerEventData& e) { h.OnDrag(e); }
    static constexpr const char* kName = "OnDrag";

protected:
    ~IDragHandler() = default;
};

class IEndDragHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
    static void Deliver(IEndDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); }
    static constexpr const char* kName = "OnEndDrag";

protected:
    ~IEndDragHandler() = default;
};

// ---- Delivery
// -------------------------------------------------------------------------------------

namespace ExecuteEvents {

// Whether `target` has an enabled component that handles `Handler` events.
template <class Handler>
bool CanHandleEvent(const SceneObject* target) {
    if (target == nullptr) return false;
    for (std::size_t i = 0; i < target->componentCount(); ++i) {
        Component* component = target->GetComponentAt(i);
        if (component->isActiveAndEnabled() && dynamic_cast<Handler*>(component) != nullptr) {
            return true;
        }
    }
    return false;
}

// Delivers the event to every enabled handler on `target`, in component order; false when it had
// none. Handlers may change the object's components: those listed when delivery began and still
// enabled are called.
template <class Handler>
bool Execute(SceneObject* target, PointerEventData& eventData) {
    if (target == nullptr) return false;
    std::vector<Ref<Component>> handlers;
    for (std::size_t i = 0; i < target->componentCount(); ++i) {
        Component* component = target->GetComponentAt(i);
        if (component->isActiveAndEnabled() && dynamic_cast<Handler*>(component) != nullptr) {
            handlers.emplace_back(component);
        }
    }
    for (const Ref<Component>& each : handlers) {
        Component* component = each.Get();
        if (component == nullptr || !component->isActiveAndEnabled()) continue;
        try {
            Handler::Deliver(*dynamic_cast<Handler*>(component), eventData);
        } catch (const std::exception& e) {
            detail::LogComponentException(each.handle(), nullptr, Handler::kName, e.what());
        } catch (...) {
            detail::LogComponentException(each.handle(), nullptr, Handler::kName,
                                          "unknown exception");
        }
    }
    return !handlers.empty();
}

// The first object from `root` upwards with an enabled `Handler`; none when there is none.
template <class Handler>
SceneObject* GetEventHandler(SceneObject* root) {
    for (Transform* t = root != nullptr ? root->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        if (CanHandleEvent<Handler>(t->sceneObject())) return t->sceneObject();
    }
    return nullptr;
}

// Delivers the event to the first object from `root` upwards that handles it; yields that object,
// none when no object on the way handles it.
template <class Handler>
SceneObject* ExecuteHierarchy(SceneObject* root, PointerEventData& eventData) {
    SceneObject* handler = GetEventHandler<Handler>(root);
    if (handler != nullptr) Execute<Handler>(handler, eventData);
    return handler;
}

}  // namespace ExecuteEvents

}  // namespace engine
