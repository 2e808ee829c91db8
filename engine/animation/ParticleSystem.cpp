/*
 * Tracks whether a particle system is playing, paused or stopped, and for how long, without
 * simulating particles. Public commands go through ForSystems, which applies the matching
 * per-system method to this system alone or to those found among its children. Update then
 * advances the play time, or runs down the lingering time that keeps a stopped system alive.
 */
#include "engine/animation/ParticleSystem.h"

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

template <class F>
void ParticleSystem::ForSystems(bool withChildren, F&& act) {
    if (!withChildren) {
        act(*this);
        return;
    }
    // Refs: what one system does may destroy another.
    std::vector<Ref<ParticleSystem>> systems;
    for (ParticleSystem* each : GetComponentsInChildren<ParticleSystem>(true))
        systems.emplace_back(each);
    for (const Ref<ParticleSystem>& each : systems) {
        // A reference whose system was destroyed by an earlier call yields null and is skipped.
        if (ParticleSystem* system = each.Get()) act(*system);
    }
}

void ParticleSystem::Play(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) { s.PlayThis(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
    ForSystems(withChildren, [stopBehavior](ParticleSystem& s) { s.StopThis(stopBehavior); });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) { s.PauseThis(); });
}

void ParticleSystem::PlayThis() {
    // Only a stopped system starts from 0; a paused one resumes at its current time.
    if (m_state == State::Stopped) {
        m_time = 0.0f;
        m_lingering = 0.0f;
    }
    m_state = State::Playing;
}

void ParticleSystem::StopThis(ParticleSystemStopBehavior stopBehavior) {
    // Lingering is granted only when leaving Playing or Paused, so a second non-clearing stop does
    // not restart the countdown.
    const bool alive = m_state != State::Stopped;
    m_state = State::Stopped;
    m_time = 0.0f;
    if (stopBehavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
        m_lingering = 0.0f;
    } else if (alive) {
        m_lingering = m_main.startLifetime;
    }
}

void ParticleSystem::PauseThis() {
    m_state = State::Paused;
}

bool ParticleSystem::isEmitting() const {
    // Emission ends at the duration, before the system stops: with duration 5 and lifetime 2, it
    // is false from 5 while playback lasts until 7.
    return m_state == State::Playing && (m_main.loop || m_time < m_main.duration);
}

bool ParticleSystem::IsAlive() const {
    return m_state != State::Stopped || m_lingering > 0.0f;
}

void ParticleSystem::Update() {
    const float delta = Time::deltaTime() * m_main.simulationSpeed;
    if (m_state == State::Playing) {
        m_time += delta;
        // The extra lifetime lets the last particles expire, so a natural end needs no lingering
        // time.
        if (!m_main.loop && m_time >= m_main.duration + m_main.startLifetime) {
            m_state = State::Stopped;
            m_time = 0.0f;
        }
    } else if (m_state == State::Stopped && m_lingering > 0.0f) {
        // This may drop slightly below 0, which IsAlive treats as finished.
        m_lingering -= delta;
    }
}

void ParticleSystem::OnEnable() {
    // Calls the per-system method directly, so enabling does not start the children.
    if (m_main.playOnAwake) PlayThis();
}

void ParticleSystem::OnDisable() {
    StopThis(ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("lengthInSec", m_main.duration);
    visitor.Field("looping", m_main.loop);
    visitor.Field("playOnAwake", m_main.playOnAwake);
    visitor.Field("simulationSpeed", m_main.simulationSpeed);
    visitor.Field("startLifetime", m_main.startLifetime);
}

STG_REGISTER_TYPE(engine::ParticleSystem, engine::Component, "engine.ParticleSystem");

}  // namespace engine
