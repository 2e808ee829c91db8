#include "engine/ui/Text.h"

#include "engine/templates/FieldVisitor.h"

namespace engine {

void Text::VisitFields(FieldVisitor& visitor) {
    Graphic::VisitFields(visitor);
    visitor.Field("m_Text", m_Text);
}

STG_REGISTER_TYPE(engine::Text, engine::Graphic, "engine.Text");

}  // namespace engine
