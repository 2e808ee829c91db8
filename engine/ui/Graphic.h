#pragma once
// Graphic: the base of the UI components that would be drawn (images, texts, invisible blockers).
//
// Nothing is drawn, so a graphic is the values a renderer would read: its colour, its material,
// its place (the rect transform of its object) and the mesh it hands its canvas renderer
// (CanvasRenderer.h).
//
// Rebuilds. A change that alters what would be drawn marks the graphic: `SetVerticesDirty` (its
// mesh or colour), `SetMaterialDirty` (how it is drawn) and `SetLayoutDirty` (its preferred size:
// its rectangle is marked for a layout rebuild, LayoutRebuild.h); `SetAllDirty` does all three.
// A marked graphic is rebuilt once in the UI stage of the frame (Player.h), after the layouts,
// so it sees its final size: it hands its colour and the size of its mesh to its canvas renderer,
// and after a `SetMaterialDirty` the material it draws with.
// Enabling a graphic marks it all dirty and gives its object a canvas renderer if it has none;
// disabling it clears its renderer and marks the layout (its place in a layout group is free).
// Subclasses that draw nothing or are never laid out override the marks.
//
// Material. It draws with its own material (none: the renderer's default UI material) passed
// through the material modifiers on its object (MaterialModifier.h). A modifier whose answer may
// have changed calls SetMaterialDirty; the marks are counted, so tests can see them.
//
// Pointer ray casts (EventSystem.h) hit a graphic only where it says a hit is valid
// (`IsRaycastLocationValid`: every point of its rectangle unless a subclass narrows it), only while
// it is a ray-cast target, enabled on an active object, and while every canvas group above it
// blocks ray casts (CanvasGroup.h).
//
// A subclass that overrides OnEnable or OnDisable calls the base version. Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
class Canvas;
class CanvasRenderer;
class RectTransform;

class Graphic : public Component {
public:
    Color color() const { return m_Color; }
    void SetColor(const Color& color);

    // Whether pointer ray casts can hit it.
    virtual bool raycastTarget() const { return m_RaycastTarget; }
    virtual void SetRaycastTarget(bool target) { m_RaycastTarget = target; }
    // True when `screenPoint` (in pixels), seen through `eventCamera` (none for a screen-space
    // overlay canvas), is a place where ray casts hit this graphic, given that it lies in its
    // rectangle. True by default.
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const;

    // The rect transform of this object; none on a plain object.
    RectTransform* rectTransform() const;
    // The nearest enabled canvas on this object or above it; none outside every canvas.
    Canvas* canvas() const;
    // The canvas renderer of this object, which a graphic needs: one is added when the object has
    // none (as when the graphic is first enabled).
    CanvasRenderer* canvasRenderer() const;

    // ---- Rebuild marks ------------------------------------------------------------------------
    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    // True while a rebuild waits for the UI stage.
    bool rebuildPending() const { return m_rebuildPending; }
    // Rebuilds now: hands the colour, the mesh and, when marked, the material to the canvas
    // renderer. The UI stage calls it.
    void Rebuild();

    // ---- Material -----------------------------------------------------------------------------
    // Set in code (no material asset is stored); setting it marks the material dirty.
    Material* material() const { return m_Material.Get(); }
    void SetMaterial(Material* material);
    // `material()` through every material modifier on this object, in component order.
    Material* materialForRendering() const;
    // How many times the material was marked dirty.
    std::uint32_t materialDirtyCount() const { return m_materialDirtyCount; }

    void VisitFields(FieldVisitor& visitor) override;

    void OnEnable() override;
    void OnDisable() override;
    // A new size is a new mesh.
    void OnRectDimensionsChanged() override { SetVerticesDirty(); }

protected:
    Graphic() = default;

    // The number of vertices of the mesh this graphic would draw: a quad (4) by default, 0 when
    // its rectangle is empty. A graphic that draws nothing gives 0.
    virtual std::size_t PopulateMesh() const;

private:
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_RaycastTarget = true;
    bool m_rebuildPending = false;   // listed in the UI stage's graphic rebuilds
    bool m_materialPending = false;  // the next rebuild asks the material modifiers again
    Ref<Material> m_Material;
    std::uint32_t m_materialDirtyCount = 0;
};

}  // namespace engine
