/*
 * Keeps the graphic's alpha in step with the on/off state; clicks go through SetIsOn, so listeners
 * hear of them as of changes by code, after the graphic is updated.
 */
#include "engine/ui/Toggle.h"

#include "engine/templates/FieldVisitor.h"
#include "engine/ui/CanvasRenderer.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == m_IsOn) return;
    m_IsOn = on;
    ShowGraphic();
    m_OnValueChanged.RaiseCatching(nullptr, on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_IsOn = on;
    // Applied even when the state is unchanged.
    ShowGraphic();
}

void Toggle::SetGraphic(Graphic* graphic) {
    m_Graphic = graphic;
    ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left && IsUsable()) SetIsOn(!m_IsOn);
}

void Toggle::ShowGraphic() const {
    if (const Graphic* shown = m_Graphic.Get()) {
        shown->canvasRenderer()->SetAlpha(m_IsOn ? 1.0f : 0.0f);
    }
}

void Toggle::VisitFields(FieldVisitor& visitor) {
    Selectable::VisitFields(visitor);
    visitor.Field("graphic", m_Graphic);
    // Reading sets the state without touching the graphic; OnEnable shows it.
    visitor.Field("m_IsOn", m_IsOn);
}

STG_REGISTER_TYPE(engine::Toggle, engine::Selectable, "engine.Toggle");

}  // namespace engine
