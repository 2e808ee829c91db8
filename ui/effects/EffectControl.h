#pragma once
// EffectControl: drives every particle system, animator and legacy animation below the root of a
// visual effect as one effect on a timeline, and pauses, resumes and speeds up the whole effect.
//
// The timeline is effect time (`timer`): the scaled frame time × the playback speed, counted in
// LateUpdate while the effect is Pending, Playing or Fadeouting, and set to 0 only at creation and
// by Reset. Thresholds are measured on it, not from the moment of a change:
//
// | state      | event                                 | next       | what happens                |
// |------------|---------------------------------------|------------|-----------------------------|
// | any        | Reset()                               | Stopping   | timer 0, nothing else       |
// | Playing    | Play()                                | Pending    | Stop() first                |
// | other      | Play()                                | Pending    | the timer is kept           |
// | Pending    | late frame, timer ≥ delay             | Playing    | parts (re)started           |
// | Playing    | late frame, timer ≥ duration, no loop | Fadeouting | Stop()                      |
// | not idle   | Stop()                                | Fadeouting | parts stopped, FadeoutEvent |
// | Playing    | Pause()                               | Pausing    | parts paused                |
// | Pausing    | Resume()                              | Playing    | parts at the playback speed |
// | Fadeouting | late frame, timer ≥ duration+fadeout  | Stopping   | FinishEvent                 |
//
// One late frame may pass several thresholds. Each notification is raised once, after the state
// has changed, and then every listener is dropped, those added during the raise too; a
// listener's exception is logged and the others are still told. Listeners may call back into the
// component.
//
// The three part lists come from the list pool when first used (the particle systems at
// creation) and are never gathered again: parts added below the root later are not driven.
//
// Stored fields: `looping` (false), `delay` (0), `duration` (5), `fadeout` (1), in seconds.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Animation.h"

namespace LumoFramework {

class EffectControl : public engine::Component {
public:
    enum class PlayState : std::int32_t {
        Stopping = 0,  // idle: never played, or finished
        Pending = 1,   // started, waiting for the delay
        Playing = 2,
        Pausing = 3,
        Fadeouting = 4,  // stopped, waiting for the fade-out to pass
    };

    template <class T>
    using PartList = std::vector<engine::Ref<T>>;

    ~EffectControl() override;

    // ---- Playing ------------------------------------------------------------------------------
    void Play();
    void Stop();
    void Pause();
    void Resume();
    void Reset();

    // ---- Speed and settings -------------------------------------------------------------------
    float PlaybackSpeed() const { return playbackSpeed; }
    // Stores the speed and applies it to every part.
    void SetPlaybackSpeed(float speed);
    bool IsLooping() const { return looping; }
    bool IsPaused() const { return state == PlayState::Pausing; }
    bool IsStopped() const { return state == PlayState::Stopping; }
    float Duration() const { return duration; }
    float Fadeout() const { return fadeout; }

    // ---- Parts, gathered on first use with the current speed applied --------------------------
    const PartList<engine::ParticleSystem>& ParticleSystems();
    const PartList<engine::Animator>& Animators();
    const PartList<engine::Animation>& Animations();

    // ---- Notifications ------------------------------------------------------------------------
    engine::Listeners<void()>& FadeoutEvent() { return fadeoutEvent; }
    engine::Listeners<void()>& FinishEvent() { return finishEvent; }
    // Raises the finish listeners without dropping them or changing the state.
    void ForceCallFinishEvent();
    // Drops every finish listener and clears ReleaseAfterFinish.
    void ClearFinishEvent();
    // A flag for the game; cleared at a finish that had listeners. The component releases
    // nothing itself.
    bool ReleaseAfterFinish() const { return releaseAfterFinish; }
    void SetReleaseAfterFinish(bool release) { releaseAfterFinish = release; }

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void LateUpdate() override;

private:
    // Fills `list` from the pool with the parts of its kind on this object and below, inactive
    // ones included, once.
    template <class T>
    bool Gather(std::unique_ptr<PartList<T>>& list);
    void StartParts();
    // Raises `event` if it has listeners, then drops them all; false when it had none.
    static bool RaiseOnce(engine::Event<void()>& event);

    bool looping = false;
    float delay = 0.0f;
    float duration = 5.0f;
    float fadeout = 1.0f;
    PlayState state = PlayState::Stopping;
    float timer = 0.0f;
    std::unique_ptr<PartList<engine::ParticleSystem>> particleSystems;
    std::unique_ptr<PartList<engine::Animator>> animators;
    std::unique_ptr<PartList<engine::Animation>> animations;
    float playbackSpeed = 1.0f;
    bool releaseAfterFinish = false;
    engine::Event<void()> fadeoutEvent;
    engine::Event<void()> finishEvent;
};

}  // namespace LumoFramework
