/*
 * Checks the scheduler pass by pass: tests queue tasks that write their names into a shared trace
 * or note the pass they ran in, step the player by frames of 0.25 seconds, and compare the record
 * with the expected one. One fixture leaves the scheduler's component unmade, for tests about its
 * creation and absence; the derived one makes it first, because creation discards work that is
 * already queued. The singleton registry has to be open before the component can be made. Tables
 * whose cases step frames restart the scheduler between cases, so that loops and unfinished delays
 * don't reach the next case.
 */
#include "foundation/SchedulerMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/async/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using namespace LumoFramework;
using engine::LogLevel;
using engine::Time;

using foundationtest::Trace;

constexpr double kFrame = 0.25;  // exact in binary, so that due times compare exactly

// Makes a task that appends its name to the trace. The name is copied into the closure, because
// the task runs in a later pass, when the argument is long gone.
SchedulerAction Record(std::string name) {
    return [name] { Trace().push_back(name); };
}

// A player whose singleton registry is open; the scheduler's component is made by each test.
class SchedulerLife : public foundationtest::PlayerTest {
protected:
    void SetUp() override {
        // Trace() hands out one shared list, so entries left by an earlier test are dropped first.
        Trace().clear();
        SingletonMgr::Initialize();
    }

    // Steps whole frames of 0.25 seconds, so Pass(4) moves unscaled time on by one second.
    void Pass(int passes = 1) { player.StepFrames(passes, kFrame); }

    // Disposes the scheduler and makes a new one once the old one's object has gone.
    void Restart() {
        // Disposal alone isn't enough: the old component stays the instance until its object is
        // destroyed, which needs a frame. Without the pass in between, Inst would hand back the
        // disposed one.
        SchedulerMgr::DisposeInst();
        Pass();
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(SchedulerMgr::Inst(), nullptr);
    }
};

class Scheduler : public SchedulerLife {
protected:
    void SetUp() override {
        SchedulerLife::SetUp();
        ASSERT_NE(SchedulerMgr::Inst(), nullptr);
    }
};

TEST_F(Scheduler, DueWorkRunsPostedNextPassRealDelaysScaledDelaysThenLoops) {
    // Queued mixed up, so that the order comes from the pass and not from the queuing.
    SchedulerMgr::Loop(Record("loop 1"), static_cast<float>(kFrame));
    SchedulerMgr::DelayWithScale(Record("scaled 1"), 0.f);
    SchedulerMgr::Delay(Record("real 1"), 0.f);
    SchedulerMgr::Delay(Record("next 1"));
    SchedulerMgr::PostTask(Record("posted 1"));
    SchedulerMgr::Loop(Record("loop 2"), static_cast<float>(kFrame));
    // The frame brings 0.25 scaled seconds, which is more than 0.1, so this is due in the first
    // pass, just like the scaled delay of 0.
    SchedulerMgr::DelayWithScale(Record("scaled 2"), 0.1f);
    // Due at exactly the time of the first pass, as a real delay of 0.25 meets a frame of 0.25.
    SchedulerMgr::Delay(Record("real 2"), static_cast<float>(kFrame));
    SchedulerMgr::Delay(Record("next 2"));
    SchedulerMgr::PostTask(Record("posted 2"));
    SchedulerMgr::AddFrameListener(Record("listener"));

    Pass();

    // The listener runs first although it was added last. Posted, next-pass and loop tasks keep
    // their queuing order. In both delay groups the second one queued, which also has the longer
    // delay, runs before the first.
    const std::vector<std::string> expected = {
        "listener", "posted 1", "posted 2", "next 1", "next 2", "real 2",
        "real 1",   "scaled 2", "scaled 1", "loop 1", "loop 2",
    };
    EXPECT_EQ(Trace(), expected);
}

