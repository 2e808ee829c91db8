#pragma once
// Internal: the facilities of the UI library in the frame (engine/core/detail/Facility.h).
//
// UIStage runs in the UI stage: first the canvases that asked to size themselves again, then the
// rectangles marked for a layout rebuild (LayoutRebuild.h), so that layouts work in the canvases'
// final sizes, then the graphics marked for a rebuild (Graphic.h), in their final rectangles. It
// knows the enabled canvases, so that a camera's change reaches the canvases that show through
// it, and keeps the pointer state of the event system. CameraStage runs in the Rendering stage:
// every enabled camera on an active object renders one image (Camera.h), by depth, cameras of equal
// depth in the order they were enabled.

#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Player.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class Canvas;
class EventSystem;
class Graphic;
class GraphicRaycaster;
class RectTransform;
}  // namespace engine

namespace engine::detail {

// What the event system knows of this Player's pointer and of what it can hit (EventSystem.h).
struct InputState {
    std::vector<Ref<EventSystem>> eventSystems;     // in the order enabled
    std::vector<Ref<GraphicRaycaster>> raycasters;  // in the order enabled
    Vector2 pointerPosition;
    bool pointerDown = false;
};

class UIStage {
public:
    static constexpr FrameStage kStage = FrameStage::UI;

    // The stage of this thread's Player, made on first use; none without a Player.
    static UIStage* Current();

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(const Canvas& canvas);
    void MarkCanvas(Canvas& canvas);
    // Marks the enabled canvases in camera space that show through `camera`.
    void CameraChanged(const Camera& camera);
    // Marks a layout root (LayoutRebuild.h finds it).
    void MarkLayout(RectTransform& root);
    bool IsLayoutMarked(const RectTransform& rect) const;
    void MarkGraphic(Graphic& graphic);
    InputState& input() { return m_input; }
    void RunFrame();

private:
    void RebuildLayouts();
    void RebuildGraphics();

    std::vector<Ref<Canvas>> m_enabled;         // the enabled canvases
    std::vector<Ref<Canvas>> m_canvases;        // those waiting for an update
    std::vector<Ref<RectTransform>> m_layouts;  // in the order marked
    std::unordered_set<Ref<RectTransform>> m_marked;
    std::vector<Ref<RectTransform>> m_rebuilding;      // reused by RunFrame
    std::unordered_set<Ref<RectTransform>> m_rebuilt;  // roots laid out in this frame's pass
    std::vector<Ref<Graphic>> m_graphics;              // in the order marked
    std::vector<Ref<Graphic>> m_redrawing;             // reused by RunFrame
    InputState m_input;
};

class CameraStage {
public:
    static constexpr FrameStage kStage = FrameStage::Rendering;

    static CameraStage* Current();

    void Add(Camera& camera);
    void Remove(const Camera& camera);
    void RunFrame();

private:
    std::vector<Ref<Camera>> m_cameras;    // in the order they were enabled
    std::vector<Ref<Camera>> m_rendering;  // reused by RunFrame
};

}  // namespace engine::detail
