/*
 * Combines the control's own setting with what the canvas groups above its transform allow, asking
 * them on each call and only while the own setting is on.
 */
#include "engine/ui/Selectable.h"

#include "engine/templates/FieldVisitor.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return m_Interactable && CanvasGroup::AllowsInteraction(transform());
}

void Selectable::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Interactable", m_Interactable);
    visitor.Field("m_TargetGraphic", m_TargetGraphic);
}

STG_REGISTER_TYPE(engine::Selectable, engine::Component, "engine.Selectable");

}  // namespace engine