TEST_F(Scheduler, EachQueueRunsInThePassesItsTimeNames) {
    struct Case {
        const char* what;
        float timeScale;
        std::function<void(SchedulerAction)> queue;
        std::vector<int> passes;  // the passes, counted from 1, in which the task ran
    };
    // A real delay is due once its time is reached: 0.5 in pass 2, but 0.6 only in pass 3, when
    // 0.75 seconds have gone by. A scaled delay needs strictly more than its time: 0.5 waits for
    // the 0.75 of pass 3, or at time scale 2 for the 1.0 of pass 2. At scale 0 the elapsed time
    // stays 0, which doesn't exceed even a delay of 0, so that task never runs.
    const Case cases[] = {
        {"next pass", 1.f, [](SchedulerAction t) { SchedulerMgr::Delay(t); }, {1}},
        {"posted", 1.f, [](SchedulerAction t) { SchedulerMgr::PostTask(t); }, {1}},
        {"real delay 0", 1.f, [](SchedulerAction t) { SchedulerMgr::Delay(t, 0.f); }, {1}},
        {"real delay below 0", 1.f, [](SchedulerAction t) { SchedulerMgr::Delay(t, -1.f); }, {1}},
        {"real delay due at the start of a pass",
         1.f,
         [](SchedulerAction t) { SchedulerMgr::Delay(t, 0.5f); },
         {2}},
        {"real delay between passes",
         1.f,
         [](SchedulerAction t) { SchedulerMgr::Delay(t, 0.6f); },
         {3}},
        {"real delay at time scale 0",
         0.f,
         [](SchedulerAction t) { SchedulerMgr::Delay(t, 0.5f); },
         {2}},
        {"scaled delay 0",
         1.f,
         [](SchedulerAction t) { SchedulerMgr::DelayWithScale(t, 0.f); },
         {1}},
        {"scaled delay 0 at time scale 0",
         0.f,
         [](SchedulerAction t) { SchedulerMgr::DelayWithScale(t, 0.f); },
         {}},
        {"scaled delay needs more than its time",
         1.f,
         [](SchedulerAction t) { SchedulerMgr::DelayWithScale(t, 0.5f); },
         {3}},
        {"scaled delay at time scale 2",
         2.f,
         [](SchedulerAction t) { SchedulerMgr::DelayWithScale(t, 0.5f); },
         {2}},
        {"scaled delay at time scale 0",
         0.f,
         [](SchedulerAction t) { SchedulerMgr::DelayWithScale(t, 0.5f); },
         {}},
        {"loop shorter than a frame",
         1.f,
         [](SchedulerAction t) { SchedulerMgr::Loop(t, 0.01f); },
         {1, 2, 3, 4, 5, 6}},
        {"loop of two frames",
         1.f,
         [](SchedulerAction t) { SchedulerMgr::Loop(t, 0.5f); },
         {2, 4, 6}},
        {"loop drops its overshoot",
         1.f,
         [](SchedulerAction t) { SchedulerMgr::Loop(t, 0.3f); },
         {2, 4, 6}},
        {"loop at time scale 0",
         0.f,
         [](SchedulerAction t) { SchedulerMgr::Loop(t, static_cast<float>(kFrame)); },
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A loop from the previous case still refers to that case's vector, which no longer
        // exists. The restart disposes the scheduler before it steps a frame, so such a task can't
        // run again.
        Restart();
        Time::SetTimeScale(c.timeScale);
        // Read after the restart's own pass, so that the first pass of the case counts as 1.
        const int start = Time::frameCount();
        std::vector<int> passes;
        c.queue([&passes, start] { passes.push_back(Time::frameCount() - start); });
        // Loops use unscaled time and count from zero again after a run. With an interval of 0.3,
        // pass 2 has 0.5 seconds and runs, then pass 4 does the same. If the spare 0.2 were
        // carried over, pass 3 would have 0.45 and run too.
        Pass(6);
        EXPECT_EQ(passes, c.passes);
        // The time scale is global and would otherwise still hold during the next case's restart.
        Time::SetTimeScale(1.f);
    }
}

// A pass calls its listeners first, then gathers the due tasks, then runs them. Whatever a
// listener queues is therefore still gathered, and whatever a task queues comes too late.
TEST_F(Scheduler, WorkQueuedByATaskWaitsForTheNextPassButAListenersIsGatheredAtOnce) {
    SchedulerMgr::Delay([] {
        Trace().push_back("task");
        // By their own timing these four would be due at once; they wait only because this pass
        // has gathered its work already.
        SchedulerMgr::PostTask(Record("posted by the task"));
        SchedulerMgr::Delay(Record("next pass of the task"));
        SchedulerMgr::Delay(Record("real delay of the task"), 0.f);
        SchedulerMgr::DelayWithScale(Record("scaled delay of the task"), 0.f);
    });
    // Declared ahead of the call, because the closure needs the handle which that call returns. It
    // is filled in by the time a pass runs the listener.
    FrameListenerHandle listener;
    listener = SchedulerMgr::AddFrameListener([&listener] {
        // Without this the listener would queue its task in the second pass as well and add an
        // entry to that trace.
        SchedulerMgr::RemoveFrameListener(listener);
        SchedulerMgr::Delay(Record("next pass of the listener"));
    });

    Pass();
    // The task was queued before the pass began, so it runs ahead of what the listener put behind
    // it in the same queue.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"task", "next pass of the listener"}));

    Trace().clear();
    Pass();
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"posted by the task", "next pass of the task",
                                        "real delay of the task", "scaled delay of the task"}));
}

