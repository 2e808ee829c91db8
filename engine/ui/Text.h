#pragma once
// Text and RichText: graphics that show a line or block of text.
//
// Nothing is drawn; the text, its formatting and its colour are what the game sets and what a
// renderer (the launcher's terminal screen, a test) reads. `Text` is the engine's own text, whose
// formatting is stored together as its font data; `RichText` is the text of the rich-text package,
// which keeps its formatting in fields of its own and always understands more tags.
//
// Rich text: with rich text on, tags such as "<b>", "<color=#ff0000>" and "</size>" change how
// the text looks and are not shown; `shownText()` is what a reader would see. Text between angle
// brackets that is not a tag of the component ("a < b") is shown as it stands. A change of the
// text or of its formatting marks the graphic's mesh and layout for a rebuild (Graphic.h); a text
// draws one quad per character that is not white space.

#include <cstdint>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/detail/SetIfChanged.h"

namespace engine {

// The engine's numbers.
enum class FontStyle : std::int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class TextAnchor : std::int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// What both kinds of text share: the text itself, and the rebuild marks of a change.
class TextGraphic : public Graphic {
public:
    const std::string& text() const { return m_text; }
    void SetText(std::string text);
    // The text as a reader would see it: without its tags when rich text is on.
    virtual std::string shownText() const = 0;

protected:
    TextGraphic() = default;

    // Sets a formatting value; a change marks the mesh and the layout.
    template <class T>
    void Change(T& setting, T value) {
        if (detail::SetIfChanged(setting, std::move(value))) Changed();
    }
    void Changed();
    std::size_t PopulateMesh() const override;

    std::string m_text;  // stored under each class's own name
};

class Text : public TextGraphic {
public:
    // How the text is set, stored as one value (`m_FontData`).
    struct FontData {
        std::int32_t m_FontSize = 14;
        FontStyle m_FontStyle = FontStyle::Normal;
        bool m_BestFit = false;
        std::int32_t m_MinSize = 10;
        std::int32_t m_MaxSize = 40;
        TextAnchor m_Alignment = TextAnchor::UpperLeft;
        bool m_RichText = true;
        float m_LineSpacing = 1.0f;

        void VisitFields(FieldVisitor& visitor);
    };

    std::string shownText() const override;

    int fontSize() const { return m_FontData.m_FontSize; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return m_FontData.m_FontStyle; }
    void SetFontStyle(FontStyle style);
    TextAnchor alignment() const { return m_FontData.m_Alignment; }
    void SetAlignment(TextAnchor alignment);
    bool supportRichText() const { return m_FontData.m_RichText; }
    void SetSupportRichText(bool rich);
    float lineSpacing() const { return m_FontData.m_LineSpacing; }
    void SetLineSpacing(float spacing);
    bool resizeTextForBestFit() const { return m_FontData.m_BestFit; }
    void SetResizeTextForBestFit(bool bestFit);

    void VisitFields(FieldVisitor& visitor) override;

private:
    FontData m_FontData;
};

class RichText : public TextGraphic {
public:
    // Style bits; they combine.
    enum FontStyles : std::int32_t {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        Underline = 4,
        LowerCase = 8,
        UpperCase = 16,
        SmallCaps = 32,
        Strikethrough = 64,
    };

    std::string shownText() const override;
    std::string GetParsedText() const { return shownText(); }

    float fontSize() const { return m_fontSize; }
    void SetFontSize(float size);
    std::int32_t fontStyle() const { return m_fontStyle; }
    void SetFontStyle(std::int32_t styles);
    bool richText() const { return m_isRichText; }
    void SetRichText(bool rich);
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing);

    void VisitFields(FieldVisitor& visitor) override;

private:
    float m_fontSize = 36.0f;
    std::int32_t m_fontStyle = Normal;
    bool m_isRichText = true;
    float m_lineSpacing = 0.0f;
};

}  // namespace engine
