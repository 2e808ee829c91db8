#pragma once
// LumoClickEventPenetration: lets pointer down, up and click (each when its flag is set) through
// to the object below. It ray-casts everything under the pointer through the current event
// system, front first, and hands the same event to the hierarchy of the hit right after its own
// object: the first object from there upwards that handles that kind gets it. Nothing passes when
// its object is not hit, is the last hit, or the next hit is its own object.
//
// An event handed on can come back to this component (the object below is its child, or another
// pass-through hands it back); such a return is refused with a logged error, since every return
// would hand the event on again without end.

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace LumoFramework {

class LumoClickEventPenetration : public engine::Component,
                                  public engine::IPointerDownHandler,
                                  public engine::IPointerUpHandler,
                                  public engine::IPointerClickHandler {
public:
    bool Down = true;
    bool Up = true;
    bool Click = true;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    template <class Handler>
    void PassOn(engine::PointerEventData& eventData);

    bool m_passing = false;  // an event is being handed on
};

}  // namespace LumoFramework
