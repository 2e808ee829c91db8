/*
 * Drives an effect made of particle systems, an animator and legacy animations through its
 * timeline, and checks on which frame each thing happens. Make builds the effect from JSON, and
 * witnesses on two of its parts write lines such as "Body.stop@20" into a shared trace, where the
 * fade-out and finish listeners write too. Frame numbers count from the end of Make, and a frame
 * lasts a quarter second, so frame 20 is effect time 5 at speed 1. TakeTrace returns the lines and
 * empties the trace, so a test calls it before the step it wants to see alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/Animation.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/Trace.h"
#include "ui/effects/EffectControl.h"

namespace {

using engine::SceneObject;
using LumoFramework::EffectControl;
using stg_test::TakeTrace;
using stg_test::Trace;
using Lines = std::vector<std::string>;

// Frames of a quarter second: the thresholds fall exactly on frames.
constexpr double kFrame = 0.25;

// Tells when its object is restarted or stopped by the effect.
class Witness : public engine::Component {
public:
    void OnEnable() override { Note(".start"); }
    void OnDisable() override { Note(".stop"); }
    void Note(std::string_view what);
    // Points at the fixture's base rather than copying it, because Make sets base after the
    // witnesses are added. While it is null, nothing is noted.
    int* baseFrame = nullptr;
};

// Make must run before the other helpers, which rely on root, effect and base. It may be called
// again within a test once the earlier root has been destroyed.
class EffectControlTest : public stg_test::PlayerTest {
protected:
    engine::ScopedLogCapture log;
    SceneObject* root = nullptr;
    EffectControl* effect = nullptr;
    int base = 0;

    // The effect: a particle system (one more on an inactive child), an animator, a legacy
    // animation playing by itself and one played by the effect.
    void Make(std::string_view fields) {
        // The fields argument is a whole JSON object, braces included, and is pasted in as the
        // fields of the effect component. Whatever it leaves out keeps the component's defaults.
        const std::string text = std::string(R"({"objects": [
            {"name": "Effect", "components": [{"type": "LumoFramework.EffectControl", "fields": )") +
                                 std::string(fields) + R"(}]},
            {"name": "Sparks", "parent": 0, "components": [
              {"type": "engine.ParticleSystem", "fields": {"playOnAwake": false}}]},
            {"name": "Dormant", "parent": 0, "active": false, "components": [
              {"type": "engine.ParticleSystem", "fields": {"playOnAwake": false}}]},
            {"name": "Body", "parent": 0, "components": [{"type": "engine.Animator"}]},
            {"name": "Flash", "parent": 0, "components": [{"type": "engine.Animation"}]},
            {"name": "Glow", "parent": 0, "components": [
              {"type": "engine.Animation", "fields": {"m_Animation": {"m_Name": "Glow", "m_Length": 10,
                                                                      "m_WrapMode": 2},
                                                      "m_PlayAutomatically": false}}]}]})";
        auto asset =
            engine::TemplateAsset::FromJson(nlohmann::ordered_json::parse(text), "Effect", nullptr);
        // A failed ASSERT returns from Make alone, and the calling test goes on.
        ASSERT_NE(asset, nullptr);
        root = engine::Instantiate(*asset);
        ASSERT_NE(root, nullptr) << ::testing::PrintToString(log->Texts());
        effect = root->GetComponent<EffectControl>();
        // Body and Flash are the parts that the effect restarts by switching their objects off and
        // on, which a component on the same object can observe. Sparks and Glow are checked
        // through their own play state instead.
        for (const char* name : {"Body", "Flash"}) {
            Find(name)->AddComponent<Witness>()->baseFrame = &base;
        }
        // Base is set last and the trace emptied after it, so lines noted while building do not
        // reach the test and the first stepped frame is number 1.
        base = engine::Time::frameCount();
        TakeTrace();
    }

    SceneObject* Find(std::string_view name) const {
        engine::Transform* child = root->transform()->Find(name);
        return child != nullptr ? child->sceneObject() : nullptr;
    }
    engine::ParticleSystem* Sparks() const {
        return Find("Sparks")->GetComponent<engine::ParticleSystem>();
    }
    engine::Animation* Glow() const { return Find("Glow")->GetComponent<engine::Animation>(); }

    int Frame() const { return engine::Time::frameCount() - base; }
    void Note(std::string what) { Trace().push_back(what + "@" + std::to_string(Frame())); }
    // Listens for the next fade-out and finish.
    void Listen() {
        // The effect drops its listeners after raising them, so a test calls Listen again for each
        // further run it wants to follow.
        effect->FadeoutEvent().Add([this] { Note("fadeout"); });
        effect->FinishEvent().Add([this] { Note("finish"); });
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) player.StepFrames(1, kFrame);
    }
};

void Witness::Note(std::string_view what) {
    if (baseFrame == nullptr) return;
    Trace().push_back(sceneObject()->name() + std::string(what) + "@" +
                      std::to_string(engine::Time::frameCount() - *baseFrame));
}

TEST_F(EffectControlTest, TheTimelinePassesItsThresholdsOnEffectTime) {
    struct Case {
        const char* name;
        float speed;
        Lines trace;
    };
    // Duration counts from the start of the timer and includes the delay. At speed 1 the
    // thresholds 0.5, 5 and 5 + 1 = 6 seconds fall on frames 2, 20 and 24; at speed 2 a frame adds
    // 0.5 seconds, so they fall on 1, 10 and 12.
    const Case cases[] = {
        {"speed 1",
         1.0f,
         {"Body.stop@2", "Body.start@2", "Flash.stop@2", "Flash.start@2", "Body.stop@20",
          "Flash.stop@20", "fadeout@20", "finish@24"}},
        {"speed 2",
         2.0f,
         {"Body.stop@1", "Body.start@1", "Flash.stop@1", "Flash.start@1", "Body.stop@10",
          "Flash.stop@10", "fadeout@10", "finish@12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(R"({"delay": 0.5, "duration": 5, "fadeout": 1})");
        effect->SetPlaybackSpeed(c.speed);
        Listen();
        effect->Play();
        Frames(1);
        // After one frame the effect time is 0.25 at speed 1 and 0.5 at speed 2. Reaching the
        // delay exactly is enough to start.
        EXPECT_EQ(Sparks()->isPlaying(), c.speed > 1.0f);  // at speed 1 the delay is not over
        Frames(24);
        EXPECT_EQ(TakeTrace(), c.trace);
        EXPECT_TRUE(effect->IsStopped());
        // Every part plays at the effect's speed.
        EXPECT_EQ(Sparks()->main().simulationSpeed, c.speed);
        EXPECT_EQ(Find("Body")->GetComponent<engine::Animator>()->speed(), c.speed);
        EXPECT_EQ((*Glow())["Glow"]->speed(), c.speed);
        // Removes this case's effect before the next one is built. Make empties the trace, so
        // nothing noted here reaches the next case.
        engine::Object::DestroyImmediate(root);
    }
}

TEST_F(EffectControlTest, StoppingMidPlayFadesOutAtOnceAndFinishesOnTheTimeline) {
    Make(R"({"duration": 5, "fadeout": 1})");
    Listen();
    effect->Play();
    Frames(8);  // effect time 2
    EXPECT_TRUE(Sparks()->isPlaying());
    EXPECT_TRUE(Glow()->IsPlaying("Glow"));
    TakeTrace();
    effect->Stop();
    // No frame has been stepped since Stop was called, so the parts and the fade-out event are
    // handled inside the call itself.
    EXPECT_EQ(TakeTrace(), (Lines{"Body.stop@8", "Flash.stop@8", "fadeout@8"}));
    EXPECT_TRUE(Sparks()->isStopped());
    EXPECT_FALSE(Glow()->IsPlaying("Glow"));
    Frames(16);  // effect time 6, four seconds after the stop
    // The finish keeps its place at 5 + 1 = 6 seconds, frame 24, and is not counted from the stop.
    // Passing the duration at frame 20 raises no second fade-out.
    EXPECT_EQ(TakeTrace(), (Lines{"finish@24"}));
}

TEST_F(EffectControlTest, PlayingAgainAfterTheFinishWithoutResetRunsTheWholeTimelineAtOnce) {
    Make(R"({"delay": 0.5, "duration": 1, "fadeout": 1})");
    effect->Play();
    // The finish is due at 1 + 1 = 2 seconds, which is exactly frame 8.
    Frames(8);
    ASSERT_TRUE(effect->IsStopped());
    TakeTrace();

    Listen();
    effect->Play();
    Frames(1);  // the timer is past every threshold: start, stop and finish in one late frame
    // (Body and Flash were left inactive by the first stop, so a restart only activates them.)
    EXPECT_EQ(TakeTrace(), (Lines{"Body.start@9", "Flash.start@9", "Body.stop@9", "Flash.stop@9",
                                  "fadeout@9", "finish@9"}));

    effect->Reset();
    effect->Play();
    // Frame 10 brings the timer to 0.25, short of the 0.5 delay; frame 11 reaches it.
    Frames(1);
    EXPECT_TRUE(TakeTrace().empty());  // the delay counts again from 0
    Frames(1);
    EXPECT_EQ(TakeTrace(), (Lines{"Body.start@11", "Flash.start@11"}));
    EXPECT_FALSE(effect->IsStopped());
}

TEST_F(EffectControlTest, AStopOnALoopingEffectLongAfterItsEndFinishesAtTheNextLateFrame) {
    Make(R"({"looping": true, "duration": 1, "fadeout": 1})");
    effect->Play();
    // Five seconds, well past the 1 + 1 = 2 at which an effect that does not loop would have
    // finished. The timer runs on, so after Stop the finish is already due and comes one frame
    // later.
    Frames(20);
    EXPECT_FALSE(effect->IsStopped());  // a looping effect never stops by itself
    TakeTrace();
    Listen();
    effect->Stop();
    Frames(1);
    EXPECT_EQ(TakeTrace(), (Lines{"Body.stop@20", "Flash.stop@20", "fadeout@20", "finish@21"}));
}

TEST_F(EffectControlTest, PlayWhilePlayingFadesOutAndRestartsThePartsAtTheNextLateFrame) {
    Make(R"({"duration": 5})");
    effect->Play();
    Frames(2);
    int fadeouts = 0;
    effect->FadeoutEvent().Add([&fadeouts] { ++fadeouts; });
    TakeTrace();
    effect->Play();
    EXPECT_EQ(fadeouts, 1);
    EXPECT_EQ(effect->FadeoutEvent().Count(), 0u);  // dropped
    Frames(1);
    // The second Play switches the parts off at once, in frame 2, and the next frame switches them
    // on. The fade-out is missing here because its listener counts instead of writing to the
    // trace.
    EXPECT_EQ(TakeTrace(), (Lines{"Body.stop@2", "Flash.stop@2", "Body.start@3", "Flash.start@3"}));
    EXPECT_TRUE(Sparks()->isPlaying());
}

TEST_F(EffectControlTest, PauseAndResumeWorkOnlyInTheirStatesAndPausingHoldsTheTimer) {
    Make(R"({"duration": 1, "fadeout": 1})");
    effect->Resume();  // not paused: nothing
    effect->Pause();   // not playing: nothing
    EXPECT_FALSE(effect->IsPaused());
    effect->Play();
    effect->Pause();  // pending is not playing
    EXPECT_FALSE(effect->IsPaused());
    // This frame takes the effect from pending to playing and leaves the timer at 0.25, the value
    // that the pause below holds.
    Frames(1);

    effect->Pause();
    EXPECT_TRUE(effect->IsPaused());
    EXPECT_TRUE(Sparks()->isPaused());
    // Animators and legacy animations are paused by setting their speed to 0, so resuming has to
    // put the playback speed back.
    EXPECT_EQ(Find("Body")->GetComponent<engine::Animator>()->speed(), 0.0f);
    EXPECT_EQ((*Glow())["Glow"]->speed(), 0.0f);
    TakeTrace();
    Listen();
    Frames(20);
    EXPECT_TRUE(TakeTrace().empty());  // the timer stood still
    effect->Resume();
    EXPECT_TRUE(Sparks()->isPlaying());
    EXPECT_EQ((*Glow())["Glow"]->speed(), 1.0f);
    Frames(7);
    // The pause lasted through frame 21 with the timer at 0.25. Three more frames reach 1.0 at
    // frame 24, and seven reach 2.0 at frame 28.
    EXPECT_EQ(TakeTrace(), (Lines{"Body.stop@24", "Flash.stop@24", "fadeout@24", "finish@28"}));
}

TEST_F(EffectControlTest, StoppingAPendingEffectStopsPartsThatNeverStarted) {
    Make(R"({"delay": 3})");
    Sparks()->Play(false);  // started by someone else
    effect->Play();
    Frames(1);
    Listen();
    effect->Stop();
    EXPECT_TRUE(Sparks()->isStopped());
    // The trace has not been emptied since Make, so the lack of start lines shows that the effect
    // never started these parts. They were active from the moment they were built.
    EXPECT_EQ(TakeTrace(), (Lines{"Body.stop@1", "Flash.stop@1", "fadeout@1"}));
}

TEST_F(EffectControlTest, FinishListenersAreDroppedAfterTheFinishEvenThoseThatReaddThemselves) {
    Make(R"({"duration": 1, "fadeout": 0})");
    int calls = 0;
    // A std::function, because the lambda has to name itself in order to be added again.
    std::function<void()> again = [&] {
        ++calls;
        effect->FinishEvent().Append(again);
    };
    effect->FinishEvent().Append(again);
    effect->SetReleaseAfterFinish(true);
    effect->ForceCallFinishEvent();  // raised and kept; the re-added copy too
    // The copy added during the call is not raised by that same call. It waits beside the
    // original, which makes the 2 listeners counted next.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(effect->FinishEvent().Count(), 2u);
    EXPECT_TRUE(effect->IsStopped());  // the state is left alone

    effect->Play();
    Frames(4);
    // The 2 waiting listeners bring the count from 1 to 3. Both add themselves again while being
    // raised, yet the list ends up empty, so it is cleared after the raise.
    EXPECT_EQ(calls, 3);  // the regular finish raises them once more
    EXPECT_EQ(effect->FinishEvent().Count(), 0u);
    EXPECT_FALSE(effect->ReleaseAfterFinish());  // cleared by a finish that had listeners

    effect->SetReleaseAfterFinish(true);
    // Without the reset the timer would still be past the end, and the finish would come on the
    // first frame instead of the fourth.
    effect->Reset();
    effect->Play();
    Frames(4);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(effect->ReleaseAfterFinish());  // no listener: the flag stays

    effect->FinishEvent().Add([] {});
    effect->ClearFinishEvent();
    EXPECT_EQ(effect->FinishEvent().Count(), 0u);
    // The flag was still set from the run above, so it is ClearFinishEvent that lowers it, along
    // with dropping the listener.
    EXPECT_FALSE(effect->ReleaseAfterFinish());
}

TEST_F(EffectControlTest, ThePartsAreGatheredOnceInactiveOnesIncluded) {
    Make(R"({})");
    // Two particle systems are Sparks and the inactive Dormant; the two animations further down
    // are Flash and Glow. The gathering has happened by these calls at the latest, before Late
    // exists.
    EXPECT_EQ(effect->ParticleSystems().size(), 2u);
    EXPECT_EQ(effect->Animators().size(), 1u);
    EXPECT_EQ(effect->Animations().size(), 2u);
    SceneObject* late = SceneObject::Create("Late", root->transform());
    // Kept inactive until playOnAwake is off, so that the system cannot start by itself and be
    // mistaken for one that the effect drives.
    late->SetActive(false);
    auto* lateSystem = late->AddComponent<engine::ParticleSystem>();
    lateSystem->main().playOnAwake = false;
    late->SetActive(true);
    effect->Play();
    Frames(1);
    EXPECT_TRUE(Find("Dormant")->GetComponent<engine::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(lateSystem->isStopped());  // added after the gathering: not driven
    // These are the defaults, since Make was given no fields. Other tests lean on them when they
    // leave a field out.
    EXPECT_EQ(effect->Duration(), 5.0f);
    EXPECT_EQ(effect->Fadeout(), 1.0f);
    EXPECT_FALSE(effect->IsLooping());
}

}  // namespace
