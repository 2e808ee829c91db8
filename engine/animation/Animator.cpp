/*
 * Accumulates frame time multiplied by speed, restarting on enable; the sum is unclamped, so
 * negative speeds count below 0.
 */
#include "engine/animation/Animator.h"

#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace engine {

void Animator::OnEnable() {
    m_playbackTime = 0.0f;
}

void Animator::Update() {
    m_playbackTime += Time::deltaTime() * m_speed;
}

STG_REGISTER_TYPE(engine::Animator, engine::Component, "engine.Animator");

}  // namespace engine
