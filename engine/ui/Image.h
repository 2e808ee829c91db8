#pragma once
// Image: a graphic that shows a sprite, whole or filled part of the way (a progress bar).
//
// The fill amount is kept within 0 to 1 (a value that is not a number counts as 0); only a Filled
// image would show less than all of its sprite, but every image keeps the amount it was given. A
// filled image fills by its method from its origin (for the radial methods clockwise or not); the
// origin is the number of a side or corner in the method's own list (FillMethod's comments). A
// filled image with nothing filled draws nothing. A new sprite marks the layout as well as the
// mesh, since the image's preferred size is its sprite's (Graphic.h).
// `SetNativeSize` gives the rect transform the sprite's size in pixels (one canvas unit per pixel)
// and gathers its anchors into one point, so that the size is the rectangle's whole size.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/templates/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/detail/SetIfChanged.h"

namespace engine {

class Image : public Graphic, public ILayoutElement {
public:
    // The engine's numbers.
    enum class Type : std::int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod : std::int32_t {
        Horizontal = 0,  // origins: Left 0, Right 1
        Vertical = 1,    // origins: Bottom 0, Top 1
        Radial90 = 2,    // origins: BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3
        Radial180 = 3,   // origins: Bottom 0, Left 1, Top 2, Right 3
        Radial360 = 4,   // origins: Bottom 0, Right 1, Top 2, Left 3
    };

    Sprite* sprite() const { return m_Sprite.Get(); }
    void SetSprite(Sprite* sprite);

    Type type() const { return m_Type; }
    void SetType(Type type) { Change(m_Type, type); }
    FillMethod fillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { Change(m_FillMethod, method); }
    float fillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);
    int fillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { Change(m_FillOrigin, origin); }
    bool fillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool clockwise) { Change(m_FillClockwise, clockwise); }
    bool preserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool preserve) { Change(m_PreserveAspect, preserve); }

    // Sizes the rect transform to the sprite; nothing without a sprite or a rect transform.
    void SetNativeSize();

    // ---- As a layout element: a simple or filled image prefers its sprite's size ---------------
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return 0; }

    void VisitFields(FieldVisitor& visitor) override;

protected:
    std::size_t PopulateMesh() const override;

private:
    // Sets how it is drawn; a change marks the mesh.
    template <class T>
    void Change(T& setting, T value) {
        if (detail::SetIfChanged(setting, std::move(value))) SetVerticesDirty();
    }

    Ref<Sprite> m_Sprite;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    int m_FillOrigin = 0;
    bool m_PreserveAspect = false;
};

}  // namespace engine
