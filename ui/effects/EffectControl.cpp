/*
 * Runs the particle systems, animators and legacy animations of one effect through a small state
 * machine. Play, Stop, Pause, Resume and Reset set the state, and LateUpdate advances the timer
 * and makes the timed changes, starting the parts through StartParts and ending them through Stop.
 * Every action reaches the parts through the three list getters, which gather a list on first use.
 * Listeners run inside Stop and LateUpdate and may change the state, so the state is read again
 * after them.
 */
#include "ui/effects/EffectControl.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "foundation/CollectionPools.h"

namespace LumoFramework {

namespace {

using engine::Animation;
using engine::Animator;
using engine::ParticleSystem;

// Calls `act` on every part of `list` that still exists.
template <class T, class F>
void ForEach(const EffectControl::PartList<T>& list, F&& act) {
    for (const engine::Ref<T>& each : list) {
        // The lists outlive their parts, so a part destroyed since the gathering is passed over
        // and its entry stays.
        if (T* part = each.Get()) act(*part);
    }
}

// The state of the animation's default clip; none without one.
engine::AnimationState* DefaultState(Animation& animation) {
    const engine::AnimationClip* clip = animation.clip();
    // The state is looked up by the clip's name and may be none, which the callers have to check.
    // Other clips of the animation keep their own speed.
    return clip != nullptr ? animation[clip->m_Name] : nullptr;
}

void SetSpeed(ParticleSystem& system, float speed) {
    system.main().simulationSpeed = speed;
}
void SetSpeed(Animator& animator, float speed) {
    animator.SetSpeed(speed);
}
void SetSpeed(Animation& animation, float speed) {
    if (engine::AnimationState* state = DefaultState(animation)) state->SetSpeed(speed);
}

// Deactivates and activates the part's object, which starts it from the beginning.
void Restart(const engine::Component& part) {
    engine::SceneObject* object = part.sceneObject();
    // An object that Stop left inactive is unaffected by the first call and started by the second.
    // Anything else on the object or below it goes through the same switch.
    object->SetActive(false);
    object->SetActive(true);
}

}  // namespace

EffectControl::~EffectControl() {
    // Only lists that were gathered go back to the pool; a kind never used has none.
    if (particleSystems) ListPool<engine::Ref<ParticleSystem>>::Put(std::move(particleSystems));
    if (animators) ListPool<engine::Ref<Animator>>::Put(std::move(animators));
    if (animations) ListPool<engine::Ref<Animation>>::Put(std::move(animations));
}

// ---- Parts --------------------------------------------------------------------------------------

template <class T>
bool EffectControl::Gather(std::unique_ptr<PartList<T>>& list) {
    // True is returned only by the call that fills the list, which tells the getters to apply the
    // speed once. An effect with no parts of a kind still gets an empty list and is not searched
    // again.
    if (list) return false;
    list = ListPool<engine::Ref<T>>::Get();
    for (T* part : GetComponentsInChildren<T>(true)) list->emplace_back(part);
    return true;
}

const EffectControl::PartList<ParticleSystem>& EffectControl::ParticleSystems() {
    // Awake has normally gathered this list already, so the branch runs only when the first use
    // comes earlier. Otherwise the systems keep their own simulation speed until SetPlaybackSpeed.
    if (Gather(particleSystems)) {
        ForEach(*particleSystems, [this](ParticleSystem& s) { SetSpeed(s, playbackSpeed); });
    }
    return *particleSystems;
}

const EffectControl::PartList<Animator>& EffectControl::Animators() {
    if (Gather(animators)) {
        ForEach(*animators, [this](Animator& a) { SetSpeed(a, playbackSpeed); });
    }
    return *animators;
}

const EffectControl::PartList<Animation>& EffectControl::Animations() {
    if (Gather(animations)) {
        ForEach(*animations, [this](Animation& a) { SetSpeed(a, playbackSpeed); });
    }
    return *animations;
}

void EffectControl::SetPlaybackSpeed(float speed) {
    // Stored before the getters run, because a list gathered here takes its first speed from the
    // field.
    playbackSpeed = speed;
    ForEach(ParticleSystems(), [speed](ParticleSystem& s) { SetSpeed(s, speed); });
    ForEach(Animators(), [speed](Animator& a) { SetSpeed(a, speed); });
    ForEach(Animations(), [speed](Animation& a) { SetSpeed(a, speed); });
}

// ---- Playing ------------------------------------------------------------------------------------

void EffectControl::Play() {
    // Stop raises the fade-out event, but Pending then replaces its Fadeouting state. The
    // interrupted run therefore raises no finish event, and its finish listeners wait for the next
    // finish.
    if (state == PlayState::Playing) Stop();
    state = PlayState::Pending;
}

void EffectControl::Stop() {
    if (state == PlayState::Stopping) return;
    state = PlayState::Fadeouting;
    ForEach(ParticleSystems(), [](ParticleSystem& s) { s.Stop(false); });
    ForEach(Animators(), [](Animator& a) { a.sceneObject()->SetActive(false); });
    ForEach(Animations(), [](Animation& a) {
        // An animation that plays by itself is stopped by deactivating its object, because
        // StartParts starts it by activating it again. The others keep their object active and are
        // started with Play.
        if (a.playAutomatically()) {
            a.sceneObject()->SetActive(false);
        } else {
            a.Stop();
        }
    });
    // Raised last, so a listener finds the parts stopped and may call Play without this method
    // overwriting the new state.
    RaiseOnce(fadeoutEvent);
}

void EffectControl::Pause() {
    if (state != PlayState::Playing) return;
    ForEach(ParticleSystems(), [](ParticleSystem& s) { s.Pause(false); });
    // Animators and animations are held by speed 0 and keep their pose; Resume gives them the
    // stored playback speed back.
    ForEach(Animators(), [](Animator& a) { SetSpeed(a, 0.0f); });
    ForEach(Animations(), [](Animation& a) { SetSpeed(a, 0.0f); });
    state = PlayState::Pausing;
}

void EffectControl::Resume() {
    if (state != PlayState::Pausing) return;
    ForEach(ParticleSystems(), [](ParticleSystem& s) { s.Play(false); });
    ForEach(Animators(), [this](Animator& a) { SetSpeed(a, playbackSpeed); });
    ForEach(Animations(), [this](Animation& a) { SetSpeed(a, playbackSpeed); });
    state = PlayState::Playing;
}

void EffectControl::Reset() {
    // Running parts are not stopped, and a later Stop returns at once in this state, so Stop has
    // to come before Reset. The listeners are neither told nor dropped.
    state = PlayState::Stopping;
    timer = 0.0f;
}

void EffectControl::StartParts() {
    ForEach(ParticleSystems(), [](ParticleSystem& s) { s.Play(false); });
    ForEach(Animators(), [](Animator& a) { Restart(a); });
    ForEach(Animations(), [](Animation& a) {
        if (a.playAutomatically()) {
            Restart(a);
        } else {
            // Stopped first, so that one still playing starts over.
            a.Stop();
            a.Play();
        }
    });
}

// ---- Notifications ------------------------------------------------------------------------------

bool EffectControl::RaiseOnce(engine::Event<void()>& event) {
    if (event.Count() == 0) return false;
    event.RaiseCatching({});
    // Also those that added themselves during the raise.
    event.Clear();
    return true;
}

void EffectControl::ForceCallFinishEvent() {
    // The listeners stay, so the regular finish calls them again.
    if (finishEvent.Count() > 0) finishEvent.RaiseCatching({});
}

void EffectControl::ClearFinishEvent() {
    finishEvent.Clear();
    releaseAfterFinish = false;
}

// ---- Engine calls -------------------------------------------------------------------------------

void EffectControl::Awake() {
    // The particle systems only, and without the speed: the others wait for their first use.
    Gather(particleSystems);
    state = PlayState::Stopping;
    timer = 0.0f;
}

void EffectControl::LateUpdate() {
    if (state == PlayState::Stopping || state == PlayState::Pausing) return;
    // At speed 2, a frame of 0.5 s adds 1 s of effect time, so delay, duration and fade-out all
    // pass twice as fast.
    timer += engine::Time::deltaTime() * playbackSpeed;
    if (state == PlayState::Pending && timer >= delay) {
        StartParts();
        state = PlayState::Playing;
    }
    // A looping effect stays in Playing until Stop is called, while its timer goes on growing.
    if (state == PlayState::Playing && !looping) {
        if (timer < duration) return;
        Stop();
    }
    // With duration 5 and fadeout 1 the finish comes at 6, even when Stop was called at 2. A
    // looping effect stopped at 20 is past the threshold and finishes in the next late frame.
    if (state == PlayState::Fadeouting && timer >= duration + fadeout) {
        state = PlayState::Stopping;
        // The state is already idle, so a listener may call Play and keep its result. The flag is
        // cleared only after the listeners have run, so they can still read it.
        if (RaiseOnce(finishEvent)) releaseAfterFinish = false;
    }
}

void EffectControl::VisitFields(engine::FieldVisitor& visitor) {
    // Only the settings are visited; the speed, state and timer belong to the running effect.
    Component::VisitFields(visitor);
    visitor.Field("looping", looping);
    visitor.Field("delay", delay);
    visitor.Field("duration", duration);
    visitor.Field("fadeout", fadeout);
}

STG_REGISTER_TYPE(LumoFramework::EffectControl, engine::Component, "LumoFramework.EffectControl");

}  // namespace LumoFramework
