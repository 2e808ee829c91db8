#pragma once
// ParticleSystem: the stand-in of a particle emitter. Nothing is emitted, so a particle system is
// its main settings and its playback state:
//
// - Playing: `time` counts the scaled frame time × `simulationSpeed` in Update. It emits for
//   `duration` seconds; a looping system emits on, a system that does not loop stops by itself
//   once its last particles have lived `startLifetime` after that.
// - Paused: time stands still; Play resumes.
// - Stopped: time is 0. A stop that lets the particles live on (the default behaviour) keeps
//   `IsAlive()` true for `startLifetime` more seconds of simulation; one that clears ends them.
//
// Play, Stop and Pause act on the child systems below too unless `withChildren` is false. A
// system with `playOnAwake` plays when it is enabled; disabling stops it and clears its
// particles, as deactivating its object does on a real engine.
//
// Stored fields, with the engine's names: `lengthInSec`, `looping`, `playOnAwake`,
// `simulationSpeed`, `startLifetime`.

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

// The engine's numbers.
enum class ParticleSystemStopBehavior : std::int32_t {
    StopEmittingAndClear = 0,
    StopEmitting = 1,
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        float startLifetime = 5.0f;
        float simulationSpeed = 1.0f;
        bool playOnAwake = true;
    };

    MainModule& main() { return m_main; }
    const MainModule& main() const { return m_main; }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);

    bool isPlaying() const { return m_state == State::Playing; }
    bool isPaused() const { return m_state == State::Paused; }
    bool isStopped() const { return m_state == State::Stopped; }
    // Playing and within its duration (or looping).
    bool isEmitting() const;
    // Whether particles may still be alive: playing, paused, or stopped without clearing less than
    // `startLifetime` ago.
    bool IsAlive() const;
    float time() const { return m_time; }

    void VisitFields(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class State : std::uint8_t { Stopped, Playing, Paused };

    template <class F>
    void ForSystems(bool withChildren, F&& act);
    void PlayThis();
    void StopThis(ParticleSystemStopBehavior stopBehavior);
    void PauseThis();

    MainModule m_main;
    State m_state = State::Stopped;
    float m_time = 0.0f;
    float m_lingering = 0.0f;  // simulation seconds the particles of a stopped system live on
};

}  // namespace engine
