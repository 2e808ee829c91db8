/*
 * Checks easing curves, then tweens and sequences driven frame by frame through the fixture's
 * player. A typical test creates a scene object, starts a tween on it, advances time in 0.05 s
 * frames and compares the value with one worked out by hand from start, end and ease. Nothing
 * moves until the player steps, so a test can still configure a tween, build a sequence or change
 * a start value after creating it. The later tests cover the ways a tween ends: completion, a
 * kill, a destroyed target, and callbacks that kill or throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Ease;
using engine::Time;
using engine::Transform;
using engine::Tween;

// ---- Eases --------------------------------------------------------------------------------------

TEST(Ease, EveryEaseRunsFromZeroToOne) {
    // Walks the enum by number, so it covers the values from Linear to InOutBounce; an ease
    // declared after InOutBounce needs a new upper bound here.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_NEAR(engine::ApplyEase(ease, 0.0), 0.0, 1e-9) << "ease " << e;
        EXPECT_NEAR(engine::ApplyEase(ease, 1.0), 1.0, 1e-9) << "ease " << e;
        EXPECT_NEAR(engine::ApplyEase(ease, -0.5), 0.0, 1e-9) << "ease " << e << " clamps";
        EXPECT_NEAR(engine::ApplyEase(ease, 1.5), 1.0, 1e-9) << "ease " << e << " clamps";
    }
}

TEST(Ease, KnownValuesOfTheFamily) {
    struct Case {
        Ease ease;
        double t;
        double value;
    };
    // Expected values come from the curve formulas. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and
    // InOutQuint at 0.25 is 16 * 0.25^5 = 0.015625. At 0.5 an In ease and its Out partner add up
    // to 1, as with InBounce 0.234375 and OutBounce 0.765625.
    const Case cases[] = {
        {Ease::Linear, 0.3, 0.3},
        {Ease::InQuad, 0.5, 0.25},
        {Ease::OutQuad, 0.5, 0.75},
        {Ease::InOutQuad, 0.25, 0.125},
        {Ease::InOutQuad, 0.75, 0.875},
        {Ease::InCubic, 0.5, 0.125},
        {Ease::OutCubic, 0.5, 0.875},
        {Ease::InOutCubic, 0.25, 0.0625},
        {Ease::InQuart, 0.5, 0.0625},
        {Ease::OutQuart, 0.5, 0.9375},
        {Ease::InQuint, 0.5, 0.03125},
        {Ease::OutQuint, 0.5, 0.96875},
        {Ease::InOutQuint, 0.25, 0.015625},
        {Ease::InSine, 0.5, 1.0 - std::sqrt(0.5)},
        {Ease::OutSine, 0.5, std::sqrt(0.5)},
        {Ease::InOutSine, 0.5, 0.5},
        {Ease::InExpo, 0.5, 0.03125},
        {Ease::OutExpo, 0.5, 0.96875},
        {Ease::InOutExpo, 0.25, 0.015625},
        {Ease::InCirc, 0.5, 1.0 - std::sqrt(0.75)},
        {Ease::OutCirc, 0.5, std::sqrt(0.75)},
        {Ease::InBack, 0.5, -0.0876975},  // dips below the start
        {Ease::OutBack, 0.5, 1.0876975},  // overshoots the end
        {Ease::InOutBack, 0.5, 0.5},
        {Ease::OutElastic, 0.5, 1.015625},  // 2^-5 * sin(5*pi/6) + 1
        {Ease::InElastic, 0.5, -0.015625},
        {Ease::InOutElastic, 0.5, 0.5},
        {Ease::OutBounce, 0.5, 0.765625},
        {Ease::InBounce, 0.5, 0.234375},
        {Ease::InOutBounce, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(engine::ApplyEase(c.ease, c.t), c.value, 1e-6)
            << "ease " << static_cast<int>(c.ease) << " at " << c.t;
    }
}

// ---- Fixture ------------------------------------------------------------------------------------

class TweenTest : public stg_test::PlayerTest {
protected:
    // Each call creates another object, so a loop over cases starts each one from an untouched
    // scale of 1, even under the same name.
    Transform* NewTransform(const char* name = "Panel") {
        return engine::SceneObject::Create(name)->transform();
    }
    // Seconds of scaled time since `start` (a Time::timeAsDouble value).
    static double Since(double start) { return Time::timeAsDouble() - start; }
};

// ---- Scale tweens -------------------------------------------------------------------------------

TEST_F(TweenTest, AScaleTweenFollowsItsEaseAndEndsExactlyOnItsValue) {
    struct Case {
        const char* what;
        Ease ease;
        float halfway;  // the scale after half the duration, from 1 to 3
    };
    // Halfway is 1 + 2 * ease(0.5): out quad gives 1 + 2 * 0.75 = 2.5 and in cubic 1 + 2 * 0.125 =
    // 1.25. Out back gives about 3.175, past the target of 3.
    const Case cases[] = {
        {"linear", Ease::Linear, 2.0f},
        {"out quad", Ease::OutQuad, 2.5f},
        {"in cubic", Ease::InCubic, 1.25f},
        {"out back overshoots", Ease::OutBack, 1.0f + 2.0f * 1.0876975f},
    };
    for (const Case& c : cases) {
        Transform* panel = NewTransform();
        Tween tween = engine::ScaleTo(panel, 3.0f, 1.0).SetEase(c.ease);
        EXPECT_EQ(panel->localScale().x, 1.0f) << c.what;  // nothing before the next frame
        player.AdvanceSeconds(0.5, 0.05);
        EXPECT_NEAR(panel->localScale().x, c.halfway, 1e-4) << c.what;
        EXPECT_NEAR(panel->localScale().z, c.halfway, 1e-4) << c.what;
        player.AdvanceSeconds(0.5, 0.05);
        // Compared exactly, unlike the halfway values: the last frame has to leave the end value
        // itself, not an interpolation that comes close to it.
        EXPECT_EQ(panel->localScale(), engine::Vector3(3.0f, 3.0f, 3.0f)) << c.what;
        EXPECT_TRUE(tween.IsComplete()) << c.what;
    }
}

TEST_F(TweenTest, MoveTweensChangeTheWorldOrTheLocalPositionUnderAParent) {
    // A parent moved and scaled, so that world and local positions differ.
    Transform* parent = NewTransform("Parent");
    // With this parent, world = 100 + 2 * local on x and 2 * local on y. The world target (110,
    // 20) is therefore local (5, 10), and the local target (10, 20) is world (120, 40).
    parent->SetPosition({100.0f, 0.0f, 0.0f});
    parent->SetLocalScale({2.0f, 2.0f, 2.0f});
    Transform* world = engine::SceneObject::Create("World", parent)->transform();
    Transform* local = engine::SceneObject::Create("Local", parent)->transform();
    engine::MoveTo(world, {110.0f, 20.0f, 0.0f}, 1.0).SetEase(Ease::OutQuad);
    engine::LocalMoveTo(local, {10.0f, 20.0f, 0.0f}, 1.0);

    player.AdvanceSeconds(0.5, 0.05);
    // Out quad has covered 0.75 of the way at half time, so x is 107.5; the local move sets no
    // ease and is expected at the plain half, 10 of 20.
    EXPECT_NEAR(world->position().x, 100.0f + 10.0f * 0.75f, 1e-3);
    EXPECT_NEAR(local->localPosition().y, 10.0f, 1e-3);
    player.AdvanceSeconds(0.5, 0.05);
    EXPECT_EQ(world->position(), engine::Vector3(110.0f, 20.0f, 0.0f));
    EXPECT_EQ(world->localPosition(), engine::Vector3(5.0f, 10.0f, 0.0f));
    EXPECT_EQ(local->localPosition(), engine::Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(local->position(), engine::Vector3(120.0f, 40.0f, 0.0f));
}

TEST_F(TweenTest, AValueTweenReadsItsStartWhenItFirstPlaysAndStopsWithItsTarget) {
    engine::ScopedLogCapture log;
    engine::SceneObject* owner = engine::SceneObject::Create("Owner");
    float value = 1.0f;
    // The getter and setter hold a reference to the local value, which must outlive the tween's
    // updates.
    Tween tween = engine::To(
        owner, [&value] { return value; }, [&value](float v) { value = v; }, 0.0f, 1.0);
    value = 0.5f;  // changed before the first frame: the tween starts from here
    player.AdvanceSeconds(0.5, 0.05);
    // Half of the way from 0.5 to 0 is 0.25; a start read at creation, when the value was 1, would
    // give 0.5.
    EXPECT_NEAR(value, 0.25f, 1e-4);
    EXPECT_EQ(engine::KillTweens(owner), 1);
    EXPECT_NEAR(value, 0.25f, 1e-4);  // killed where it stood

    // Starts from 0.25 towards 1, so after 0.2 s the value is about 0.25 + 0.75 * 0.2 = 0.4, still
    // below the 0.5 checked later.
    Tween again = engine::To(
        owner, [&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 1.0);
    player.AdvanceSeconds(0.2, 0.05);
    engine::Object::Destroy(owner);
    // Long enough for the tween to have reached 1 if it had outlived its owner.
    player.AdvanceSeconds(1.0, 0.05);
    EXPECT_LT(value, 0.5f);  // nothing written once the target was gone
    EXPECT_FALSE(again.IsActive());

    // Refusals: logged, and nothing plays.
    EXPECT_FALSE(engine::To(
                     nullptr, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0)
                     .valid());
    EXPECT_FALSE(engine::To(
                     NewTransform(), std::function<float()>(), [](float) {}, 1.0f, 1.0)
                     .valid());
    // One error for the null target and one for the empty getter.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 2u);
}

TEST_F(TweenTest, ScaledTimeDrivesTweensUnlessTheyIgnoreTheTimeScale) {
    Transform* scaled = NewTransform("Scaled");
    Transform* unscaled = NewTransform("Unscaled");
    engine::ScaleTo(scaled, 2.0f, 1.0);
    engine::ScaleTo(unscaled, 2.0f, 1.0).SetIgnoreTimeScale();
    // Set before any frame runs, so the scaled tween gets no time at all in the first half second
    // while the other one reaches 1.5.
    Time::SetTimeScale(0.0f);
    player.AdvanceSeconds(0.5, 0.05);
    EXPECT_EQ(scaled->localScale().x, 1.0f);
    EXPECT_NEAR(unscaled->localScale().x, 1.5f, 1e-4);
    Time::SetTimeScale(2.0f);
    // At time scale 2 these 0.25 s count as 0.5 s for the scaled tween, giving 1.5. The unscaled
    // one is at 0.5 + 0.25 = 0.75 s, giving 1.75.
    player.AdvanceSeconds(0.25, 0.05);
    EXPECT_NEAR(scaled->localScale().x, 1.5f, 1e-4);
    EXPECT_NEAR(unscaled->localScale().x, 1.75f, 1e-4);
}

TEST_F(TweenTest, LoopsRestartFromTheStartValue) {
    Transform* panel = NewTransform();
    int completions = 0;
    // The loop count is the total number of cycles, so this tween lasts 2 s, and OnComplete runs
    // once at the very end, not after each cycle.
    Tween tween = engine::ScaleTo(panel, 2.0f, 1.0).SetLoops(2).OnComplete([&] { ++completions; });
    player.AdvanceSeconds(1.5, 0.05);
    EXPECT_NEAR(panel->localScale().x, 1.5f, 1e-4);  // second cycle, halfway again
    EXPECT_TRUE(tween.IsActive());
    // Brings the total to 2.1 s, a little past the end, so rounding in the summed frame times
    // cannot leave the tween one frame short.
    player.AdvanceSeconds(0.6, 0.05);
    EXPECT_EQ(panel->localScale().x, 2.0f);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(completions, 1);
}

// ---- Sequences ----------------------------------------------------------------------------------

TEST_F(TweenTest, ALoopingSequenceOfIntervalsRunsItsCallbacksAtTheRightTimes) {
    // A status line: "t", "t.", "t..", "t..." 0.25 s apart, then a 0.5 s pause; for ever.
    const double start = Time::timeAsDouble();
    std::vector<std::string> texts;
    std::vector<double> times;
    auto show = [&](std::string text) {
        // The returned callback outlives this call, so it copies the text; the two vectors and the
        // start time are locals of the test and can be held by reference.
        return [&, text] {
            texts.push_back(text);
            times.push_back(Since(start));
        };
    };
    engine::Sequence line = engine::NewSequence();
    line.AppendCallback(show("t"))
        .AppendInterval(0.25)
        .AppendCallback(show("t."))
        .AppendInterval(0.25)
        .AppendCallback(show("t.."))
        .AppendInterval(0.25)
        .AppendCallback(show("t..."))
        .AppendInterval(0.5);
    line.SetLoops(-1);
    // Duration is that of one cycle, 3 * 0.25 + 0.5, even though the sequence loops for ever.
    EXPECT_DOUBLE_EQ(line.Duration(), 1.25);

    // Two full cycles take 2.5 s and give 8 callbacks; the remaining 0.5 s adds those at 2.5, 2.75
    // and 3.0, so 11 in all.
    player.AdvanceSeconds(3.0, 0.05);

    const std::vector<std::string> expectedTexts = {"t",   "t.",   "t..", "t...", "t",  "t.",
                                                    "t..", "t...", "t",   "t.",   "t.."};
    // The first callback runs in the first frame; the others on the frame that reaches them.
    const std::vector<double> expectedTimes = {0.05, 0.25, 0.5, 0.75, 1.25, 1.5,
                                               1.75, 2.0,  2.5, 2.75, 3.0};
    EXPECT_EQ(texts, expectedTexts);
    // Must stop the test on a mismatch, because the loop below indexes expectedTimes by the size
    // of times.
    ASSERT_EQ(times.size(), expectedTimes.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(times[i], expectedTimes[i], 1e-6) << "callback " << i;
    }
    EXPECT_TRUE(line.IsActive());
}

TEST_F(TweenTest, ASequencePlaysItsTweensInTurnAndRewindsThemEachCycle) {
    Transform* panel = NewTransform();
    int grownAt = 0;
    engine::Sequence pulse = engine::NewSequence();
    pulse
        .Append(engine::ScaleTo(panel, 2.0f, 0.5).OnComplete([&] { grownAt = Time::frameCount(); }))
        .AppendInterval(0.5)
        .Append(engine::ScaleTo(panel, 0.5f, 1.0));
    pulse.SetLoops(2);
    // 0.5 s of growing, a 0.5 s pause and 1 s of shrinking.
    EXPECT_DOUBLE_EQ(pulse.Duration(), 2.0);

    player.AdvanceSeconds(0.25, 0.05);
    EXPECT_NEAR(panel->localScale().x, 1.5f, 1e-4);
    player.AdvanceSeconds(0.5, 0.05);  // 0.75 s: in the pause
    EXPECT_EQ(panel->localScale().x, 2.0f);
    // Zero means the callback has not run; a tween inside a sequence still calls its own
    // OnComplete.
    EXPECT_NE(grownAt, 0);
    player.AdvanceSeconds(0.75, 0.05);  // 1.5 s: halfway down from 2 to 0.5
    // The second tween starts from the 2 that the first one left, not from the scale at creation:
    // 2 - 1.5 * 0.5 = 1.25.
    EXPECT_NEAR(panel->localScale().x, 1.25f, 1e-4);
    player.AdvanceSeconds(0.75, 0.05);  // 2.25 s: second cycle, from the start again
    // The new cycle is 0.25 s old and grows from 1 again. Without the rewind it would grow from
    // the 0.5 that ended the first cycle and stand at 1.25.
    EXPECT_NEAR(panel->localScale().x, 1.5f, 1e-4);
    player.AdvanceSeconds(2.0, 0.05);
    EXPECT_EQ(panel->localScale().x, 0.5f);
    EXPECT_TRUE(pulse.IsComplete());
}

TEST_F(TweenTest, ASequenceIsBuiltOnlyBeforeItPlaysAndTakesOnlyNewTweens) {
    engine::ScopedLogCapture log;
    Transform* panel = NewTransform();
    // Lasts 5 s so that it is still running, not finished, when it is offered to the sequence.
    Tween playing = engine::ScaleTo(panel, 2.0f, 5.0);
    player.StepFrames(1);
    engine::Sequence sequence = engine::NewSequence();
    sequence.Append(playing);
    EXPECT_TRUE(log->Contains("Sequence::Append: the tween has played already"));
    Tween endless = engine::ScaleTo(panel, 2.0f, 1.0).SetLoops(-1);
    sequence.Append(endless);
    EXPECT_TRUE(log->Contains("an endless tween would never let the sequence go on"));
    sequence.Append(sequence);
    EXPECT_TRUE(log->Contains("a sequence cannot hold itself"));
    // All three refused appends left the sequence empty, so none of them added time.
    EXPECT_EQ(sequence.Duration(), 0.0);

    Tween inside = engine::ScaleTo(panel, 3.0f, 1.0);
    sequence.Append(inside);
    // A tween taken into a sequence can no longer be killed by itself. The call is logged, and the
    // sequence keeps the tween's 1 s, as the last check shows.
    inside.Kill();
    EXPECT_TRUE(log->Contains("Tween::Kill: the tween belongs to a sequence"));
    // One frame starts the sequence and so closes it to further building.
    player.StepFrames(1);
    sequence.AppendInterval(1.0);
    EXPECT_TRUE(
        log->Contains("Sequence::AppendInterval: a sequence is built before it first plays"));
    // Still the 1 s of the inner tween; the refused interval would have made it 2.
    EXPECT_DOUBLE_EQ(sequence.Duration(), 1.0);
}

// ---- Ending -------------------------------------------------------------------------------------

TEST_F(TweenTest, KillStopsWhereItStandsOrPlaysToTheEnd) {
    struct Case {
        const char* what;
        bool complete;
        float scale;      // after the kill
        int completions;  // OnComplete calls
        bool completed;   // what WaitForCompletion yields
    };
    // A negative scale stands for "wherever the tween stood", which is known only once the case
    // has run up to its kill.
    const Case cases[] = {
        {"without completing", false, -1.0f, 0, false},
        {"completing", true, 3.0f, 1, true},
    };
    for (const Case& c : cases) {
        Transform* panel = NewTransform();
        int completions = 0;
        Tween tween = engine::ScaleTo(panel, 3.0f, 1.0).OnComplete([&] { ++completions; });
        // Taken before the kill, so the task is already waiting when the tween ends. A plain kill
        // must finish it with false rather than leave it pending.
        engine::Task<bool> done = tween.WaitForCompletion();
        player.AdvanceSeconds(0.4, 0.05);
        const engine::Vector3 before = panel->localScale();
        tween.Kill(c.complete);
        const engine::Vector3 expected =
            c.scale < 0 ? before : engine::Vector3(c.scale, c.scale, c.scale);
        EXPECT_EQ(panel->localScale(), expected) << c.what;
        // The tween had 0.6 s left, so one more second would show any movement or late completion.
        player.AdvanceSeconds(1.0, 0.05);
        EXPECT_EQ(panel->localScale(), expected) << c.what << ": nothing moves after the kill";
        EXPECT_FALSE(tween.IsActive()) << c.what;
        EXPECT_EQ(completions, c.completions) << c.what;
        // Result is read only once the task is known to have finished.
        ASSERT_TRUE(done.IsCompleted()) << c.what;
        EXPECT_EQ(done.Result(), c.completed) << c.what;
    }
}

TEST_F(TweenTest, KillingAnEndlessSequenceWithCompletionEndsItsCurrentCycle) {
    std::vector<int> calls;
    engine::Sequence sequence = engine::NewSequence();
    // The second callback sits at the end of the 1 s cycle, so at 0.5 s only the first has run.
    sequence.AppendCallback([&] { calls.push_back(1); }).AppendInterval(1.0).AppendCallback([&] {
        calls.push_back(2);
    });
    sequence.SetLoops(-1);
    player.AdvanceSeconds(0.5, 0.05);
    EXPECT_EQ(calls, std::vector<int>{1});
    sequence.Kill(true);
    // Completing runs what is left of the current cycle during the Kill call, with no frame
    // stepped, and starts no further cycle although the loops are endless.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(sequence.IsComplete());
}

TEST_F(TweenTest, KillTweensFindsTweensByTarget) {
    Transform* a = NewTransform("A");
    Transform* b = NewTransform("B");
    engine::SceneObject* holder = engine::SceneObject::Create("Holder");
    engine::ScaleTo(a, 2.0f, 1.0);
    engine::ScaleTo(a, 4.0f, 1.0);
    Tween other = engine::ScaleTo(b, 2.0f, 1.0);
    engine::Sequence owned = engine::NewSequence();
    // Only an interval is inside, so the explicit target is what lets KillTweens find this
    // sequence.
    owned.AppendInterval(1.0).SetTarget(holder);
    player.AdvanceSeconds(0.5, 0.05);

    // Both tweens on the same transform are active together, and the count covers both.
    EXPECT_EQ(engine::KillTweens(a, true), 2);
    EXPECT_EQ(a->localScale().x, 4.0f);  // both completed, the later one last
    EXPECT_EQ(engine::KillTweens(holder), 1);
    EXPECT_FALSE(owned.IsActive());
    // Tweens that have ended are no longer counted, so a repeated kill finds nothing.
    EXPECT_EQ(engine::KillTweens(a), 0);
    EXPECT_TRUE(other.IsActive());
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsItself) {
    engine::ScopedLogCapture log;
    Transform* panel = NewTransform();
    Tween tween = engine::ScaleTo(panel, 2.0f, 1.0);
    engine::Task<bool> done = tween.WaitForCompletion();
    Transform* other = NewTransform("Other");
    engine::Sequence sequence = engine::NewSequence();
    // The target dies at 0.2 s, during the interval, so the tween inside the sequence loses it
    // before its own turn comes.
    sequence.AppendInterval(0.5).Append(engine::ScaleTo(other, 2.0f, 1.0));
    player.AdvanceSeconds(0.2, 0.05);

    // The tweens target the transforms; destroying the scene objects takes those away with them.
    engine::Object::Destroy(panel->sceneObject());
    engine::Object::Destroy(other->sceneObject());
    player.AdvanceSeconds(1.0, 0.05);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(tween.IsComplete());
    ASSERT_TRUE(done.IsCompleted());
    EXPECT_FALSE(done.Result());
    EXPECT_FALSE(sequence.IsActive());
    // Losing a target is an ordinary way to end: the waiting task gets false and no error is
    // logged.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

// Returns 1 if the tween completed and 0 if it was stopped. The frame number is written after the
// wait, so the pointer must stay valid until the task resumes.
engine::Task<int> GrowThenCount(Transform* panel, int* frameAfter) {
    Tween grow = engine::ScaleTo(panel, 2.0f, 0.5);
    const bool completed = co_await grow.WaitForCompletion();
    *frameAfter = Time::frameCount();
    co_return completed ? 1 : 0;
}

TEST_F(TweenTest, AnAwaitedTweenResumesItsTaskInTheFrameItCompletes) {
    Transform* panel = NewTransform();
    int resumedIn = 0;
    engine::Task<int> task = GrowThenCount(panel, &resumedIn);
    int completedIn = 0;
    // Steps single frames to catch the one in which the scale reaches 2, about ten for 0.5 s. The
    // frame limit turns a tween that never arrives into a failed check instead of an endless loop.
    while (panel->localScale().x < 2.0f && Time::frameCount() < 100) {
        player.StepFrames(1, 0.05);
        completedIn = Time::frameCount();
    }
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 1);
    // Equal numbers mean the task resumed within the completing frame, not one frame later.
    EXPECT_EQ(resumedIn, completedIn);
}

TEST_F(TweenTest, ACallbackThatKillsItsSequenceStopsTheRest) {
    std::vector<int> calls;
    engine::Sequence sequence = engine::NewSequence();
    // Points at the local handle, which outlives the frames stepped below.
    engine::Sequence* self = &sequence;
    sequence.AppendCallback([&] { calls.push_back(1); })
        .AppendCallback([&, self] {
            calls.push_back(2);
            self->Kill();
        })
        .AppendCallback([&] { calls.push_back(3); });
    // Without intervals, all three callbacks are due at once. The extra frames give the third a
    // chance to run if the kill did not stop it.
    player.StepFrames(3);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_FALSE(sequence.IsComplete());
}

TEST_F(TweenTest, ACallbackThatThrowsIsLoggedAndTheTweensGoOn) {
    engine::ScopedLogCapture log;
    Transform* panel = NewTransform();
    std::vector<int> calls;
    engine::Sequence sequence = engine::NewSequence();
    // Throws at the very start, so the interval and the second callback show that the sequence
    // carries on afterwards.
    sequence.AppendCallback([] { throw std::runtime_error("text missing"); })
        .AppendInterval(0.1)
        .AppendCallback([&] { calls.push_back(2); });
    Tween later = engine::ScaleTo(panel, 2.0f, 0.2);  // updated after the sequence, same frame
    // Outlasts both the 0.1 s sequence and the 0.2 s tween, so both must have finished despite the
    // exception.
    player.AdvanceSeconds(0.5, 0.05);
    EXPECT_TRUE(log->Contains("Tween callback failed: text missing"));
    EXPECT_EQ(calls, std::vector<int>{2});
    EXPECT_TRUE(sequence.IsComplete());
    EXPECT_EQ(panel->localScale().x, 2.0f);
}

}  // namespace
