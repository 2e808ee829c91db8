#pragma once
// Graphic: the base of the UI components that would be drawn (images, texts). Nothing is drawn,
// so a graphic is the values a renderer would read: its colour, and its place (the rect transform
// of its object).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    Color color() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }

    // The rect transform of this object; none on a plain object.
    RectTransform* rectTransform() const;

    void VisitFields(FieldVisitor& visitor) override;

protected:
    Graphic() = default;

private:
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