TEST_F(Scheduler, ListenersMayChangeTheListWhileItIsWalked) {
    // Listeners a, b and c; in the first pass one of them changes the list once.
    using Handles = std::map<std::string, FrameListenerHandle>;
    struct Case {
        const char* what;
        const char* actor;
        std::function<void(Handles&)> change;
        const char* trace;  // what ran in the first and the second pass
    };
    // Letters before the bar ran in the first pass, those after it in the second. A removed
    // listener that wasn't reached yet is skipped at once, as in "ac|ac"; one that has run already
    // is missing only from the next pass, as in "abc|bc". An added listener waits for the next
    // pass, as in "abc|abcd".
    const Case cases[] = {
        {"removes itself", "a", [](Handles& h) { SchedulerMgr::RemoveFrameListener(h["a"]); },
         "abc|bc"},
        {"removes the next one", "a", [](Handles& h) { SchedulerMgr::RemoveFrameListener(h["b"]); },
         "ac|ac"},
        {"removes the last one", "b", [](Handles& h) { SchedulerMgr::RemoveFrameListener(h["c"]); },
         "ab|ab"},
        {"removes an earlier one", "c",
         [](Handles& h) { SchedulerMgr::RemoveFrameListener(h["a"]); }, "abc|bc"},
        {"removes every one", "a",
         [](Handles& h) {
             // This includes the running listener a, whose letter is in the trace before the
             // change happens.
             for (auto& [name, handle] : h) SchedulerMgr::RemoveFrameListener(handle);
         },
         "a|"},
        {"adds one", "b",
         [](Handles& h) {
             h["d"] = SchedulerMgr::AddFrameListener([] { Trace().push_back("d"); });
         },
         "abc|abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The listeners of the previous case refer to its local variables, so they have to be gone
        // before another frame is stepped.
        Restart();
        Trace().clear();
        Handles handles;
        bool changed = false;
        for (const char* name : {"a", "b", "c"}) {
            const std::string own = name;
            handles[own] = SchedulerMgr::AddFrameListener([&, own] {
                Trace().push_back(own);
                // The flag limits the change to one pass. Without it, b would add a second d in
                // the second pass.
                if (own != c.actor || changed) return;
                changed = true;
                c.change(handles);
            });
        }
        Pass();
        Trace().push_back("|");
        Pass();
        std::string trace;
        for (const std::string& entry : Trace()) trace += entry;
        EXPECT_EQ(trace, c.trace);
    }
}

TEST_F(Scheduler, AThrowingListenerIsLoggedOnceAndDropped) {
    int thrown = 0;
    int others = 0;
    // Nothing removes this listener by hand: its first exception does, which keeps the count at 1
    // over three passes.
    SchedulerMgr::AddFrameListener([&thrown] {
        ++thrown;
        throw std::runtime_error("listener broke");
    });
    SchedulerMgr::AddFrameListener([&others] { ++others; });

    Pass(3);

    EXPECT_EQ(thrown, 1);
    // The second listener also runs in the pass in which the first one throws, hence 3 and not 2.
    EXPECT_EQ(others, 3);
    EXPECT_TRUE(capture->Has(LogLevel::Error, "listener broke"));
    EXPECT_EQ(capture->Count(LogLevel::Error), 1u);
}

TEST_F(Scheduler, AThrowingTaskIsLoggedAndNotRetriedAndTheNextOneRuns) {
    int thrown = 0;
    // The task is used up although it throws. A retry would raise both the count and the number of
    // error lines during the three passes.
    SchedulerMgr::Delay([&thrown] {
        ++thrown;
        throw std::runtime_error("task broke");
    });
    // Waits in the same group right behind the failing task, so it shows that an exception doesn't
    // end the group.
    SchedulerMgr::Delay(Record("after"));

    Pass(3);

    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(Trace(), std::vector<std::string>{"after"});
    EXPECT_TRUE(capture->Has(LogLevel::Error, "task broke"));
    EXPECT_EQ(capture->Count(LogLevel::Error), 1u);
}

TEST_F(Scheduler, EmptyTasksAndTimesThatAreNoNumberAreRefused) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* error;
    };
    // Where a refused call returns something, the result is empty as well: a handle that tests
    // false, or the loop id 0.
    const Case cases[] = {
        {"listener", [] { EXPECT_FALSE(SchedulerMgr::AddFrameListener({})); },
         "SchedulerMgr.AddFrameListener: the task is empty"},
        {"posted", [] { SchedulerMgr::PostTask({}); }, "SchedulerMgr.PostTask: the task is empty"},
        {"next pass", [] { SchedulerMgr::Delay({}); }, "SchedulerMgr.Delay: the task is empty"},
        {"real delay", [] { SchedulerMgr::Delay(Record("real"), std::nanf("")); },
         "SchedulerMgr.Delay: the time is not a number"},
        {"scaled delay", [] { SchedulerMgr::DelayWithScale(Record("scaled"), std::nanf("")); },
         "SchedulerMgr.DelayWithScale: the time is not a number"},
        {"loop", [] { EXPECT_EQ(SchedulerMgr::Loop(Record("loop"), std::nanf("")), 0); },
         "SchedulerMgr.Loop: the time is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a message from an earlier one can't satisfy the check.
        capture->Clear();
        c.call();
        EXPECT_TRUE(capture->Has(LogLevel::Error, c.error));
    }
    capture->Clear();
    Pass(2);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(capture->Count(LogLevel::Error), 0u);  // nothing was queued that could fail later
}

