#pragma once
// The event binds: components on a UI element of a template that raise their named event (found
// by UIEventBind) when the element signals. Panel code subscribes to the event by name and never
// touches the element.
//
// | class                           | element (field)                | signal          | raises  |
// |---------------------------------|--------------------------------|-----------------|---------|
// | UIEventBindClick                | selectable (m_Selectable), opt | pointer click   | nothing |
// | UIEventBindClickInt             | as click                       | pointer click   | extra   |
// | UIEventBindClickString          | as click                       | pointer click   | extra   |
// | UIEventBindClickPointerData     | as click                       | pointer click   | record  |
// | UIEventBindDropdown(Rich)       | drop-down (m_Dropdown)         | value changed   | index   |
// | UIEventBindInputField(Rich)     | input field (m_InputField)     | value changed   | text    |
// | UIEventBindInputFieldEnd(Rich)  | input field (m_InputField)     | editing ended   | text    |
// | UIEventBindScrollbar            | scrollbar (m_Scrollbar)        | value changed   | value   |
// | UIEventBindSlider               | slider (m_Slider)              | value changed   | value   |
// | UIEventBindToggle               | toggle (m_Toggle)              | value changed   | state   |
// | UIEventBindActive               | none                           | enable, disable | obj, on |
// | UIEventBindChangeDataValue      | change bind (m_UIDataBindChange)| presets written | nothing |
//
// "extra" is m_ExtraParam, stored with the bind; "obj, on" the bind's scene object and whether it
// was enabled.
//
// The event must declare exactly the bind's parameter types (GetFilterParamType), or every raise
// logs the mismatch and calls nothing. The record of UIEventBindClickPointerData is an
// engine::Value holding a plain pointer to the engine::PointerEventData, valid during the raise
// (Value::GetPointer<engine::PointerEventData>()).
//
// Clicks: a click is ignored while the selectable (the stored one, else the one on the bind's
// object when it wakes) is there and its own interactable setting is off, and, with
// m_SkipWhenDrag, when it ends a drag. Elements: the stored one, else the one of that kind on the
// bind's object when it wakes; the bind listens to it only while enabled. A bind without its
// element logs object name + " 没有找到要监听的UI组件 请检查" when enabled and listens to nothing.
// The change-data bind subscribes to its change bind (stored, else the one on its object) when it
// starts and unsubscribes when it is destroyed.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "foundation/Logger.h"
#include "ui/binding/UIDataBindChange.h"
#include "ui/binding/UIEventBaseHelper.h"
#include "ui/binding/UIEventBind.h"

namespace LumoBind {

// ---- Clicks -------------------------------------------------------------------------------------

class UIEventBindClick : public UIEventBind, public engine::IPointerClickHandler {
public:
    bool m_SkipWhenDrag = false;

    engine::Selectable* Selectable() const { return m_Selectable.Get(); }

    std::vector<EUIEventParamType> GetFilterParamType() const override {
        return m_BaseFilterParamType;
    }
    void Awake() override;
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    // Raises the event for an accepted click.
    virtual void OnUIEvent(engine::PointerEventData& eventData);

private:
    engine::Ref<engine::Selectable> m_Selectable;
    std::vector<EUIEventParamType> m_BaseFilterParamType;
};

class UIEventBindClickInt final : public UIEventBindClick {
public:
    std::int32_t m_ExtraParam = 0;

    std::vector<EUIEventParamType> GetFilterParamType() const override { return m_FilterParamType; }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnUIEvent(engine::PointerEventData& eventData) override;

private:
    std::vector<EUIEventParamType> m_FilterParamType{EUIEventParamType::Int};
};

class UIEventBindClickString final : public UIEventBindClick {
public:
    std::string m_ExtraParam;

    std::vector<EUIEventParamType> GetFilterParamType() const override { return m_FilterParamType; }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnUIEvent(engine::PointerEventData& eventData) override;

private:
    std::vector<EUIEventParamType> m_FilterParamType{EUIEventParamType::String};
};

class UIEventBindClickPointerData final : public UIEventBindClick {
public:
    std::vector<EUIEventParamType> GetFilterParamType() const override { return m_FilterParamType; }

protected:
    void OnUIEvent(engine::PointerEventData& eventData) override;

private:
    std::vector<EUIEventParamType> m_FilterParamType{EUIEventParamType::Object};
};

// ---- Value changes ------------------------------------------------------------------------------

namespace detail {

// Logs a value-change bind enabled without its element.
void LogMissingElement(const engine::Component& bind);

// What a value-change bind listens to: `Traits` names the element class, the parameter, the
// stored field and the signal.
template <class Traits>
class UIEventBindValue : public UIEventBind {
public:
    using Element = typename Traits::Element;
    using Param = typename Traits::Param;

    ~UIEventBindValue() override {
        // The element may outlive the bind: its list must not keep calling into it.
        if (Element* element = m_Element.Get()) Traits::Signal(*element).Remove(Listener());
    }

