#include "engine/ui/Canvas.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Camera.h"

namespace engine {

Camera* Canvas::worldCamera() const {
    return m_Camera.Get();
}

void Canvas::SetWorldCamera(Camera* camera) {
    m_Camera = camera;
}

void Canvas::SetScaleFactor(float factor) {
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        Log::Error("Canvas.scaleFactor must be a positive number, not " + std::to_string(factor),
                   this);
        return;
    }
    m_ScaleFactor = factor;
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

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t != nullptr; t = t->parent()) {
        if (Canvas* canvas = FirstEnabledCanvas(*t->sceneObject())) root = canvas;
    }
    return root;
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
            if (const Camera* camera = worldCamera()) return camera->pixelRect();
            return screen;
        case RenderMode::WorldSpace:
            if (const auto* rect = GetComponent<RectTransform>()) {
                const Vector3 scale = rect->lossyScale();
                const Rect own = rect->rect();
                return {0.0f, 0.0f, own.width * scale.x, own.height * scale.y};
            }
            return {};
        case RenderMode::ScreenSpaceOverlay:
        default: return screen;
    }
}

void Canvas::DriveRootRect() {
    if (m_RenderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    auto* rect = GetComponent<RectTransform>();
    if (rect == nullptr) return;
    const Rect pixels = pixelRect();
    rect->SetSizeDelta({pixels.width / m_ScaleFactor, pixels.height / m_ScaleFactor});
    rect->SetLocalScale({m_ScaleFactor, m_ScaleFactor, m_ScaleFactor});
}

void Canvas::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_RenderMode", m_RenderMode);
    visitor.Field("m_Camera", m_Camera);
}

STG_REGISTER_TYPE(engine::Canvas, engine::Component, "engine.Canvas");

}  // namespace engine
