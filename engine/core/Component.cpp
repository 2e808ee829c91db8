/*
 * Ties a component to its scene object and to the frame loop that lists it. Name and transform
 * come from the owner, while enabling and destruction pass through LifeCycle, which runs the stage
 * changes. Transforms are the exception: they can be neither disabled nor destroyed alone.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/detail/LifeCycle.h"
#include "engine/core/detail/World.h"

namespace engine {

Component::~Component() {
    // Normally already unlisted by OnDisable; a component deleted with its tree in other ways
    // must not leave the frame loop a dangling entry.
    for (std::size_t p = 0; p < detail::kPhaseCount; ++p) {
        if (m_phaseSlot[p] < 0 || m_world == nullptr) continue;
        // The slot is blanked, not erased, so the slot numbers stored in other components stay
        // right; holes counts the blanks.
        m_world->phases[p].entries[static_cast<std::size_t>(m_phaseSlot[p])] = nullptr;
        ++m_world->phases[p].holes;
    }
}

Transform* Component::transform() const {
    return m_owner ? m_owner->transform() : nullptr;
}

const std::string& Component::name() const {
    return m_owner ? m_owner->name() : Object::name();
}

void Component::SetName(std::string name) {
    if (m_owner) {
        m_owner->SetName(std::move(name));
    } else {
        Object::SetName(std::move(name));
    }
}

void Component::SetEnabled(bool enabled) {
    if (m_owner == nullptr || m_owner->transform() == this) return;  // a transform stays enabled
    detail::LifeCycle::SetEnabled(*this, enabled);
}

void Component::VisitFields(FieldVisitor&) {}

void Component::RequestDestroy(bool immediate) {
    if (m_owner == nullptr || detail::LifeCycle::IsDying(*this)) return;
    if (m_owner->transform() == this) {
        Log::Error("Destroy: the transform of \"" + name() +
                   "\" cannot be destroyed alone; destroy the scene object");
        return;
    }
    detail::World* world = detail::World::Of(m_owner->scene());
    // Without a World there is no queue to wait in, so the component is destroyed now.
    if (immediate || world == nullptr) {
        detail::LifeCycle::DestroyComponent(*this);
        return;
    }
    // A second Destroy before the queue is worked off must not list the component twice.
    if (m_destroyQueued) return;
    m_destroyQueued = true;
    detail::LifeCycle::QueueDestroy(*world, *this);
}

void Component::RequestKeepOnLoad() {
    Object::DontDestroyOnLoad(m_owner);
}

STG_REGISTER_TYPE(engine::Component, engine::Object, "engine.Component");

}  // namespace engine
