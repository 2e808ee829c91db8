/*
 * Checks that an animator's playback clock advances by frame time multiplied by speed, and goes
 * back to zero when its object is switched off and on again.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::SceneObject;

// Frames of 0.1 s keep the times exact enough to compare.
constexpr double kFrame = 0.1;

using AnimatorTest = stg_test::PlayerTest;

TEST_F(AnimatorTest, PlaybackCountsAtItsSpeedAndRestartsWhenEnabled) {
    SceneObject* object = SceneObject::Create("Character");
    auto* animator = object->AddComponent<engine::Animator>();
    animator->SetSpeed(2.0f);
    // Five frames of 0.1 s at speed 2 give 1.0; at speed 0 the next five add nothing.
    player.StepFrames(5, kFrame);
    EXPECT_NEAR(animator->playbackTime(), 1.0f, 1e-4f);
    animator->SetSpeed(0.0f);
    player.StepFrames(5, kFrame);
    EXPECT_NEAR(animator->playbackTime(), 1.0f, 1e-4f);
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(animator->playbackTime(), 0.0f);
}

}  // namespace
