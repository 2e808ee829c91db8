#pragma once
// Boolean binds that show their result on one engine component (UIDataBindBool.h has the
// comparisons). The target is set in the template; an empty one is taken from the bind's own
// object when the bind is bound (OnRefreshData, after the first refresh). Without a target a
// refresh does nothing.
//
// | bind                   | target          | result true                | result false         |
// |------------------------|-----------------|----------------------------|----------------------|
// | UIDataBindAnimation    | Animation       | plays its default clip     | stops it             |
// | UIDataBindGray         | UIGrayscale     | gray m_EnabledGray         | gray m_DisabledGray  |
// | UIDataBindSelectable   | Selectable      | interactable               | not interactable     |
// | UIDataBindToggle       | Toggle          | on                         | off                  |
//
// The animation bind turns its animation's automatic play off when it finds it, and does nothing
// for an animation without a default clip. The gray amounts are 32-bit numbers used modulo 256;
// with the initial values (0 and 255) a false result shows the graphic fully gray. The toggle bind
// sets the toggle only when it differs, so an equal result raises no value-changed notification.
//
// Main thread only.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "ui/binding/UIDataBindBool.h"
#include "ui/effects/UIGrayscale.h"

namespace LumoBind {

class UIDataBindAnimation : public UIDataBindBool {
public:
    engine::Animation* animation() const { return m_Animation.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;

private:
    engine::Ref<engine::Animation> m_Animation;
};

class UIDataBindGray : public UIDataBindBool {
public:
    std::int32_t m_EnabledGray = 0;
    std::int32_t m_DisabledGray = 255;

    LumoFramework::UIGrayscale* grayscale() const { return m_Grayscale.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;

private:
    engine::Ref<LumoFramework::UIGrayscale> m_Grayscale;
};

class UIDataBindSelectable : public UIDataBindBool {
public:
    engine::Selectable* selectable() const { return m_Selectable.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;

private:
    engine::Ref<engine::Selectable> m_Selectable;
};

class UIDataBindToggle : public UIDataBindBool {
public:
    engine::Toggle* toggle() const { return m_Toggle.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;

private:
    engine::Ref<engine::Toggle> m_Toggle;
};

}  // namespace LumoBind
