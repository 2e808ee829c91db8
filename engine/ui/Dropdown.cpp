/*
 * Keeps the chosen index, the option list and the caption in step. Changes of index go through
 * Set, which clamps, refreshes the caption and then notifies; clearing the list and reading stored
 * data write the index directly and raise nothing. The base class works out what to show, and the
 * template below puts the text into its kind of caption.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/templates/FieldVisitor.h"

namespace engine {

// ---- DropdownBase -------------------------------------------------------------------------------

int DropdownBase::Kept(int value) const {
    const int last = static_cast<int>(m_Options.m_Options.size()) - 1;
    // With three options 7 becomes 2 and -1 becomes 0. An empty list has last = -1, and the min
    // lowers the lower bound to -1 as well, because std::clamp needs its bounds in order.
    return std::clamp(value, std::min(0, last), last);
}

void DropdownBase::Set(int value, bool notify) {
    const int kept = Kept(value);
    if (kept == m_Value) return;
    m_Value = kept;
    // The caption is refreshed before the event, so listeners find the new value already shown.
    RefreshShownValue();
    if (notify) m_OnValueChanged.RaiseCatching(nullptr, kept);
}

void DropdownBase::SetOptions(std::vector<OptionData> options) {
    m_Options.m_Options = std::move(options);
    // Clamps the old index against the new list and notifies if it moves: after ClearOptions,
    // filling the list takes it from -1 to 0.
    Set(m_Value, true);
    // Needed even when the index stayed, since Set then returns early although the option at that
    // index may have a new text or image.
    RefreshShownValue();
}

void DropdownBase::AddOptions(const std::vector<std::string>& texts) {
    std::vector<OptionData> options = m_Options.m_Options;
    for (const std::string& text : texts) options.push_back({text, {}});
    SetOptions(std::move(options));
}

void DropdownBase::AddOptions(const std::vector<OptionData>& added) {
    std::vector<OptionData> options = m_Options.m_Options;
    options.insert(options.end(), added.begin(), added.end());
    SetOptions(std::move(options));
}

void DropdownBase::ClearOptions() {
    m_Options.m_Options.clear();
    m_Value = -1;
    RefreshShownValue();
}

void DropdownBase::SetCaptionImage(Image* image) {
    m_CaptionImage = image;
    RefreshShownValue();
}

void DropdownBase::RefreshShownValue() {
    const std::vector<OptionData>& list = m_Options.m_Options;
    const OptionData* chosen =
        m_Value >= 0 && m_Value < static_cast<int>(list.size()) ? &list[m_Value] : nullptr;
    ShowCaptionText(chosen != nullptr ? chosen->m_Text : std::string());
    if (Image* image = m_CaptionImage.Get()) {
        image->SetSprite(chosen != nullptr ? chosen->m_Image.Get() : nullptr);
        image->SetEnabled(image->sprite() != nullptr);
    }
}

void DropdownBase::OptionData::VisitFields(FieldVisitor& visitor) {
    visitor.Field("m_Text", m_Text);
    visitor.Field("m_Image", m_Image);
}

void DropdownBase::OptionDataList::VisitFields(FieldVisitor& visitor) {
    visitor.Field("m_Options", m_Options);
}

void DropdownBase::VisitFields(FieldVisitor& visitor) {
    Selectable::VisitFields(visitor);
    visitor.Field("m_CaptionImage", m_CaptionImage);
    visitor.Field("m_Value", m_Value);
    visitor.Field("m_Options", m_Options);
    // Must follow the reading of m_Options, whose size sets the range.
    if (visitor.isReading()) m_Value = Kept(m_Value);
}

// ---- The two kinds of caption -------------------------------------------------------------------

template <class TextT>
void BasicDropdown<TextT>::SetCaptionText(TextT* text) {
    m_CaptionText = text;
    RefreshShownValue();
}

template <class TextT>
void BasicDropdown<TextT>::ShowCaptionText(const std::string& text) {
    if (TextT* caption = m_CaptionText.Get()) caption->SetText(text);
}

template <class TextT>
void BasicDropdown<TextT>::VisitFields(FieldVisitor& visitor) {
    DropdownBase::VisitFields(visitor);
    visitor.Field("m_CaptionText", m_CaptionText);
}

template class BasicDropdown<Text>;
template class BasicDropdown<RichText>;

STG_REGISTER_TYPE(engine::DropdownBase, engine::Selectable, "engine.DropdownBase");
STG_REGISTER_TYPE(engine::Dropdown, engine::DropdownBase, "engine.Dropdown");
STG_REGISTER_TYPE(engine::RichDropdown, engine::DropdownBase, "engine.RichDropdown");

}  // namespace engine
