#pragma once
// Button: a click target with a list of click listeners.
//
// Listeners live in `onClick()`, the listener side of an engine event (Event.h): adding a
// listener that is already there moves it to the end, `Clear()` removes them all, and the list may
// change while a click is being delivered; only the button raises it. A left-button pointer click
// (PointerEvents.h) clicks the button; code, tests and the launcher's keyboard call `Click()`. A
// click reaches the listeners only while the button can be seen and used (Selectable.h: enabled,
// on an active object, interactable with the canvas groups above it). A listener's exception is
// logged and the other listeners still run. Stored persistent listeners are not offered.

#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    using ClickListeners = Listeners<void()>;

    ClickListeners& onClick() { return m_OnClick; }

    // Whether a click now would reach the listeners.
    bool IsClickable() const { return IsUsable(); }

    // Delivers one click; false (and no listener called) when the button is not clickable.
    bool Click();

    void OnPointerClick(PointerEventData& eventData) override;

private:
    Event<void()> m_OnClick;
};

}  // namespace engine
