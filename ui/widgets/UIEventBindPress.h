#pragma once
// UIEventBindPress: the long-press event bind. It raises its parameterless event when the pointer
// has stayed down on its object for `m_PressTime` seconds without moving more than
// `m_EffectiveRange` screen pixels on either axis (both inclusive) from where it came down.
//
//   pointer down  clears m_PointerExit, stores the pointer's position; with a press time at or
//                 below 0 the press ends at once, else the press end is registered with
//                 CountDownMgr (one countdown per bind, known by the bind and its press end)
//   pointer up    cancels a pending press end
//   pointer exit  sets m_PointerExit (cleared only by the next pointer down)
//   press end     nothing when the selectable (stored, else the one on the same object) is not
//                 interactable by its own setting, or with m_SkipExit after the pointer left;
//                 else, when the pointer is still within range, the event is raised
//
// The countdown manager keeps a callback registered after it has fired, until it is removed, and
// refuses a second registration of it. So the pointer down removes the bind's countdown before it
// registers a new one, and disabling the bind removes it too: a pointer up that never came (the
// finger lifted elsewhere, the object hidden mid-press) would otherwise leave the bind refusing
// every later press, and a destroyed bind's callback registered. Without a countdown manager
// instance a press with a positive time does nothing.
//
// An exception escaping the raise is logged at error level and thrown on. Main thread only.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "foundation/CountDownMgr.h"
#include "ui/binding/UIEventBind.h"

namespace LumoBind {

class UIEventBindPress : public UIEventBind,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IPointerExitHandler {
public:
    float m_PressTime = 0.0f;
    bool m_SkipExit = false;
    engine::Vector2 m_EffectiveRange{50.0f, 50.0f};

    std::vector<EUIEventParamType> GetFilterParamType() const override { return {}; }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

    bool pointerExit() const { return m_PointerExit; }
    engine::Vector2 lastPos() const { return m_LastPos; }

    void Awake() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    virtual void OnUIEvent();

private:
    LumoFramework::TimerCallback PressEndCallback() {
        return {this, &UIEventBindPress::OnPressEnd};
    }
    void OnPressEnd(double residueTime, double elapseTime, double totalTime);
    // Removes the bind's countdown from an existing manager.
    void CancelPressEnd();

    engine::Ref<engine::Selectable> m_Selectable;
    std::vector<EUIEventParamType> m_FilterParamType;
    bool m_PointerExit = false;
    engine::Vector2 m_LastPos;
};

}  // namespace LumoBind
