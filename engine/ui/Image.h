#pragma once
// Image: a graphic that shows a sprite, whole or filled part of the way (a progress bar).
//
// The fill amount is kept within 0 to 1 (a value that is not a number counts as 0); only a Filled
// image would show less than all of its sprite, but every image keeps the amount it was given.
// `SetNativeSize` gives the rect transform the sprite's size in pixels (one canvas unit per pixel)
// and gathers its anchors into one point, so that the size is the rectangle's whole size.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/templates/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    // The engine's numbers.
    enum class Type : std::int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod : std::int32_t {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    };

    Sprite* sprite() const { return m_Sprite.Get(); }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }

    Type type() const { return m_Type; }
    void SetType(Type type) { m_Type = type; }
    FillMethod fillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { m_FillMethod = method; }
    float fillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);
    bool preserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool preserve) { m_PreserveAspect = preserve; }

    // Sizes the rect transform to the sprite; nothing without a sprite or a rect transform.
    void SetNativeSize();

    void VisitFields(FieldVisitor& visitor) override;

private:
    Ref<Sprite> m_Sprite;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    bool m_PreserveAspect = false;
};

}  // namespace engine
