#pragma once
// Toggle: an on/off control.
//
// `onValueChanged()` hands out the listener side of an event that the toggle raises with its new
// state, only when the state changes: setting the state it already has raises nothing, and
// `SetIsOnWithoutNotify` changes it silently. A left-button pointer click switches it while it is
// usable (Selectable.h). Its `graphic` (the check mark) is shown while it is on and hidden while it
// is off, through the alpha of its canvas renderer. A listener's exception is logged and the others
// still run.

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    using ValueListeners = Listeners<void(bool)>;

    bool isOn() const { return m_IsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ValueListeners& onValueChanged() { return m_OnValueChanged; }

    Graphic* graphic() const { return m_Graphic.Get(); }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(PointerEventData& eventData) override;

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override { ShowGraphic(); }

private:
    void ShowGraphic() const;

    bool m_IsOn = true;
    Ref<Graphic> m_Graphic;  // stored as "graphic", the engine's name
    Event<void(bool)> m_OnValueChanged;
};

}  // namespace engine
