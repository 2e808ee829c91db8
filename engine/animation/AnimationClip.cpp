/*
 * Builds clips and registers their type; flooring the length at 0 lets a one-shot clip given -3
 * end at once.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"

namespace engine {

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrapMode)
    : Asset(std::move(name)), m_length(std::max(length, 0.0f)), m_wrapMode(wrapMode) {}

STG_REGISTER_TYPE(engine::AnimationClip, engine::Asset, "engine.AnimationClip");

}  // namespace engine
