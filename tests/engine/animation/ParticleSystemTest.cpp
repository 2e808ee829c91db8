/*
 * Drives particle systems on a parent and a child object through playing, pausing, stopping and
 * re-enabling, and checks their state after a counted number of 0.1 s frames. The fixture leaves
 * both systems stopped and not looping, with 1 s of emission and 0.5 s of particle life, so a test
 * can work out when the last particle is gone.
 */
#include <gtest/gtest.h>

#include "engine/animation/ParticleSystem.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::ParticleSystem;
using engine::ParticleSystemStopBehavior;
using engine::SceneObject;

constexpr double kFrame = 0.1;

class ParticleSystemTest : public stg_test::PlayerTest {
protected:
    // These initialise in the order of declaration: the child needs root's transform, and
    // AddSystem needs both objects.
    SceneObject* root = SceneObject::Create("Effect");
    SceneObject* child = SceneObject::Create("Sparks", root->transform());
    ParticleSystem* system = AddSystem(root);
    ParticleSystem* childSystem = AddSystem(child);

    static ParticleSystem* AddSystem(SceneObject* object) {
        // The object stays inactive while the settings go in, so that activating it afterwards
        // finds playOnAwake already off.
        object->SetActive(false);
        auto* added = object->AddComponent<ParticleSystem>();
        added->main().playOnAwake = false;
        added->main().loop = false;
        added->main().duration = 1.0f;
        added->main().startLifetime = 0.5f;
        object->SetActive(true);
        return added;
    }
};

TEST_F(ParticleSystemTest, ASystemThatDoesNotLoopEndsOnceItsLastParticlesHaveLived) {
    EXPECT_TRUE(system->isStopped());
    system->Play(false);
    EXPECT_TRUE(childSystem->isStopped());  // itself only
    system->main().simulationSpeed = 2.0f;
    player.StepFrames(5, kFrame);  // 1 s of simulation: emitting has ended
    EXPECT_TRUE(system->isPlaying());
    EXPECT_FALSE(system->isEmitting());
    // Emission takes 1 s and its last particles 0.5 s more, 1.5 s in all; three frames at speed 2
    // bring the simulation to 1.6 s.
    player.StepFrames(3, kFrame);
    EXPECT_TRUE(system->isStopped());
    EXPECT_FALSE(system->IsAlive());
}

TEST_F(ParticleSystemTest, PauseHoldsTimeAndPlayResumes) {
    system->Play();
    EXPECT_TRUE(childSystem->isPlaying());  // with its children by default
    player.StepFrames(3, kFrame);
    system->Pause(false);
    player.StepFrames(3, kFrame);
    EXPECT_TRUE(system->isPaused());
    // The three paused frames add nothing to the 0.3 s already played, so the one resumed frame
    // ends at 0.4 s.
    EXPECT_NEAR(system->time(), 0.3f, 1e-4f);
    system->Play(false);
    player.StepFrames(1, kFrame);
    EXPECT_NEAR(system->time(), 0.4f, 1e-4f);
}

TEST_F(ParticleSystemTest, StoppingLetsParticlesLiveOnUnlessCleared) {
    struct Case {
        const char* name;
        ParticleSystemStopBehavior behavior;
        bool aliveAtOnce;
        bool aliveAfterLifetime;
    };
    const Case cases[] = {
        {"StopEmitting", ParticleSystemStopBehavior::StopEmitting, true, false},
        {"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system->Play(false);
        player.StepFrames(2, kFrame);
        system->Stop(false, c.behavior);
        EXPECT_TRUE(system->isStopped());
        EXPECT_EQ(system->time(), 0.0f);
        EXPECT_EQ(system->IsAlive(), c.aliveAtOnce);
        // Six frames, 0.6 s, outlast the 0.5 s lifetime, so the next case starts without particles
        // from this one.
        player.StepFrames(6, kFrame);
        EXPECT_EQ(system->IsAlive(), c.aliveAfterLifetime);
    }
}

TEST_F(ParticleSystemTest, EnablingPlaysOnAwakeAndDisablingClears) {
    system->main().playOnAwake = true;
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_TRUE(system->isPlaying());
    EXPECT_TRUE(childSystem->isStopped());  // its own setting is off
    root->SetActive(false);
    EXPECT_TRUE(system->isStopped());
    EXPECT_FALSE(system->IsAlive());
}

}  // namespace
