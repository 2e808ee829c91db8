#pragma once
// InputField and RichInputField: a line of text a player types in.
//
// `text` is what was typed. Setting it (in code, or by typing) keeps it within the character limit
// (0: no limit; counted in characters, not bytes) and raises `onValueChanged()` with the new text
// whenever the kept text changes; `SetTextWithoutNotify` changes it silently. Typing happens while
// the field is focused: a left-button click or `ActivateInputField` focuses a usable field
// (Selectable.h), `Append` is text typed then (ignored unless focused, and for a read-only field),
// and `DeactivateInputField` ends the edit, raising `onEndEdit()` with the text; disabling a
// focused field ends its edit too. The text component shows the text; the placeholder is shown
// while the text is empty. The two classes are the same control for the engine's text and for the
// rich-text package's text. Listener exceptions are logged and the others still run.

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputFieldBase : public Selectable, public IPointerClickHandler {
public:
    using TextListeners = Listeners<void(const std::string&)>;

    const std::string& text() const { return m_Text; }
    void SetText(std::string text) { Set(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }
    TextListeners& onValueChanged() { return m_OnValueChanged; }
    TextListeners& onEndEdit() { return m_OnEndEdit; }

    int characterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);
    bool readOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }

    Graphic* placeholder() const { return m_Placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    // ---- Editing ------------------------------------------------------------------------------
    bool isFocused() const { return m_focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // Text typed by the player: appended while focused and not read-only.
    void Append(std::string_view typed);

    void OnPointerClick(PointerEventData& eventData) override;

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override { ShowText(); }
    void OnDisable() override { DeactivateInputField(); }

protected:
    InputFieldBase() = default;
    // Puts `text` in the text component, whichever kind it is.
    virtual void ShowInTextComponent(const std::string& text) = 0;
    void ShowText();

private:
    std::string Kept(std::string text) const;
    void Set(std::string text, bool notify);

    Ref<Graphic> m_Placeholder;
    int m_CharacterLimit = 0;
    bool m_ReadOnly = false;
    std::string m_Text;
    bool m_focused = false;
    Event<void(const std::string&)> m_OnValueChanged;
    Event<void(const std::string&)> m_OnEndEdit;
};

// The control with a text component of one kind.
template <class TextT>
class BasicInputField : public InputFieldBase {
public:
    TextT* textComponent() const { return m_TextComponent.Get(); }
    void SetTextComponent(TextT* text);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void ShowInTextComponent(const std::string& text) override;

private:
    Ref<TextT> m_TextComponent;
};

extern template class BasicInputField<Text>;
extern template class BasicInputField<RichText>;

class InputField final : public BasicInputField<Text> {};
class RichInputField final : public BasicInputField<RichText> {};

}  // namespace engine
