#pragma once
// FixedSizeCamera: records on its camera whether the screen has a tablet's shape. The two sizes
// are template values kept for the game; nothing here reads them.

#include "engine/core/Component.h"

class FixedSizeCamera : public engine::Component {
public:
    void Awake() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

    float screenWidth = 1080.0f;
    float screenHeight = 1920.0f;
    // At creation: the screen is tablet-shaped (BuiltinUtils::IsIPad).
    bool m_isIpad = false;
};
