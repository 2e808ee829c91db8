/*
 * Derives the shown text from the stored one and marks the graphic for a rebuild when the text or
 * its formatting changes. Setters compare first and reach Changed only on a difference;
 * PopulateMesh counts quads from shownText, so stripped tags add none. The two concrete classes
 * differ in their tags and in how their formatting is stored. VisitFields hands the fields over
 * directly, without going through Changed.
 */
#include "engine/ui/Text.h"

#include "engine/templates/FieldVisitor.h"
#include "engine/ui/detail/RichTextTags.h"

namespace engine {

namespace {

// The tags each kind of text understands.
std::string WithoutTextTags(std::string_view text) {
    // Only these names count as tags, so "<u>" stays visible here while RichText strips it.
    return detail::StripTags(text, {"b", "i", "size", "color", "material", "quad"});
}

std::string WithoutRichTextTags(std::string_view text) {
    // Not simply a longer form of the list above: "quad" is absent, so RichText shows that tag as
    // ordinary text.
    return detail::StripTags(
        text,
        {"b",      "i",           "u",           "s",         "size",    "color",    "alpha",
         "font",   "mark",        "sub",         "sup",       "align",   "cspace",   "indent",
         "link",   "lowercase",   "uppercase",   "smallcaps", "nobr",    "noparse",  "pos",
         "rotate", "space",       "sprite",      "style",     "voffset", "width",    "margin",
         "mspace", "line-height", "line-indent", "page",      "br",      "material", "gradient"});
}

}  // namespace

// ---- TextGraphic --------------------------------------------------------------------------------

void TextGraphic::SetText(std::string text) {
    // Setting the same text again, as code that refreshes a label every frame may do, costs a
    // comparison and no rebuild.
    if (text == m_text) return;
    m_text = std::move(text);
    Changed();
}

void TextGraphic::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

std::size_t TextGraphic::PopulateMesh() const {
    // Four vertices for each quad: "<b>a b</b>" gives 8 with rich text on, but 36 with it off,
    // when the tags' own characters count too.
    return 4 * detail::VisibleCharacters(shownText());
}

// ---- Text ---------------------------------------------------------------------------------------

std::string Text::shownText() const {
    // Stripped anew on each call; nothing is cached, so a changed text or switch needs no further
    // update here.
    return m_FontData.m_RichText ? WithoutTextTags(m_text) : m_text;
}

void Text::SetFontSize(int size) {
    Change(m_FontData.m_FontSize, size);
}
void Text::SetFontStyle(FontStyle style) {
    Change(m_FontData.m_FontStyle, style);
}
void Text::SetAlignment(TextAnchor alignment) {
    Change(m_FontData.m_Alignment, alignment);
}
void Text::SetSupportRichText(bool rich) {
    Change(m_FontData.m_RichText, rich);
}
void Text::SetLineSpacing(float spacing) {
    Change(m_FontData.m_LineSpacing, spacing);
}
void Text::SetResizeTextForBestFit(bool bestFit) {
    Change(m_FontData.m_BestFit, bestFit);
}

// The smallest and largest size have no setter, so this is where they can leave their defaults.
void Text::FontData::VisitFields(FieldVisitor& visitor) {
    visitor.Field("m_FontSize", m_FontSize);
    visitor.Field("m_FontStyle", m_FontStyle);
    visitor.Field("m_BestFit", m_BestFit);
    visitor.Field("m_MinSize", m_MinSize);
    visitor.Field("m_MaxSize", m_MaxSize);
    visitor.Field("m_Alignment", m_Alignment);
    visitor.Field("m_RichText", m_RichText);
    visitor.Field("m_LineSpacing", m_LineSpacing);
}

void Text::VisitFields(FieldVisitor& visitor) {
    Graphic::VisitFields(visitor);
    visitor.Field("m_FontData", m_FontData);
    // Stored as "m_Text", while RichText stores the same member as "m_text"; these names tie the
    // field to stored data and must not be unified.
    visitor.Field("m_Text", m_text);
}

// ---- RichText -----------------------------------------------------------------------------------

std::string RichText::shownText() const {
    return m_isRichText ? WithoutRichTextTags(m_text) : m_text;
}

void RichText::SetFontSize(float size) {
    Change(m_fontSize, size);
}
void RichText::SetFontStyle(std::int32_t styles) {
    // The bits are compared as one number, for example 5 for Bold with Underline. shownText
    // ignores them, so UpperCase leaves its letters as they are.
    Change(m_fontStyle, styles);
}
void RichText::SetRichText(bool rich) {
    Change(m_isRichText, rich);
}
void RichText::SetLineSpacing(float spacing) {
    Change(m_lineSpacing, spacing);
}

void RichText::VisitFields(FieldVisitor& visitor) {
    Graphic::VisitFields(visitor);
    visitor.Field("m_text", m_text);
    visitor.Field("m_fontSize", m_fontSize);
    visitor.Field("m_fontStyle", m_fontStyle);
    visitor.Field("m_isRichText", m_isRichText);
    visitor.Field("m_lineSpacing", m_lineSpacing);
}

STG_REGISTER_TYPE(engine::TextGraphic, engine::Graphic, "engine.TextGraphic");
STG_REGISTER_TYPE(engine::Text, engine::TextGraphic, "engine.Text");
STG_REGISTER_TYPE(engine::RichText, engine::TextGraphic, "engine.RichText");

}  // namespace engine
