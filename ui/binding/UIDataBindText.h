#pragma once
// The text binds: show the text of their selected data on a text component of their object,
// `UIDataBindText` on the engine's text, `UIDataBindTextRich` on the rich-text package's.
//
// At every refresh, once a text component is found (the stored one, else the one on the bind's
// object, looked up whenever the bind looks for its text):
// - no selections: the text becomes "" and, with `m_ChangeEnabled`, the component is disabled;
// - a format (`m_Format`, positional "{0}", "{1}" ... by selection order, foundation's
//   CompositeFormat): the text is the format filled with the text of every selection, and with
//   `m_ChangeEnabled` the component is enabled. A malformed format, or one naming a selection
//   that does not exist, logs object name + " 字符串拼接Format 出错请检查是否有拼写错误  " + format
//   and then what is wrong with it, and leaves the text as it was;
// - no format: the text of the first selection; with `m_ChangeEnabled` the component is enabled
//   exactly when that text is not empty.
// The text of a selection is "" without its data or cell; with `m_NumberPrecision`, a Float or
// Double data shows in `m_NumberPrecisionStr` (NumberFormat.h; a string it does not accept logs
// and shows the plain text); any other data shows its cell's text (UIDataValue.h).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Text.h"
#include "ui/binding/UIDataBind.h"

namespace LumoBind {

class UIDataBindTextBase : public UIDataBindSelectBase {
public:
    std::string m_Format;
    bool m_ChangeEnabled = true;
    bool m_NumberPrecision = false;
    std::string m_NumberPrecisionStr = "F1";

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    UIDataBindTextBase() = default;

    std::int32_t Mask() const override { return -1; }
    void OnRefreshData() override { OnInit(); }
    void OnValueChanged() override;

    // Fetches the text component and reports what is wrong with it.
    virtual void OnInit() = 0;
    // Enables or disables the component, when there is one.
    virtual void SetEnabled(bool value) = 0;
    virtual void SetText(const std::string& value) = 0;
    // Fetches the component when none is stored; whether there is one.
    virtual bool ExistText() = 0;

    // Logs the missing component, or a disabled one the bind may not enable.
    void CheckText(const engine::Component* text) const;

private:
    std::string SelectionText(const UIDataSelect& select) const;

    // One entry per selection, kept while their number stays.
    std::vector<std::string> m_ParamList;
};

// The bind on one kind of text component (`m_Text`).
template <class TextT>
class BasicDataBindText : public UIDataBindTextBase {
public:
    TextT* TextComponent() const { return m_Text.Get(); }

    void VisitFields(engine::FieldVisitor& visitor) override {
        UIDataBindTextBase::VisitFields(visitor);
        visitor.Field("m_Text", m_Text);
    }

protected:
    void OnInit() override {
        ExistText();
        CheckText(m_Text.Get());
    }
    void SetEnabled(bool value) override {
        if (TextT* text = m_Text.Get()) text->SetEnabled(value);
    }
    void SetText(const std::string& value) override {
        if (TextT* text = m_Text.Get()) text->SetText(value);
    }
    bool ExistText() override {
        if (!m_Text) m_Text = GetComponent<TextT>();
        return static_cast<bool>(m_Text);
    }

private:
    engine::Ref<TextT> m_Text;
};

class UIDataBindText final : public BasicDataBindText<engine::Text> {};
class UIDataBindTextRich final : public BasicDataBindText<engine::RichText> {};

}  // namespace LumoBind
