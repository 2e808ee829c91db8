/*
 * Keeps one playback state for each distinct clip name and moves the enabled ones forward in
 * Update. Accepted changes to the clips, and reads of stored fields, end in SyncStates, which
 * rebuilds the state list from the clip list and the default clip. Playing, stopping and queries
 * then work on that state list. A state holds its own copy of its clip, so an edited clip reaches
 * playback only through SyncStates.
 */
#include "engine/ui/Animation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

void AnimationClip::VisitFields(FieldVisitor& visitor) {
    visitor.Field("m_Name", m_Name);
    visitor.Field("m_Length", m_Length);
    visitor.Field("m_WrapMode", m_WrapMode);
}

void Animation::SetClip(AnimationClip clip) {
    m_Animation = std::move(clip);
    SyncStates();
}

void Animation::AddClip(AnimationClip clip) {
    if (clip.m_Name.empty()) {
        Log::Error("An animation clip needs a name to be added to " + name(), this);
        return;
    }
    auto same = std::find_if(m_Animations.begin(), m_Animations.end(),
                             [&](const AnimationClip& held) { return held.m_Name == clip.m_Name; });
    if (same != m_Animations.end()) {
        *same = std::move(clip);
    } else {
        m_Animations.push_back(std::move(clip));
    }
    SyncStates();
}

void Animation::RemoveClip(std::string_view clipName) {
    std::erase_if(m_Animations, [&](const AnimationClip& held) { return held.m_Name == clipName; });
    SyncStates();
}

AnimationState* Animation::StateOf(std::string_view clipName) const {
    for (const auto& state : m_states) {
        if (state->name() == clipName) return state.get();
    }
    return nullptr;
}

void Animation::SyncStates() {
    std::vector<const AnimationClip*> clips;
    for (const AnimationClip& each : m_Animations) {
        if (!each.m_Name.empty()) clips.push_back(&each);
    }
    // The default clip gets a state of its own only when the list has no clip of its name. On a
    // clash the list's length and wrap mode are the ones that play, even through Play().
    if (!m_Animation.m_Name.empty() &&
        std::none_of(clips.begin(), clips.end(), [&](const AnimationClip* held) {
            return held->m_Name == m_Animation.m_Name;
        })) {
        clips.push_back(&m_Animation);
    }
    std::vector<std::unique_ptr<AnimationState>> states;
    for (const AnimationClip* each : clips) {
        // A repeated name: the first clip holds it.
        if (std::any_of(states.begin(), states.end(),
                        [&](const auto& state) { return state->name() == each->m_Name; })) {
            continue;
        }
        auto kept = std::find_if(m_states.begin(), m_states.end(), [&](const auto& state) {
            // States already carried over leave a null pointer behind in m_states, so the null
            // test must come before the name is read.
            return state != nullptr && state->name() == each->m_Name;
        });
        if (kept != m_states.end()) {
            (*kept)->m_clip = *each;
            // Moving the pointer keeps the state's address, so pointers that callers hold stay
            // valid, and its time, speed and enabled flag carry over.
            states.push_back(std::move(*kept));
        } else {
            states.push_back(std::unique_ptr<AnimationState>(new AnimationState(*each)));
        }
    }
    // States whose clip has gone are destroyed here, which ends any pointer to them that
    // operator[] gave out.
    m_states = std::move(states);
}

// The speed is kept, so the next play runs at whatever speed was last set.
void Animation::Rewind(AnimationState& state) {
    state.m_enabled = false;
    state.m_time = 0.0f;
}

bool Animation::Play() {
    if (m_Animation.m_Name.empty()) {
        Log::Error(name() + " has no default animation clip to play", this);
        return false;
    }
    return Play(m_Animation.m_Name);
}

bool Animation::Play(std::string_view clipName) {
    AnimationState* played = StateOf(clipName);
    if (played == nullptr) {
        Log::Error("The animation clip \"" + std::string(clipName) + "\" is not on " + name(),
                   this);
        return false;
    }
    // Only enabled states are rewound, so a time set on a stopped clip stays there as its starting
    // point.
    for (const auto& state : m_states) {
        if (state.get() != played && state->m_enabled) Rewind(*state);
    }
    played->m_enabled = true;
    return true;
}

void Animation::Stop() {
    for (const auto& state : m_states) Rewind(*state);
}

void Animation::Stop(std::string_view clipName) {
    if (AnimationState* state = StateOf(clipName)) Rewind(*state);
}

bool Animation::isPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(),
                       [](const auto& state) { return state->m_enabled; });
}

bool Animation::IsPlaying(std::string_view clipName) const {
    const AnimationState* state = StateOf(clipName);
    return state != nullptr && state->m_enabled;
}

void Animation::OnEnable() {
    // The name is tested first because Play() logs an error when there is no default clip.
    if (m_PlayAutomatically && !m_Animation.m_Name.empty()) Play();
}

void Animation::Update() {
    const float delta = Time::deltaTime();
    for (const auto& state : m_states) {
        if (!state->m_enabled) continue;
        state->m_time += delta * state->m_speed;
        WrapMode mode = state->wrapMode() == WrapMode::Default ? m_WrapMode : state->wrapMode();
        if (mode != WrapMode::Default && mode != WrapMode::Once) continue;
        // The end depends on the direction. With length 1, a time of 0.9 and a step of 0.2 give
        // 1.1, which ends the clip. At a negative speed a clip started at time 0 ends on its first
        // update, so it needs SetTime first.
        const bool ended =
            state->m_speed < 0.0f ? state->m_time <= 0.0f : state->m_time >= state->length();
        if (ended) Rewind(*state);
    }
}

void Animation::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Animation", m_Animation);
    visitor.Field("m_Animations", m_Animations);
    visitor.Field("m_WrapMode", m_WrapMode);
    visitor.Field("m_PlayAutomatically", m_PlayAutomatically);
    // States are not stored. After a read they are rebuilt, and a name that was already held keeps
    // its progress.
    if (visitor.isReading()) SyncStates();
}

STG_REGISTER_TYPE(engine::Animation, engine::Component, "engine.Animation");

}  // namespace engine
