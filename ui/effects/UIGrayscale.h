#pragma once
// UIGrayscale: sets the gray amount of the UI graphic on its object (0 none, 255 fully gray),
// through the UIMaterialEffect on the same object (added when missing). The gray data bind drives
// it. Setting the amount it already has does nothing; destroying it returns the graphic to no
// gray (the effect component stays).
//
// Stored field: `grayscale`, applied when the component is created.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace LumoFramework {

class UIMaterialEffect;

class UIGrayscale : public engine::Component {
public:
    std::uint8_t GrayScale() const { return grayscale; }
    void SetGrayScale(std::uint8_t value);

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override { Refresh(); }
    void OnDestroy() override;

private:
    void Refresh();

    std::uint8_t grayscale = 0;
    engine::Ref<UIMaterialEffect> materialEffect;
};

}  // namespace LumoFramework