    Element* UIElement() const { return m_Element.Get(); }

    std::vector<EUIEventParamType> GetFilterParamType() const override { return m_FilterParamType; }
    void Awake() override {
        if (!m_Element) m_Element = GetComponent<Element>();
    }
    void OnEnable() override {
        Element* element = m_Element.Get();
        if (element == nullptr) {
            LogMissingElement(*this);
            return;
        }
        Traits::Signal(*element).Add(Listener());
    }
    void OnDisable() override {
        if (Element* element = m_Element.Get()) Traits::Signal(*element).Remove(Listener());
    }
    void VisitFields(engine::FieldVisitor& visitor) override {
        UIEventBind::VisitFields(visitor);
        visitor.Field(Traits::kField, m_Element);
    }

private:
    void Changed(ParamPass<Param> value) {
        RaiseWith([&](UIEventBase& event) { UIEventBaseHelper::Invoke<Param>(event, value); });
    }
    engine::Delegate<void(ParamPass<Param>)> Listener() {
        return {this, &UIEventBindValue::Changed};
    }

    engine::Ref<Element> m_Element;
    std::vector<EUIEventParamType> m_FilterParamType{Traits::kParamType};
};

template <class E>
struct DropdownChange {
    using Element = E;
    using Param = std::int32_t;
    static constexpr std::string_view kField = "m_Dropdown";
    static constexpr EUIEventParamType kParamType = EUIEventParamType::Int;
    static auto& Signal(E& element) { return element.onValueChanged(); }
};

template <class E, bool End>
struct InputFieldChange {
    using Element = E;
    using Param = std::string;
    static constexpr std::string_view kField = "m_InputField";
    static constexpr EUIEventParamType kParamType = EUIEventParamType::String;
    static auto& Signal(E& element) {
        if constexpr (End) {
            return element.onEndEdit();
        } else {
            return element.onValueChanged();
        }
    }
};

template <class E, const char* Field>
struct SlidingChange {
    using Element = E;
    using Param = float;
    static constexpr std::string_view kField = Field;
    static constexpr EUIEventParamType kParamType = EUIEventParamType::Float;
    static auto& Signal(E& element) { return element.onValueChanged(); }
};

inline constexpr char kScrollbarField[] = "m_Scrollbar";
inline constexpr char kSliderField[] = "m_Slider";

struct ToggleChange {
    using Element = engine::Toggle;
    using Param = bool;
    static constexpr std::string_view kField = "m_Toggle";
    static constexpr EUIEventParamType kParamType = EUIEventParamType::Bool;
    static auto& Signal(engine::Toggle& element) { return element.onValueChanged(); }
};

}  // namespace detail

class UIEventBindDropdown final
    : public detail::UIEventBindValue<detail::DropdownChange<engine::Dropdown>> {};
class UIEventBindDropdownRich final
    : public detail::UIEventBindValue<detail::DropdownChange<engine::RichDropdown>> {};
class UIEventBindInputField final
    : public detail::UIEventBindValue<detail::InputFieldChange<engine::InputField, false>> {};
class UIEventBindInputFieldRich final
    : public detail::UIEventBindValue<detail::InputFieldChange<engine::RichInputField, false>> {};
class UIEventBindInputFieldEnd final
    : public detail::UIEventBindValue<detail::InputFieldChange<engine::InputField, true>> {};
class UIEventBindInputFieldEndRich final
    : public detail::UIEventBindValue<detail::InputFieldChange<engine::RichInputField, true>> {};
class UIEventBindScrollbar final
    : public detail::UIEventBindValue<
          detail::SlidingChange<engine::Scrollbar, detail::kScrollbarField>> {};
class UIEventBindSlider final
    : public detail::UIEventBindValue<detail::SlidingChange<engine::Slider, detail::kSliderField>> {
};
class UIEventBindToggle final : public detail::UIEventBindValue<detail::ToggleChange> {};

// ---- Enabling and data changes ------------------------------------------------------------------

class UIEventBindActive final : public UIEventBind {
public:
    std::vector<EUIEventParamType> GetFilterParamType() const override { return m_FilterParamType; }
    void OnEnable() override { Raise(true); }
    void OnDisable() override { Raise(false); }

private:
    void Raise(bool enabled);

    std::vector<EUIEventParamType> m_FilterParamType{EUIEventParamType::SceneObject,
                                                     EUIEventParamType::Bool};
};

class UIEventBindChangeDataValue final : public UIEventBind {
public:
    UIDataBindChange* DataBindChange() const { return m_UIDataBindChange.Get(); }

    std::vector<EUIEventParamType> GetFilterParamType() const override { return m_FilterParamType; }
    void Start() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    void Changed();
    UIDataBindChange::ChangeAction Listener() {
        return {this, &UIEventBindChangeDataValue::Changed};
    }

    engine::Ref<UIDataBindChange> m_UIDataBindChange;
    std::vector<EUIEventParamType> m_FilterParamType;
};

}  // namespace LumoBind
