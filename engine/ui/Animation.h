#pragma once
// Animation: the engine's legacy animation component, which plays clips by name.
//
// Nothing is sampled, so a clip is its name, its length and how it wraps, and playing it is the
// state that code reads: which clips play, and each one's time and speed. A clip is stored with
// the component (there is no clip asset to share). The default clip (`clip()`) is what `Play()`
// plays, and what plays when the component is enabled while `playAutomatically` is on; it can be
// played by name even when the clip list does not hold it.
//
// `Play(name)` stops every other clip; a clip that already plays goes on from where it is rather
// than starting again. Stopping rewinds. Disabling the component (or deactivating its object)
// stops everything, so a deactivate and activate of an automatically playing animation starts
// its default clip again. Time runs in the Update of each frame, in scaled time times the state's
// speed (0 holds it where it is): a clip that plays once stops and rewinds when its time passes
// its length (or falls below 0 at a negative speed); looping, ping-pong and clamp-forever clips
// play on, their time growing. A clip whose wrap mode is `Default` takes the component's; a
// component's `Default` plays once. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// The engine's numbers.
enum class WrapMode : std::int32_t {
    Default = 0,
    Once = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8
};

struct AnimationClip {
    std::string m_Name;
    float m_Length = 1.0f;  // seconds
    WrapMode m_WrapMode = WrapMode::Default;

    void VisitFields(FieldVisitor& visitor);
};

// How one clip of an animation plays.
class AnimationState {
public:
    const std::string& name() const { return m_clip.m_Name; }
    float length() const { return m_clip.m_Length; }
    WrapMode wrapMode() const { return m_clip.m_WrapMode; }
    // Whether it plays.
    bool enabled() const { return m_enabled; }
    float time() const { return m_time; }
    void SetTime(float seconds) { m_time = seconds; }
    // Its time as a fraction of its length; 0 for a clip of no length.
    float normalizedTime() const {
        return m_clip.m_Length > 0.0f ? m_time / m_clip.m_Length : 0.0f;
    }
    float speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }

private:
    friend class Animation;
    explicit AnimationState(AnimationClip clip) : m_clip(std::move(clip)) {}

    AnimationClip m_clip;
    bool m_enabled = false;
    float m_time = 0.0f;
    float m_speed = 1.0f;
};

class Animation : public Component {
public:
    // The default clip; none when it has no name.
    const AnimationClip* clip() const {
        return m_Animation.m_Name.empty() ? nullptr : &m_Animation;
    }
    void SetClip(AnimationClip clip);
    bool playAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    WrapMode wrapMode() const { return m_WrapMode; }
    void SetWrapMode(WrapMode mode) { m_WrapMode = mode; }

    // Adds a clip, or replaces the clip of the same name (its state keeps its time and speed).
    // A clip without a name is refused with an error.
    void AddClip(AnimationClip clip);
    void RemoveClip(std::string_view name);
    // The clips of the list (the default clip counts when the list does not hold it).
    int GetClipCount() const { return static_cast<int>(m_states.size()); }

    // The state of the clip of that name; none when there is no such clip.
    AnimationState* operator[](std::string_view name) const { return StateOf(name); }

    // Plays the default clip; false, with an error, when there is none.
    bool Play();
    // Plays the clip of that name and stops the others; false, with an error, when there is no
    // such clip (what played goes on).
    bool Play(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;

    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void Update() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    AnimationState* StateOf(std::string_view name) const;
    // Makes the states those of the clips now held, keeping what the remaining ones were doing.
    void SyncStates();
    static void Rewind(AnimationState& state);

    AnimationClip m_Animation;
    std::vector<AnimationClip> m_Animations;
    WrapMode m_WrapMode = WrapMode::Default;
    bool m_PlayAutomatically = true;
    std::vector<std::unique_ptr<AnimationState>> m_states;  // held apart: callers keep pointers
};

}  // namespace engine
