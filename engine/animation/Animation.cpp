/*
 * Keeps one playback record per named clip and advances the enabled ones each frame. Queries and
 * commands first go through EnsureStates, which builds the records lazily, and then look them up
 * by name. Play and Stop only flip a state's enabled flag and rewind times; Update does the
 * advancing and ends one-shot states. OnEnable and OnDisable drive the same Play and Stop calls
 * that other code uses.
 */
#include "engine/animation/Animation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

float AnimationState::length() const {
    const AnimationClip* c = clip();
    return c != nullptr ? c->length() : 0.0f;
}

// The time is not wrapped, so the result can pass 1: a looping clip of length 2 at time 5 gives
// 2.5.
float AnimationState::normalizedTime() const {
    const float l = length();
    return l > 0.0f ? m_time / l : 0.0f;
}

// ---- States -------------------------------------------------------------------------------------

void Animation::EnsureStates() const {
    if (m_statesMade) return;
    // Names are unique among states: of two listed clips with the same name, the first gets the
    // state. The default clip comes last, so it adds one only if its name is still free.
    m_statesMade = true;
    auto add = [this](AnimationClip* clip) {
        if (clip == nullptr || FindState(clip->name()) != nullptr) return;
        m_states.push_back(std::unique_ptr<AnimationState>(new AnimationState(clip->name(), clip)));
    };
    for (const Ref<AnimationClip>& each : m_Animations) add(each.Get());
    add(m_Animation.Get());
}

AnimationState* Animation::FindState(std::string_view name) const {
    const auto found = std::find_if(m_states.begin(), m_states.end(),
                                    [name](const auto& s) { return s->name() == name; });
    return found != m_states.end() ? found->get() : nullptr;
}

void Animation::SetClip(AnimationClip* clip) {
    // The states must exist before the default changes; built afterwards, they would lack one for
    // a previous default that is not in the list.
    EnsureStates();
    m_Animation = clip;
    if (clip != nullptr && FindState(clip->name()) == nullptr) AddClip(clip, clip->name());
}

void Animation::AddClip(AnimationClip* clip, std::string name) {
    if (clip == nullptr) return;
    EnsureStates();
    // Replacing a state discards its time, speed and enabled flag, and pointers to the old one
    // obtained from GetState dangle.
    RemoveClip(name);
    m_states.push_back(std::unique_ptr<AnimationState>(new AnimationState(std::move(name), clip)));
    if (std::find(m_Animations.begin(), m_Animations.end(), Ref<AnimationClip>(clip)) ==
        m_Animations.end()) {
        m_Animations.emplace_back(clip);
    }
}

void Animation::RemoveClip(std::string_view name) {
    EnsureStates();
    std::erase_if(m_states, [name](const auto& s) { return s->name() == name; });
}

int Animation::GetClipCount() const {
    EnsureStates();
    return static_cast<int>(m_states.size());
}

AnimationState* Animation::GetState(std::string_view name) {
    EnsureStates();
    return FindState(name);
}

// ---- Playing ------------------------------------------------------------------------------------

bool Animation::Play() {
    // The default clip is played through the state bearing its name. Having no default returns
    // false without logging.
    const AnimationClip* defaultClip = clip();
    if (defaultClip == nullptr) return false;
    return Play(defaultClip->name());
}

bool Animation::Play(std::string_view name) {
    EnsureStates();
    AnimationState* played = FindState(name);
    if (played == nullptr) {
        Log::Error("Animation.Play: no state named \"" + std::string(name) + "\"", this);
        return false;
    }
    for (const auto& state : m_states) {
        // The played state is skipped so that its time survives; playing it again mid-clip does
        // not restart it.
        if (state.get() == played) continue;
        state->m_enabled = false;
        state->m_time = 0.0f;
    }
    played->m_enabled = true;
    return true;
}

void Animation::Stop() {
    EnsureStates();
    for (const auto& state : m_states) {
        state->m_enabled = false;
        state->m_time = 0.0f;
    }
}

void Animation::Stop(std::string_view name) {
    EnsureStates();
    if (AnimationState* state = FindState(name)) {
        state->m_enabled = false;
        state->m_time = 0.0f;
    }
}

bool Animation::isPlaying() const {
    EnsureStates();
    return std::any_of(m_states.begin(), m_states.end(),
                       [](const auto& s) { return s->m_enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
    EnsureStates();
    const AnimationState* state = FindState(name);
    return state != nullptr && state->m_enabled;
}

// The first mode that is not Default wins: state, then clip, then component. With a Default state,
// a Loop clip and a Once component, the result is Loop.
WrapMode Animation::EffectiveWrapMode(const AnimationState& state) const {
    if (state.m_wrapMode != WrapMode::Default) return state.m_wrapMode;
    if (const AnimationClip* c = state.clip(); c != nullptr && c->wrapMode() != WrapMode::Default)
        return c->wrapMode();
    return m_WrapMode;
}

void Animation::Update() {
    const float delta = Time::deltaTime();
    // EnsureStates is not needed here: a state can only be enabled by Play, which has already
    // built them.
    for (const auto& state : m_states) {
        if (!state->m_enabled) continue;
        state->m_time += delta * state->m_speed;
        const WrapMode mode = EffectiveWrapMode(*state);
        // Other modes skip the end test, so their time runs on past the length.
        if (mode != WrapMode::Default && mode != WrapMode::Once) continue;
        // With length 2, a step from 1.9 to 2.1 ends the state and rewinds it to 0. A missing clip
        // has length 0, so its state ends on the first update.
        if (state->m_time >= state->length() || state->m_time < 0.0f) {
            state->m_enabled = false;
            state->m_time = 0.0f;
        }
    }
}

// ---- Life cycle ---------------------------------------------------------------------------------

void Animation::OnEnable() {
    if (m_PlayAutomatically) Play();
}

void Animation::OnDisable() {
    Stop();
}

void Animation::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Animation", m_Animation);
    visitor.Field("m_Animations", m_Animations);
    visitor.Field("m_WrapMode", m_WrapMode);
    visitor.Field("m_PlayAutomatically", m_PlayAutomatically);
}

STG_REGISTER_TYPE(engine::Animation, engine::Component, "engine.Animation");

}  // namespace engine
