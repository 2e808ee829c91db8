#pragma once
// Slider and Scrollbar: controls that hold a number and show it by where a handle stands.
//
// A slider's value lies between its minimum and maximum (whole numbers only, when asked); a value
// set outside is clamped, also from stored data, and so is the value when the bounds change. A
// scrollbar's value lies between 0 and 1, in `numberOfSteps` steps when that is above 1; its size
// (0 to 1) is the part of the track its handle covers. `onValueChanged()` hands out the listener
// side of an event raised with the new value whenever the kept value changes (a value set equal
// to the one kept raises nothing); `SetValueWithoutNotify` changes it silently. Listener
// exceptions are logged and the others still run.
//
// The fill and handle rectangles are placed along the direction by their anchors, as a renderer
// would show them: a slider's fill covers the track from its start to the value, its handle sits
// at the value; a scrollbar's handle covers `size` of the track at the value.

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// The engine's numbers.
enum class SlideDirection : std::int32_t {
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};

// What both controls share: the kept value and its notification, the direction and the handle.
class SlidingControl : public Selectable {
public:
    using Direction = SlideDirection;
    using ValueListeners = Listeners<void(float)>;

    float value() const { return m_Value; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    ValueListeners& onValueChanged() { return m_OnValueChanged; }

    Direction direction() const { return m_Direction; }
    void SetDirection(Direction direction);
    RectTransform* handleRect() const { return m_HandleRect.Get(); }
    void SetHandleRect(RectTransform* rect);

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override { UpdateVisuals(); }

protected:
    SlidingControl() = default;

    // What the control keeps of a value.
    virtual float Kept(float value) const = 0;
    // Places the rectangles for the value.
    virtual void UpdateVisuals() const = 0;
    // Keeps the value again after a setting changed, notifying a change.
    void Rekeep();

    float m_Value = 0.0f;

private:
    void Set(float value, bool notify);

    Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    Event<void(float)> m_OnValueChanged;
};

class Slider : public SlidingControl {
public:
    // The value as a fraction of the range; 0 for an empty range.
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    float minValue() const { return m_MinValue; }
    void SetMinValue(float min);
    float maxValue() const { return m_MaxValue; }
    void SetMaxValue(float max);
    bool wholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool whole);

    RectTransform* fillRect() const { return m_FillRect.Get(); }
    void SetFillRect(RectTransform* rect);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    float Kept(float value) const override;
    void UpdateVisuals() const override;

private:
    Ref<RectTransform> m_FillRect;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
};

class Scrollbar : public SlidingControl {
public:
    float size() const { return m_Size; }
    void SetSize(float size);
    // 0 or 1: any value; above 1: that many evenly spaced values from 0 to 1.
    int numberOfSteps() const { return m_NumberOfSteps; }
    void SetNumberOfSteps(int steps);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    float Kept(float value) const override;
    void UpdateVisuals() const override;

private:
    float m_Size = 0.2f;
    int m_NumberOfSteps = 0;
};

}  // namespace engine
