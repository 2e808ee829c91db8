#pragma once
// Button: a click target with a list of click listeners.
//
// Listeners live in `onClick()`, the listener side of an engine event (Event.h): adding a
// listener that is already there moves it to the end, `Clear()` removes them all, and the list may
// change while a click is being delivered; only the button raises it. Nothing points at the screen
// here, so whatever stands in for the player's finger (a test, the launcher's keyboard) calls
// `Click()`. A click reaches the listeners only while the button can be seen and used: enabled, on
// an object active in the hierarchy, and interactable. A listener's exception is logged and the
// other listeners still run.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

class Button : public Component {
public:
    using ClickListeners = Listeners<void()>;

    ClickListeners& onClick() { return m_OnClick; }

    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    // Whether a click now would reach the listeners.
    bool IsClickable() const { return isActiveAndEnabled() && m_Interactable; }

    // Delivers one click; false (and no listener called) when the button is not clickable.
    bool Click();

    void VisitFields(FieldVisitor& visitor) override;

private:
    bool m_Interactable = true;
    Event<void()> m_OnClick;
};

}  // namespace engine
