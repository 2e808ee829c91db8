#pragma once
// Animator: the stand-in of an animation state machine. Nothing moves, so an animator is its
// playback speed and how far it has played: `playbackTime` counts the scaled frame time × `speed`
// in Update, from 0 each time the animator is enabled (its state machine starts again from its
// entry state, as when its object is deactivated and activated again). A speed of 0 holds it.

#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    float speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    // Seconds played since the animator was last enabled.
    float playbackTime() const { return m_playbackTime; }

    void OnEnable() override;
    void Update() override;

private:
    float m_speed = 1.0f;  // not stored: the engine sets it at run time only
    float m_playbackTime = 0.0f;
};

}  // namespace engine