TEST_F(Scheduler, TasksPostedFromWorkerThreadsRunOnTheMainThreadInPostingOrder) {
    constexpr int kWorkers = 4;
    constexpr int kPosts = 200;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Changed without a lock, because the tasks that write here are expected to run one after
    // another on the main thread.
    std::map<int, std::vector<int>> ran;  // worker -> its posts, in the order they ran
    int offMain = 0;

    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&, worker] {
            for (int post = 0; post < kPosts; ++post) {
                // The worker and post numbers are copied, as the loop moves on before the task
                // runs; the results are reached by reference.
                SchedulerMgr::PostTask([&, worker, post] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    ran[worker].push_back(post);
                });
            }
        });
    }
    Pass(20);  // passes while the workers post
    // Joining before the last pass makes sure that all 800 posts, 200 from each of 4 workers, are
    // queued when it starts.
    for (std::thread& worker : workers) worker.join();
    Pass();  // takes whatever was posted after the last of those passes

    EXPECT_EQ(offMain, 0);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kWorkers));
    for (const auto& [worker, posts] : ran) {
        SCOPED_TRACE(worker);
        ASSERT_EQ(posts.size(), static_cast<std::size_t>(kPosts));
        // Order is checked within one worker only; how the posts of different workers mix is left
        // open.
        for (int post = 0; post < kPosts; ++post) EXPECT_EQ(posts[post], post);
    }
}

TEST_F(Scheduler, LoopsOfAnEqualTaskShareAnIdAndStopLoopRemovesTheOlderOne) {
    const int start = Time::frameCount();
    std::vector<int> passes;
    // The same task object goes to both loops, which is what gives them a common id.
    const SchedulerAction tick = [&passes, start] { passes.push_back(Time::frameCount() - start); };
    const std::int32_t everyPass = SchedulerMgr::Loop(tick, static_cast<float>(kFrame));
    const std::int32_t everyOtherPass = SchedulerMgr::Loop(tick, 0.5f);
    // The four passes below make up one second, so this loop is never due; it only supplies a
    // different id.
    const std::int32_t other = SchedulerMgr::Loop(Record("other"), 100.f);
    EXPECT_NE(everyPass, 0);
    EXPECT_EQ(everyOtherPass, everyPass);
    EXPECT_NE(other, everyPass);

    SchedulerMgr::StopLoop(everyPass);
    SchedulerMgr::StopLoop(everyPass + other + 1000);  // no loop has it
    Pass(4);

    // With the every-pass loop stopped, the half-second loop is left, due at 0.5 and 1.0 seconds.
    // Had the newer loop been removed instead, the passes would be 1, 2, 3 and 4.
    EXPECT_EQ(passes, (std::vector<int>{2, 4}));
}

