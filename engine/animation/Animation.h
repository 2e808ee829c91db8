#pragma once
// Animation: the legacy animation component. It plays clips through named states, one state per
// clip it lists, named after the clip unless `AddClip` names it otherwise.
//
// Nothing moves: a state is its clip, its time, its speed and whether it plays. Playing states
// advance by the scaled frame time × their speed in Update. A clip that wraps once stops at its
// end (or at 0 when it plays backwards) and rewinds; Loop, PingPong and ClampForever play on.
//
// - `Play()` plays the default clip (`clip`), `Play(name)` the named state: the other states stop
//   and rewind, the played one starts from where it stands (a playing state goes on; a stopped
//   one stands at 0). False, with a logged error for a name no state has, when nothing plays.
// - `Stop()` stops and rewinds every state, `Stop(name)` one.
// - With `playAutomatically`, the default clip plays when the component is enabled; disabling
//   stops every state, so an object deactivated and activated again starts its clip afresh.
// - The states are made from the stored clips when they are first needed, so an animation on an
//   inactive object has them too.
//
// Stored fields, with the engine's names: `m_Animation` (the default clip), `m_Animations` (the
// clips), `m_WrapMode`, `m_PlayAutomatically`.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimationState {
public:
    const std::string& name() const { return m_name; }
    // None once the clip is gone.
    AnimationClip* clip() const { return m_clip.Get(); }
    float length() const;

    float time() const { return m_time; }
    void SetTime(float seconds) { m_time = seconds; }
    // The time as a fraction of the length; 0 for a clip of length 0.
    float normalizedTime() const;
    float speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    // The state's own mode; Default takes the clip's, then the animation's.
    WrapMode wrapMode() const { return m_wrapMode; }
    void SetWrapMode(WrapMode mode) { m_wrapMode = mode; }
    // Whether it plays.
    bool enabled() const { return m_enabled; }

private:
    friend class Animation;

    AnimationState(std::string name, AnimationClip* clip) : m_name(std::move(name)), m_clip(clip) {}

    std::string m_name;
    Ref<AnimationClip> m_clip;
    float m_time = 0.0f;
    float m_speed = 1.0f;
    WrapMode m_wrapMode = WrapMode::Default;
    bool m_enabled = false;
};

class Animation : public Component {
public:
    // ---- Settings -----------------------------------------------------------------------------
    // The default clip; setting one the animation does not list adds a state for it.
    AnimationClip* clip() const { return m_Animation.Get(); }
    void SetClip(AnimationClip* clip);
    bool playAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    WrapMode wrapMode() const { return m_WrapMode; }
    void SetWrapMode(WrapMode mode) { m_WrapMode = mode; }

    // ---- States -------------------------------------------------------------------------------
    // Adds a state named `name` for `clip` (none is ignored); a state of that name is replaced.
    void AddClip(AnimationClip* clip, std::string name);
    void RemoveClip(std::string_view name);
    int GetClipCount() const;
    // The state named `name`, or none.
    AnimationState* GetState(std::string_view name);
    AnimationState* operator[](std::string_view name) { return GetState(name); }

    // ---- Playing ------------------------------------------------------------------------------
    bool Play();
    bool Play(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void EnsureStates() const;
    AnimationState* FindState(std::string_view name) const;
    WrapMode EffectiveWrapMode(const AnimationState& state) const;

    Ref<AnimationClip> m_Animation;
    std::vector<Ref<AnimationClip>> m_Animations;
    WrapMode m_WrapMode = WrapMode::Default;
    bool m_PlayAutomatically = true;

    // Made from the stored clips on first need (mutable: queries make them too).
    mutable std::vector<std::unique_ptr<AnimationState>> m_states;
    mutable bool m_statesMade = false;
};

}  // namespace engine
