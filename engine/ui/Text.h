#pragma once
// Text: a graphic that shows a line or block of text. Nothing is drawn; the text and its colour
// are what the game sets and what a renderer (the launcher's terminal screen, a test) reads.

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    const std::string& text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }

    void VisitFields(FieldVisitor& visitor) override;

private:
    std::string m_Text;
};

}  // namespace engine