TEST_F(Scheduler, DisposingFromInsideThePassStopsIt) {
    struct Case {
        const char* what;
        std::function<void()> queue;
    };
    const Case cases[] = {
        {"from a listener",
         [] {
             // The later listener and the task would both still run in this pass if it went on
             // after the disposal.
             SchedulerMgr::AddFrameListener([] { SchedulerMgr::DisposeInst(); });
             SchedulerMgr::AddFrameListener(Record("later listener"));
             SchedulerMgr::Delay(Record("task"));
         }},
        {"from a task",
         [] {
             SchedulerMgr::Delay([] { SchedulerMgr::DisposeInst(); });
             SchedulerMgr::Delay(Record("later task"));
             // Belongs to another group and would be due in this very pass, so the stop has to
             // reach beyond the group that is running.
             SchedulerMgr::Delay(Record("delay"), 0.f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Trace().clear();
        c.queue();
        Pass(3);
        EXPECT_TRUE(Trace().empty());
    }
}

TEST_F(SchedulerLife, WorkWaitsWithoutTheComponentAndItsCreationDiscardsIt) {
    const auto queueEveryKind = [] {
        SchedulerMgr::AddFrameListener(Record("listener"));
        SchedulerMgr::PostTask(Record("posted"));
        SchedulerMgr::Delay(Record("next"));
        SchedulerMgr::Delay(Record("real"), 0.f);
        SchedulerMgr::DelayWithScale(Record("scaled"), 0.f);
        // An interval of 0 still means one run per pass, as the trace of a single pass shows
        // further down.
        SchedulerMgr::Loop(Record("loop"), 0.f);
    };
    queueEveryKind();
    Pass(3);
    EXPECT_TRUE(Trace().empty());

    // Creating the component empties the queues, so the work from above is lost and doesn't run
    // late.
    ASSERT_NE(SchedulerMgr::Inst(), nullptr);
    Pass(3);
    EXPECT_TRUE(Trace().empty());

    // Work queued now runs; disposal then empties every queue again.
    queueEveryKind();
    Pass();
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"listener", "posted", "next", "real", "scaled", "loop"}));
    // The listener and the loop from before are still active and now get a second set beside them;
    // disposal has to clear both.
    Trace().clear();
    queueEveryKind();
    SchedulerMgr::DisposeInst();
    Pass(3);
    EXPECT_TRUE(Trace().empty());
}

TEST_F(SchedulerLife, ASecondSchedulerAddedByHandNeitherRunsNorEmptiesTheQueues) {
    ASSERT_NE(SchedulerMgr::Inst(), nullptr);
    // Added through a scene object and not through Inst, so the first component stays the
    // instance.
    auto* second = engine::SceneObject::Create("Second")->AddComponent<SchedulerMgr>();
    ASSERT_NE(second, nullptr);
    SchedulerMgr::Delay(Record("once"));
    Pass();
    EXPECT_EQ(Trace(), std::vector<std::string>{"once"});

    SchedulerMgr::Delay(Record("kept"));
    // Disposing the second component succeeds but must leave the shared queues alone: the task
    // queued just before still runs.
    EXPECT_TRUE(second->Dispose());
    Pass();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"once", "kept"}));
}

// Endless routine that counts once per frame, as yielding null waits for the next one. It writes
// through the pointer until it is killed, so the counter has to outlive it.
engine::Routine CountFrames(int* frames) {
    for (;;) {
        ++*frames;
        co_yield nullptr;
    }
}

TEST_F(SchedulerLife, RunRoutineMakesTheComponentWhenNeededAndKillRoutineStopsTheRoutine) {
    int frames = 0;
    // This fixture hasn't made the component, so the call has to create it.
    const engine::RoutineHandle routine = SchedulerMgr::RunRoutine(CountFrames(&frames));
    EXPECT_TRUE(routine.IsRunning());
    EXPECT_TRUE(SchedulerMgr::Exist());
    EXPECT_EQ(frames, 1);  // up to its first wait at once
    Pass(2);
    // One count from the start and one from each of the two frames.
    EXPECT_EQ(frames, 3);

    SchedulerMgr::KillRoutine(routine);
    Pass(2);
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(routine.IsRunning());
}

TEST_F(SchedulerLife, RunRoutineWhileSingletonsAreClosedStartsNothing) {
    // SetUp opened the registry; this closes it again.
    SingletonMgr::Dispose();
    int frames = 0;
    const engine::RoutineHandle routine = SchedulerMgr::RunRoutine(CountFrames(&frames));
    EXPECT_FALSE(routine.IsRunning());
    // Calling CountFrames only builds the routine. Its body waits to be started, so the counter is
    // untouched when RunRoutine refuses.
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(capture->Has(LogLevel::Error, " SchedulerMgr 单例管理器已释放或未初始化 禁止使用"));
}

}  // namespace
