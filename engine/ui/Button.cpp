#include "engine/ui/Button.h"

#include "engine/templates/FieldVisitor.h"

namespace engine {

bool Button::Click() {
    if (!IsClickable()) return false;
    m_OnClick.RaiseCatching(nullptr);
    return true;
}

void Button::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Interactable", m_Interactable);
}

STG_REGISTER_TYPE(engine::Button, engine::Component, "engine.Button");

}  // namespace engine
