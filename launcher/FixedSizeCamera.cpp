/*
 * Samples the screen's shape in Awake and keeps the answer, so a later resize goes unnoticed; the
 * two sizes are visited as template fields, the flag is not.
 */
#include "launcher/FixedSizeCamera.h"

#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "launcher/BuiltinUtils.h"

void FixedSizeCamera::Awake() {
    m_isIpad = BuiltinUtils::IsIPad();
}

void FixedSizeCamera::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("screenWidth", screenWidth);
    visitor.Field("screenHeight", screenHeight);
}

STG_REGISTER_TYPE(FixedSizeCamera, engine::Component, "FixedSizeCamera");
