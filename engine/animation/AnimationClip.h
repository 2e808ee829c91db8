#pragma once
// AnimationClip: the stand-in of an animation asset. Nothing moves, so a clip is its name, its
// length in seconds and how it wraps, which is what a legacy animation needs to play it
// (Animation.h). Clips are made in code; the asset loaders have no stored form for them yet.

#include <cstdint>
#include <string>

#include "engine/templates/Asset.h"

namespace engine {

// The engine's numbers. `Default` takes the animation's own wrap mode, and plays once when that
// is `Default` too.
enum class WrapMode : std::int32_t {
    Default = 0,
    Once = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
};

class AnimationClip final : public Asset {
public:
    // A length below 0 counts as 0.
    AnimationClip(std::string name, float length, WrapMode wrapMode = WrapMode::Default);

    float length() const { return m_length; }
    WrapMode wrapMode() const { return m_wrapMode; }
    void SetWrapMode(WrapMode mode) { m_wrapMode = mode; }

private:
    float m_length;
    WrapMode m_wrapMode;
};

}  // namespace engine
