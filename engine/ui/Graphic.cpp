/*
 * Collects changes to a graphic into one pending rebuild and carries that rebuild out on the
 * object's canvas renderer. The mesh and material marks both end in SetVerticesDirty, which lists
 * the graphic with the current UI stage; Rebuild then pushes the colour, the material when that
 * was marked, and the vertex count. The layout mark takes a separate path, straight to
 * LayoutRebuild.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/LayoutRebuild.h"
#include "engine/ui/MaterialModifier.h"
#include "engine/ui/detail/UIStages.h"

namespace engine {

void Graphic::SetColor(const Color& color) {
    if (color == m_Color) return;
    m_Color = color;
    SetVerticesDirty();
}

bool Graphic::IsRaycastLocationValid(Vector2 /*screenPoint*/, const Camera* /*eventCamera*/) const {
    return true;
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return Canvas::NearestTo(transform());
}

CanvasRenderer* Graphic::canvasRenderer() const {
    // Const, yet it may add a component to the object, so a caller walking the components must
    // expect their number to grow.
    if (auto* renderer = GetComponent<CanvasRenderer>()) return renderer;
    return sceneObject()->AddComponent<CanvasRenderer>();
}

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty() {
    LayoutRebuild::MarkForRebuild(rectTransform());
}

void Graphic::SetVerticesDirty() {
    // The flag keeps a graphic from being listed twice. A disabled graphic is not listed at all;
    // OnEnable marks everything again, so nothing is lost.
    if (m_rebuildPending || !isActiveAndEnabled()) return;
    if (detail::UIStage* stage = detail::UIStage::Current()) {
        stage->MarkGraphic(*this);
        m_rebuildPending = true;
    }
}

void Graphic::SetMaterialDirty() {
    ++m_materialDirtyCount;
    // Set even when the mark below returns early, so the next rebuild still fetches the material.
    m_materialPending = true;
    // How it is drawn goes to the renderer with the mesh, in the same rebuild.
    SetVerticesDirty();
}

void Graphic::Rebuild() {
    // Cleared before the work, so that a mark made by a modifier during the rebuild can list the
    // graphic again.
    m_rebuildPending = false;
    CanvasRenderer* renderer = canvasRenderer();
    renderer->SetColor(m_Color);
    if (m_materialPending) {
        // Only when marked: the modifiers fetch and log, a new colour is not a new material.
        m_materialPending = false;
        renderer->SetMaterial(materialForRendering());
    }
    // A graphic disabled after it was listed still gets here, and hands over an empty mesh.
    renderer->SetVertexCount(isActiveAndEnabled() ? PopulateMesh() : 0);
}

std::size_t Graphic::PopulateMesh() const {
    const RectTransform* rect = rectTransform();
    if (rect == nullptr) return 4;
    const Rect area = rect->rect();
    return area.width != 0.0f && area.height != 0.0f ? 4 : 0;
}

void Graphic::OnEnable() {
    // Called for its side effect: the renderer exists from here on.
    canvasRenderer();
    SetAllDirty();
}

void Graphic::OnDisable() {
    canvasRenderer()->Clear();
    SetLayoutDirty();  // the layout it leaves closes up
}

void Graphic::SetMaterial(Material* material) {
    if (m_Material.Get() == material) return;
    m_Material = material;
    SetMaterialDirty();
}

Material* Graphic::materialForRendering() const {
    // May be null, and the first modifier then receives null; each later one receives the answer
    // of the one before.
    Material* current = material();
    const SceneObject* object = sceneObject();
    // By index: a modifier may add or remove components while it answers.
    for (std::size_t i = 0; object != nullptr && i < object->componentCount(); ++i) {
        if (auto* modifier = dynamic_cast<IMaterialModifier*>(object->GetComponentAt(i)))
            current = modifier->GetModifiedMaterial(current);
    }
    return current;
}

void Graphic::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Color", m_Color);
    visitor.Field("m_RaycastTarget", m_RaycastTarget);
}

STG_REGISTER_TYPE(engine::Graphic, engine::Component, "engine.Graphic");

}  // namespace engine
