#pragma once
// Canvas: the root of a UI tree, and the pixel rectangle it is shown in.
//
// Nothing is drawn, so a canvas is the state that UI code reads: how it is rendered, the camera
// of a camera-space canvas, its scale factor (set by a CanvasScaler) and its pixel rectangle. A
// canvas with no canvas above it is a root canvas; a root canvas in screen space keeps its rect
// transform the size of the screen in canvas units (pixels divided by the scale factor), as a
// laid-out UI expects. A nested canvas takes its pixel rectangle from its root.
//
// A root canvas sizes its rectangle when it is enabled, and again in the UI stage of a frame
// (Player.h) after anything it depends on changed: the screen, its place among the canvases, its
// mode, camera or scale factor, the viewport of its camera, or its rectangle set by someone else.
// Before it sizes itself, the enabled canvas scalers on its object work its scale factor out
// (CanvasScaler.h). Enabling or disabling a canvas tells its object and everything below it
// (OnCanvasHierarchyChanged, LifeCycle.h).
//
// Sorting: canvases are drawn, and hit by pointer ray casts, in the order of their sorting order,
// the highest in front. A nested canvas shares its parent canvas's order unless it overrides
// sorting, and then uses its own: so a layer of a UI root can be put in front of the others.
//
// A root canvas shown without a camera (an overlay, or a camera canvas without one) lies on the
// screen: it is placed so that its world x and y are pixels. A camera canvas stays where its
// template put it; pointer ray casts reach it through its pixel rectangle (RectTransformUtility.h).
//
// A canvas lives on a UI object (SceneObject::CreateUI); on a plain object it has no rect transform
// to size and does nothing but answer. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;
class RectTransform;
namespace detail {
class UIStage;
}

// The engine's numbers.
enum class RenderMode : std::int32_t {
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

class Canvas : public Component {
public:
    RenderMode renderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode);
    // The camera of a ScreenSpaceCamera canvas; none renders it like an overlay.
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);

    // Canvas units per pixel of a root canvas in screen space: 1 until a CanvasScaler sets it. A
    // value that is not a positive finite number is refused with a logged error.
    float scaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float factor);

    // The nearest enabled canvas on `at` or above it; none outside every canvas.
    static Canvas* NearestTo(const Transform* at);

    // The nearest enabled canvas above this one is the root's child; none above: this is a root.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;

    // ---- Sorting ------------------------------------------------------------------------------
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    // Whether a nested canvas uses its own sorting order; a root canvas always does.
    bool overrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool override) { m_OverrideSorting = override; }
    // The sorting order this canvas is drawn with: its own for a root canvas or one that overrides
    // sorting, else that of the nearest enabled canvas above it.
    int sortingOrderInEffect() const;

    // In pixels. A root canvas: the screen (ScreenSpaceOverlay, or ScreenSpaceCamera without a
    // camera), its camera's pixel rectangle (ScreenSpaceCamera) or its own rectangle times its
    // scale (WorldSpace). A nested canvas: its root's.
    Rect pixelRect() const;

    void VisitFields(FieldVisitor& visitor) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnScreenChanged() override { MarkForUpdate(); }
    void OnCanvasHierarchyChanged() override { MarkForUpdate(); }
    void OnRectDimensionsChanged() override { MarkForUpdate(); }

    // Asks for an update in this frame's UI stage (the next frame's once it has passed).
    void MarkForUpdate();

private:
    friend class detail::UIStage;

    // The UI stage's work: the scalers on this object, then the rectangle.
    void UpdateCanvas();
    // A root canvas in screen space sizes its rect transform to pixelRect / scaleFactor.
    void DriveRootRect();

    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_Camera;
    float m_ScaleFactor = 1.0f;
    bool m_updating = false;  // what it changes itself while updating asks for no update
    int m_SortingOrder = 0;
    bool m_OverrideSorting = false;
};

}  // namespace engine
