/*
 * Fits a root canvas's rectangle to the pixels it covers, and finds which canvas governs an
 * object. A new render mode, camera or scale factor marks the canvas with the UI stage.
 * UpdateCanvas runs the active scalers first and then DriveRootRect, which writes the size, scale
 * and, without a camera, the position. m_updating is on meanwhile, so changes made during the pass
 * do not mark the canvas again. Nested canvases take their pixel rectangle from the root.
 */
#include "engine/ui/Canvas.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/detail/LifeCycle.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/detail/UIStages.h"

namespace engine {

Camera* Canvas::worldCamera() const {
    return m_Camera.Get();
}

void Canvas::SetRenderMode(RenderMode mode) {
    if (mode == m_RenderMode) return;
    m_RenderMode = mode;
    MarkForUpdate();
}

void Canvas::SetWorldCamera(Camera* camera) {
    if (m_Camera.Get() == camera) return;
    m_Camera = camera;
    MarkForUpdate();
}

void Canvas::SetScaleFactor(float factor) {
    // The comparison is negated so that NaN is refused too. The factor must not be zero because
    // DriveRootRect divides by it.
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        Log::Error("Canvas.scaleFactor must be a positive number, not " + std::to_string(factor),
                   this);
        return;
    }
    if (factor == m_ScaleFactor) return;
    m_ScaleFactor = factor;
    MarkForUpdate();
}

void Canvas::OnEnable() {
    if (detail::UIStage* stage = detail::UIStage::Current()) stage->AddCanvas(*this);
    DriveRootRect();
    // The tree is told after the rectangle is driven, so the hooks find the root already sized.
    detail::LifeCycle::NotifyTree(*sceneObject(),
                                  detail::LifeCycle::Hook::OnCanvasHierarchyChanged);
}

void Canvas::OnDisable() {
    if (detail::UIStage* stage = detail::UIStage::Current()) stage->RemoveCanvas(*this);
    detail::LifeCycle::NotifyTree(*sceneObject(),
                                  detail::LifeCycle::Hook::OnCanvasHierarchyChanged);
}

void Canvas::MarkForUpdate() {
    // An inactive canvas needs no mark, since OnEnable drives its rectangle again.
    if (m_updating || !isActiveAndEnabled()) return;
    if (detail::UIStage* stage = detail::UIStage::Current()) stage->MarkCanvas(*this);
}

void Canvas::UpdateCanvas() {
    m_updating = true;
    // Scalers and size changes can run code that destroys this canvas, so its members are touched
    // afterwards only while this reference holds.
    const Ref<Canvas> self(this);
    for (CanvasScaler* scaler : GetComponents<CanvasScaler>()) {
        if (scaler->isActiveAndEnabled()) scaler->Handle();
    }
    // This follows the scalers so that a factor set by one is already in the size.
    if (self) DriveRootRect();
    if (self) m_updating = false;
}

namespace {

// The first enabled canvas of `object`, or none. Canvases and their scalers ask for their root
// every frame, so the components are looked through in place rather than listed.
Canvas* FirstEnabledCanvas(const SceneObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* canvas = dynamic_cast<Canvas*>(object.GetComponentAt(i));
        if (canvas != nullptr && canvas->enabled()) return canvas;
    }
    return nullptr;
}

}  // namespace

// The search starts at the object itself, and a null start yields none.
Canvas* Canvas::NearestTo(const Transform* at) {
    for (const Transform* t = at; t != nullptr; t = t->parent()) {
        if (Canvas* canvas = FirstEnabledCanvas(*t->sceneObject())) return canvas;
    }
    return nullptr;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t != nullptr; t = t->parent()) {
        // Each find replaces the last, so the topmost enabled canvas wins; disabled ones are
        // passed over.
        if (Canvas* canvas = FirstEnabledCanvas(*t->sceneObject())) root = canvas;
    }
    return root;
}

int Canvas::sortingOrderInEffect() const {
    if (m_OverrideSorting) return m_SortingOrder;
    for (Transform* t = transform()->parent(); t != nullptr; t = t->parent()) {
        if (Canvas* canvas = FirstEnabledCanvas(*t->sceneObject())) {
            // The canvas above settles its own order the same way. Order 5 without override under
            // a root of order 2 counts as 2; with override it stays 5.
            return canvas->sortingOrderInEffect();
        }
    }
    return m_SortingOrder;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->pixelRect();
    const Rect screen(0.0f, 0.0f, static_cast<float>(Screen::width()),
                      static_cast<float>(Screen::height()));
    switch (m_RenderMode) {
        case RenderMode::ScreenSpaceCamera:
            // Without a camera the whole screen is used, in line with DriveRootRect placing such a
            // canvas on the screen.
            if (const Camera* camera = worldCamera()) return camera->pixelRect();
            return screen;
        case RenderMode::WorldSpace:
            if (const auto* rect = GetComponent<RectTransform>()) {
                const Vector3 scale = rect->lossyScale();
                const Rect own = rect->rect();
                // A rectangle 100 units wide at a world scale of 2 counts as 200; its place in the
                // world is not included.
                return {0.0f, 0.0f, own.width * scale.x, own.height * scale.y};
            }
            return {};
        case RenderMode::ScreenSpaceOverlay:
        default: return screen;
    }
}

void Canvas::DriveRootRect() {
    // A world-space canvas keeps the size it was given, and a nested one is not fitted to the
    // screen.
    if (m_RenderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    auto* rect = GetComponent<RectTransform>();
    if (rect == nullptr) return;
    const Rect pixels = pixelRect();
    const Ref<Canvas> self(this);
    // The old value is kept because UpdateCanvas calls this with the flag already on, and it must
    // stay on until that pass ends.
    const bool updating = std::exchange(m_updating, true);
    // Size and scale cancel out: 1920 by 1080 pixels at factor 2 give a size of 960 by 540, which
    // the scale of 2 brings back to full size.
    rect->SetSizeDelta({pixels.width / m_ScaleFactor, pixels.height / m_ScaleFactor});
    if (!self) return;  // destroyed by what the new size was told to
    m_updating = updating;
    rect->SetLocalScale({m_ScaleFactor, m_ScaleFactor, m_ScaleFactor});
    // Shown without a camera, it lies on the screen: a world unit is a pixel.
    if (m_RenderMode == RenderMode::ScreenSpaceOverlay || worldCamera() == nullptr) {
        // The position set is that of the pivot, so a centred pivot on a 1920 by 1080 screen goes
        // to (960, 540).
        const Vector2 pivot = rect->pivot();
        rect->SetPosition(
            {pixels.x + pixels.width * pivot.x, pixels.y + pixels.height * pivot.y, 0.0f});
    }
}

// The scale factor is not among the fields, so a read leaves it as it was.
void Canvas::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_RenderMode", m_RenderMode);
    visitor.Field("m_Camera", m_Camera);
    visitor.Field("m_SortingOrder", m_SortingOrder);
    visitor.Field("m_OverrideSorting", m_OverrideSorting);
}

STG_REGISTER_TYPE(engine::Canvas, engine::Component, "engine.Canvas");

}  // namespace engine
