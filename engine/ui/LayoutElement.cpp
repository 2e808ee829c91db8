/*
 * Holds the sizes an object states outright and marks its rectangle for a rebuild when they
 * change; as they are stored values, the layout walks have nothing to calculate here.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/templates/FieldVisitor.h"
#include "engine/ui/LayoutRebuild.h"

namespace engine {

void LayoutElement::SetDirty() {
    LayoutRebuild::MarkForRebuild(GetComponent<RectTransform>());
}

// Hands the fields over directly, not through Change, so reading new values does not itself mark a
// rebuild.
void LayoutElement::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_IgnoreLayout", m_IgnoreLayout);
    visitor.Field("m_MinWidth", m_MinWidth);
    visitor.Field("m_MinHeight", m_MinHeight);
    visitor.Field("m_PreferredWidth", m_PreferredWidth);
    visitor.Field("m_PreferredHeight", m_PreferredHeight);
    visitor.Field("m_FlexibleWidth", m_FlexibleWidth);
    visitor.Field("m_FlexibleHeight", m_FlexibleHeight);
    visitor.Field("m_LayoutPriority", m_LayoutPriority);
}

STG_REGISTER_TYPE(engine::LayoutElement, engine::Component, "engine.LayoutElement");

}  // namespace engine
