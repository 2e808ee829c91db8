/*
 * Keeps the typed text within its character limit and passes each change on to the text component,
 * the placeholder and the listeners. The setters, typing and a changed limit all go through Set,
 * which cuts, compares, stores, shows and then notifies, in that order. Reading stored fields
 * bypasses Set, so VisitFields applies the limit itself and raises nothing; a later ShowText, such
 * as the one in OnEnable, brings the display up to date.
 */
#include "engine/ui/InputField.h"

#include "engine/templates/FieldVisitor.h"

namespace engine {

namespace {

// The first `limit` characters (UTF-8 code points) of `text`.
std::string FirstCharacters(std::string text, int limit) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // inside one character
        // The cut falls on the first byte of the character after the last one kept, so no
        // character is split. With limit 2 and the bytes 'a', C3, A9, 'b', the count is 2 when 'b'
        // is reached at index 3, and the first three bytes stay.
        if (count++ == limit) {
            text.resize(i);
            break;
        }
    }
    return text;
}

}  // namespace

// ---- InputFieldBase -----------------------------------------------------------------------------

std::string InputFieldBase::Kept(std::string text) const {
    return m_CharacterLimit > 0 ? FirstCharacters(std::move(text), m_CharacterLimit) : text;
}

void InputFieldBase::Set(std::string text, bool notify) {
    std::string kept = Kept(std::move(text));
    // Compared after the cut, so typing into a full field changes nothing and raises nothing.
    if (kept == m_Text) return;
    m_Text = std::move(kept);
    ShowText();
    // Raised last, so a listener that reads the text or sets it again finds the new one already
    // stored and shown.
    if (notify) m_OnValueChanged.RaiseCatching(nullptr, m_Text);
}

void InputFieldBase::SetCharacterLimit(int limit) {
    m_CharacterLimit = limit < 0 ? 0 : limit;
    // Text that already fits raises nothing. Characters cut earlier do not come back when the
    // limit grows.
    Set(m_Text, true);
}

void InputFieldBase::SetPlaceholder(Graphic* placeholder) {
    m_Placeholder = placeholder;
    ShowText();
}

void InputFieldBase::ActivateInputField() {
    if (IsUsable()) m_focused = true;
}

void InputFieldBase::DeactivateInputField() {
    if (!m_focused) return;
    // Cleared before the event, so a listener that deactivates or disables the field again returns
    // at the check above and the edit ends once.
    m_focused = false;
    m_OnEndEdit.RaiseCatching(nullptr, m_Text);
}

void InputFieldBase::Append(std::string_view typed) {
    if (!m_focused || m_ReadOnly || typed.empty()) return;
    SetText(m_Text + std::string(typed));
}

void InputFieldBase::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left) ActivateInputField();
}

void InputFieldBase::ShowText() {
    ShowInTextComponent(m_Text);
    if (Graphic* placeholder = m_Placeholder.Get()) placeholder->SetEnabled(m_Text.empty());
}

void InputFieldBase::VisitFields(FieldVisitor& visitor) {
    Selectable::VisitFields(visitor);
    visitor.Field("m_Placeholder", m_Placeholder);
    visitor.Field("m_CharacterLimit", m_CharacterLimit);
    visitor.Field("m_ReadOnly", m_ReadOnly);
    visitor.Field("m_Text", m_Text);
    if (visitor.isReading()) {
        // The limit is put in range first, because Kept reads it.
        if (m_CharacterLimit < 0) m_CharacterLimit = 0;
        m_Text = Kept(std::move(m_Text));
    }
}

// ---- The two kinds of text component ------------------------------------------------------------

template <class TextT>
void BasicInputField<TextT>::SetTextComponent(TextT* text) {
    // The component replaced here is not cleared: it goes on showing the text it had.
    m_TextComponent = text;
    ShowText();
}

template <class TextT>
void BasicInputField<TextT>::ShowInTextComponent(const std::string& text) {
    if (TextT* shown = m_TextComponent.Get()) shown->SetText(text);
}

template <class TextT>
void BasicInputField<TextT>::VisitFields(FieldVisitor& visitor) {
    InputFieldBase::VisitFields(visitor);
    visitor.Field("m_TextComponent", m_TextComponent);
}

// The header declares these two instantiations extern and the template bodies are in this file, so
// another kind of text component needs a line in both places.
template class BasicInputField<Text>;
template class BasicInputField<RichText>;

STG_REGISTER_TYPE(engine::InputFieldBase, engine::Selectable, "engine.InputFieldBase");
STG_REGISTER_TYPE(engine::InputField, engine::InputFieldBase, "engine.InputField");
STG_REGISTER_TYPE(engine::RichInputField, engine::InputFieldBase, "engine.RichInputField");

}  // namespace engine
