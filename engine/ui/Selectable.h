#pragma once
// Selectable: the base of the UI controls a player uses (buttons, toggles, sliders, scrollbars,
// drop-downs, input fields).
//
// `interactable` is the control's own setting, the one stored in templates and read by code that
// asks whether the control itself was switched off. `IsInteractable` is whether a player can use it
// now: its own setting and every canvas group above it (CanvasGroup.h). Controls react to pointer
// events and raise their notifications only while they are enabled on an active object and
// interactable; code may still set their values. The target graphic is the graphic that shows the
// control's state. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    // Its own setting and every canvas group above it.
    bool IsInteractable() const;
    // Enabled on an active object and interactable.
    bool IsUsable() const { return isActiveAndEnabled() && IsInteractable(); }

    Graphic* targetGraphic() const { return m_TargetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic) { m_TargetGraphic = graphic; }

    void VisitFields(FieldVisitor& visitor) override;

private:
    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic;
};

}  // namespace engine
