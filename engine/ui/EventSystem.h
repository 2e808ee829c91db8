#pragma once
// The event system: which UI objects lie under a pointer, and the pointer events they get.
//
// Ray casts. A GraphicRaycaster on a canvas finds the graphics of that canvas (not of canvases
// nested in it, which need their own) that lie under a screen point: graphics enabled on active
// objects, that are ray-cast targets, not culled, whose rectangle contains the point
// (RectTransformUtility.h, through the canvas's event camera: none for an overlay or a camera
// canvas without a camera, else its camera), that say the point is valid for them (Graphic.h),
// that face the viewer, and under canvas groups that all block ray casts. `RaycastAll` of the
// event system gathers the hits of every enabled raycaster, front first: overlay canvases before
// camera ones, cameras of higher depth first, then the higher canvas sorting order, then what is
// drawn later (deeper in the canvas's drawing order), then the nearer, then the order found.
//
// Pointers. Something that stands for a finger drives the current event system (the first one
// enabled): tests use TestPointer (TestPointer.h); the launcher has none. A press ray-casts under
// the pointer; the object under it is entered, the first object from it upwards that handles
// pointer-down gets it (else the first that handles clicks takes the press). Moving while pressed
// enters and exits objects (exit and enter go to every object between the old and the new one
// and their common parent), and once the pointer has moved `pixelDragThreshold` pixels from the
// press, the first object upwards that handles drags begins a drag; a drag of another object
// than the pressed one lifts the press (pointer-up to it, no click). A release sends pointer-up
// to the pressed object, a click to it when it is still the first click handler under the pointer
// and no drag took the press, then ends the drag, and the pointer leaves everything (a lifted
// finger). Main thread only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Camera;
class Canvas;

class GraphicRaycaster : public Component {
public:
    bool ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void SetIgnoreReversedGraphics(bool ignore) { m_IgnoreReversedGraphics = ignore; }

    // The camera its canvas is seen through; none for an overlay canvas.
    const Camera* eventCamera() const;
    // Adds the hits under `eventData.position` to `results`.
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_IgnoreReversedGraphics = true;
};

class EventSystem : public Component {
public:
    // The first event system enabled, or none.
    static EventSystem* current();

    int pixelDragThreshold() const { return m_DragThreshold; }
    void SetPixelDragThreshold(int pixels) { m_DragThreshold = pixels; }

    // Every hit under `eventData.position`, front first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_DragThreshold = 10;
};

}  // namespace engine
