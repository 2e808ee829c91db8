/*
 * The three pointer handlers are each gated by their own flag and share one route, PassOn, which
 * finds the hit that follows this object in the ray-cast list and delivers the event there. The
 * m_passing flag spans that delivery and is common to all three kinds, so while a click is being
 * handed on, a pointer down that arrives here is refused too.
 */
#include "ui/widgets/LumoClickEventPenetration.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/EventSystem.h"

namespace LumoFramework {

template <class Handler>
void LumoClickEventPenetration::PassOn(engine::PointerEventData& eventData) {
    if (m_passing) {
        engine::Log::Error("LumoClickEventPenetration: " + sceneObject()->name() +
                               " got back the event it passed on; not passed again",
                           this);
        return;
    }
    engine::EventSystem* events = engine::EventSystem::current();
    if (events == nullptr) return;
    std::vector<engine::RaycastResult> hits;
    events->RaycastAll(eventData, hits);
    engine::SceneObject* self = sceneObject();
    engine::SceneObject* target = nullptr;
    // The last hit has nothing below it, so the loop stops one short. Adding 1 to i, instead of
    // taking 1 from the unsigned size, keeps an empty list from wrapping round. With hits {A,
    // self, B}, i = 1 matches and B becomes the target.
    for (std::size_t i = 0; i + 1 < hits.size(); ++i) {
        if (hits[i].gameObject.Get() == self) {
            target = hits[i + 1].gameObject.Get();
            break;
        }
    }
    if (target == nullptr || target == self) return;
    // Delivery catches and logs what the handlers throw; a handler may destroy this component.
    const engine::Ref<LumoClickEventPenetration> alive(this);
    m_passing = true;
    engine::ExecuteEvents::ExecuteHierarchy<Handler>(target, eventData);
    // If a handler destroyed this component, writing the flag would touch a dead object.
    if (alive) m_passing = false;
}

void LumoClickEventPenetration::OnPointerDown(engine::PointerEventData& eventData) {
    if (Down) PassOn<engine::IPointerDownHandler>(eventData);
}

void LumoClickEventPenetration::OnPointerUp(engine::PointerEventData& eventData) {
    if (Up) PassOn<engine::IPointerUpHandler>(eventData);
}

void LumoClickEventPenetration::OnPointerClick(engine::PointerEventData& eventData) {
    if (Click) PassOn<engine::IPointerClickHandler>(eventData);
}

void LumoClickEventPenetration::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("Down", Down);
    visitor.Field("Up", Up);
    visitor.Field("Click", Click);
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::LumoClickEventPenetration, engine::Component,
                  "LumoFramework.LumoClickEventPenetration");
