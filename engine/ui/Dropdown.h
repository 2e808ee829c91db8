#pragma once
// Dropdown and RichDropdown: a choice of one option out of a list.
//
// The value is the index of the chosen option, kept within the list: a value set outside is
// clamped to the first or the last option (-1 when the list is empty: nothing is chosen), also
// from stored data and when the options change. `onValueChanged()` hands out the listener side of
// an event raised with the new index whenever the kept index changes (setting the index it already
// has raises nothing); `SetValueWithoutNotify` changes it silently. A choice made by a player is a
// new value. The caption shows the chosen option's text (and image), or nothing when none is
// chosen. The two classes are the same control for the engine's text and for the rich-text
// package's text. Listener exceptions are logged and the others still run.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/templates/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class DropdownBase : public Selectable {
public:
    struct OptionData {
        std::string m_Text;
        Ref<Sprite> m_Image;

        void VisitFields(FieldVisitor& visitor);
    };
    using ValueListeners = Listeners<void(int)>;

    int value() const { return m_Value; }
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    ValueListeners& onValueChanged() { return m_OnValueChanged; }

    const std::vector<OptionData>& options() const { return m_Options.m_Options; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    // Empties the list; the value becomes -1 without a notification.
    void ClearOptions();

    Image* captionImage() const { return m_CaptionImage.Get(); }
    void SetCaptionImage(Image* image);
    // Shows the chosen option in the caption again.
    void RefreshShownValue();

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override { RefreshShownValue(); }

protected:
    DropdownBase() = default;
    // Puts `text` in the caption text, whichever kind it is.
    virtual void ShowCaptionText(const std::string& text) = 0;

private:
    // The stored list, as the engine stores it: an object holding the list.
    struct OptionDataList {
        std::vector<OptionData> m_Options;
        void VisitFields(FieldVisitor& visitor);
    };

    int Kept(int value) const;
    void Set(int value, bool notify);

    Ref<Image> m_CaptionImage;
    int m_Value = 0;
    OptionDataList m_Options;
    Event<void(int)> m_OnValueChanged;
};

// The control with a caption text of one kind.
template <class TextT>
class BasicDropdown : public DropdownBase {
public:
    TextT* captionText() const { return m_CaptionText.Get(); }
    void SetCaptionText(TextT* text);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void ShowCaptionText(const std::string& text) override;

private:
    Ref<TextT> m_CaptionText;
};

extern template class BasicDropdown<Text>;
extern template class BasicDropdown<RichText>;

class Dropdown final : public BasicDropdown<Text> {};
class RichDropdown final : public BasicDropdown<RichText> {};

}  // namespace engine
