/*
 * Checks how the Animation component starts, advances, ends and rewinds its clips, and how an
 * Animator counts playback time. Tests step the player by frames of fixed length and compare the
 * times read back. The Animation tests share two clips and one object from the fixture; Make
 * attaches them while the object is inactive, so each test chooses the moment of enabling. The
 * Animator test builds its own object on the plain player fixture.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Animation;
using engine::AnimationClip;
using engine::SceneObject;
using engine::WrapMode;

// Frames of 0.1 s keep the times exact enough to compare.
constexpr double kFrame = 0.1;

class AnimationTest : public stg_test::PlayerTest {
protected:
    // No wrap mode is given; the tests expect this clip to end after its one second.
    AnimationClip show{"Show", 1.0f};
    AnimationClip idle{"Idle", 2.0f, WrapMode::Loop};
    SceneObject* object = SceneObject::Create("Effect");

    // An animation on an inactive object, with both clips, `show` the default.
    Animation* Make(bool playAutomatically) {
        // Inactive before the component is added, so that automatic play is configured and the
        // clips are in place by the time the component is enabled.
        object->SetActive(false);
        auto* animation = object->AddComponent<Animation>();
        animation->SetPlayAutomatically(playAutomatically);
        animation->AddClip(&idle, "Idle");
        // Setting the default clip also gives it a state under its own name: with "Idle" the clip
        // count is 2.
        animation->SetClip(&show);
        return animation;
    }
};

TEST_F(AnimationTest, StatesExistBeforeTheObjectIsActiveAndTheDefaultClipPlaysOnEnable) {
    Animation* animation = Make(true);
    ASSERT_NE(animation->GetState("Show"), nullptr);
    EXPECT_EQ(animation->GetClipCount(), 2);
    EXPECT_FALSE(animation->isPlaying());
    object->SetActive(true);
    EXPECT_TRUE(animation->IsPlaying("Show"));
    EXPECT_FALSE(animation->IsPlaying("Idle"));
}

TEST_F(AnimationTest, AClipThatPlaysOnceEndsAndRewindsALoopPlaysOn) {
    Animation* animation = Make(false);
    object->SetActive(true);
    animation->Play("Idle");
    player.StepFrames(25, kFrame);  // 2.5 s
    EXPECT_TRUE(animation->IsPlaying("Idle"));
    // A looping state's time runs on past the clip's length: 2.5 s on a 2 s clip, not wrapped to
    // 0.5.
    EXPECT_NEAR((*animation)["Idle"]->time(), 2.5f, 1e-4f);

    animation->Play();  // the default clip; the others stop and rewind
    EXPECT_FALSE(animation->IsPlaying("Idle"));
    EXPECT_EQ((*animation)["Idle"]->time(), 0.0f);
    // At double speed a 0.1 s frame advances 0.2 s, so four frames reach 0.8 of the one-second
    // clip and the fifth reaches its end, where it stops and rewinds to 0.
    animation->GetState("Show")->SetSpeed(2.0f);
    player.StepFrames(4, kFrame);
    EXPECT_NEAR(animation->GetState("Show")->normalizedTime(), 0.8f, 1e-4f);
    player.StepFrames(1, kFrame);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(animation->GetState("Show")->time(), 0.0f);
}

TEST_F(AnimationTest, PlayingAgainGoesOnAndStopRewinds) {
    Animation* animation = Make(false);
    object->SetActive(true);
    animation->Play("Show");
    player.StepFrames(3, kFrame);
    EXPECT_TRUE(animation->Play("Show"));  // already playing: it goes on
    // Three frames give 0.3 s; a restart by the second Play would have put it back to 0.
    EXPECT_NEAR(animation->GetState("Show")->time(), 0.3f, 1e-4f);
    animation->Stop("Show");
    EXPECT_FALSE(animation->IsPlaying("Show"));
    EXPECT_EQ(animation->GetState("Show")->time(), 0.0f);
}

TEST_F(AnimationTest, DeactivatingStopsSoActivatingStartsTheClipAfresh) {
    Animation* animation = Make(true);
    object->SetActive(true);
    // Runs the clip to 0.5 s, so the 0 read at the end shows a fresh start and not a resumed one.
    player.StepFrames(5, kFrame);
    object->SetActive(false);
    EXPECT_FALSE(animation->isPlaying());
    object->SetActive(true);
    EXPECT_TRUE(animation->IsPlaying("Show"));
    EXPECT_EQ(animation->GetState("Show")->time(), 0.0f);
}

TEST_F(AnimationTest, WhatCannotPlayIsRefused) {
    engine::ScopedLogCapture log;
    auto* animation = object->AddComponent<Animation>();
    EXPECT_FALSE(animation->Play());  // no default clip: nothing to say
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
    // An unknown name is refused with one logged error, while the call without a default clip
    // above logs none.
    EXPECT_FALSE(animation->Play("Missing"));
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(animation->GetState("Missing"), nullptr);
    // A null clip must leave no state behind, so the count stays 0.
    animation->AddClip(nullptr, "Nothing");
    EXPECT_EQ(animation->GetClipCount(), 0);
}

using AnimatorTest = stg_test::PlayerTest;

TEST_F(AnimatorTest, PlaybackCountsAtItsSpeedAndRestartsWhenEnabled) {
    SceneObject* object = SceneObject::Create("Character");
    auto* animator = object->AddComponent<engine::Animator>();
    animator->SetSpeed(2.0f);
    player.StepFrames(5, kFrame);
    // Five frames of 0.1 s at speed 2 make 1.0 s.
    EXPECT_NEAR(animator->playbackTime(), 1.0f, 1e-4f);
    animator->SetSpeed(0.0f);
    player.StepFrames(5, kFrame);
    EXPECT_NEAR(animator->playbackTime(), 1.0f, 1e-4f);
    // The speed is still 0 here, so the return to 0 comes from enabling again and not from
    // playback.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(animator->playbackTime(), 0.0f);
}

}  // namespace
