/*
 * Awake lets only a root canvas through to Adapt, which compares two width-to-height ratios and
 * writes the result to the scaler.
 */
#include "ui/widgets/ResolutionAdapter.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"

namespace LumoFramework {

void ResolutionAdapter::Awake() {
    m_canvas = GetComponent<engine::Canvas>();
    if (m_canvas && m_canvas->isRootCanvas()) Adapt();
}

void ResolutionAdapter::Adapt() {
    // A scaler that is already set wins; the lookup only fills an empty reference.
    if (!m_scaler) m_scaler = GetComponent<engine::CanvasScaler>();
    engine::CanvasScaler* scaler = m_scaler.Get();
    if (scaler == nullptr) {
        engine::Log::Error("ResolutionAdapter: no CanvasScaler on " + sceneObject()->name());
        return;
    }
    const engine::Vector2 reference = scaler->referenceResolution();
    const float screenAspect =
        static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    // With a 1920 x 1080 reference (about 1.78), a 1024 x 768 screen (about 1.33) gets 0 and a
    // 2400 x 1080 one (about 2.22) gets 1. Equal ratios get 1.
    scaler->SetMatchWidthOrHeight(screenAspect < reference.x / reference.y ? 0.0f : 1.0f);
}

void ResolutionAdapter::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("scaler", m_scaler);
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::ResolutionAdapter, engine::Component,
                  "LumoFramework.ResolutionAdapter");
