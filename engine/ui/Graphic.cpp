#include "engine/ui/Graphic.h"

#include "engine/core/RectTransform.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Color", m_Color);
}

STG_REGISTER_TYPE(engine::Graphic, engine::Component, "engine.Graphic");

}  // namespace engine
