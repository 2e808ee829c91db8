#pragma once
// The binds that put their selected float on a value that may move there over time:
// `UIDataBindImageFill` (an image's fill amount, 0 to 1), `UIDataBindSlider` (a slider's value,
// its minimum to its maximum) and `UIDataBindScrollbar` (a scrollbar's value, 0 to 1).
//
// A refresh takes the float as the target. With `m_TweenSpeed` > 0 (value units per second) while
// the game plays, the value then moves there frame by frame; otherwise it is set at once. Each
// frame's step is the speed times the scaled frame time:
// - DoubleWay: towards the target; a step that would pass it lands on it and ends the tween;
// - IncreaseOnly: a target above the value is approached as DoubleWay; otherwise the value rises,
//   and a step that reaches the top of the range shows the bottom instead (it wraps), so that the
//   value keeps rising until it comes to the target from below;
// - DecreaseOnly: the mirror image, falling and wrapping from the bottom to the top.
// A value approximately at its target stays there without moving (the tween is still on). When
// the bind finds its component at binding, the value is set to the target at once.
//
// Main thread only.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "foundation/EnumNames.h"
#include "ui/binding/UIDataBind.h"

namespace LumoBind {

enum class ETweenType : std::int32_t {
    IncreaseOnly = 0,
    DecreaseOnly = 1,
    DoubleWay = 2,
};

}  // namespace LumoBind

template <>
struct LumoFramework::EnumNames<LumoBind::ETweenType> {
    using E = LumoBind::ETweenType;
    static constexpr EnumEntry<E> Items[] = {
        {E::IncreaseOnly, "IncreaseOnly"},
        {E::DecreaseOnly, "DecreaseOnly"},
        {E::DoubleWay, "DoubleWay"},
    };
};

namespace LumoBind {

class UIDataBindTweenBase : public UIDataBindOne<8> {
public:
    float m_TweenSpeed = 0.0f;
    ETweenType m_TweenType = ETweenType::DoubleWay;

    float TargetValue() const { return m_TargetValue; }
    bool PlayingTween() const { return m_PlayingTween; }

    void Update() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    UIDataBindTweenBase() = default;

    void OnRefreshData() override;
    void OnValueChanged() override;

    // The component: fetched from the object when none is stored; whether there is one.
    virtual bool FetchTarget() = 0;
    virtual bool HasTarget() const = 0;
    virtual float Current() const = 0;
    virtual void SetCurrent(float value) = 0;
    virtual float Low() const { return 0.0f; }
    virtual float High() const { return 1.0f; }

private:
    // One DoubleWay step from `current` by `step`.
    void StepTowards(float current, float step);

    float m_TargetValue = 0.0f;
    bool m_PlayingTween = false;
};

class UIDataBindImageFill final : public UIDataBindTweenBase {
public:
    engine::Image* Image() const { return m_Image.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    bool FetchTarget() override;
    bool HasTarget() const override { return static_cast<bool>(m_Image); }
    float Current() const override { return m_Image->fillAmount(); }
    void SetCurrent(float value) override { m_Image->SetFillAmount(value); }

private:
    engine::Ref<engine::Image> m_Image;
};

class UIDataBindSlider final : public UIDataBindTweenBase {
public:
    engine::Slider* Slider() const { return m_Slider.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    bool FetchTarget() override;
    bool HasTarget() const override { return static_cast<bool>(m_Slider); }
    float Current() const override { return m_Slider->value(); }
    void SetCurrent(float value) override { m_Slider->SetValue(value); }
    float Low() const override { return m_Slider->minValue(); }
    float High() const override { return m_Slider->maxValue(); }

private:
    engine::Ref<engine::Slider> m_Slider;
};

class UIDataBindScrollbar final : public UIDataBindTweenBase {
public:
    engine::Scrollbar* Scrollbar() const { return m_Scrollbar.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    bool FetchTarget() override;
    bool HasTarget() const override { return static_cast<bool>(m_Scrollbar); }
    float Current() const override { return m_Scrollbar->value(); }
    void SetCurrent(float value) override { m_Scrollbar->SetValue(value); }

private:
    engine::Ref<engine::Scrollbar> m_Scrollbar;
};

}  // namespace LumoBind
