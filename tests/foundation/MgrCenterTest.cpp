/*
 * Drives a manager centre through registration, ticking, failure and disposal on a simulated
 * player whose frames and seconds the tests advance by hand. Probe managers count their start-ups
 * and ticks, take a replaceable start-up coroutine and write their disposal to a shared trace. A
 * test chooses the start-up first, then registers, then steps frames and reads counters, captured
 * log lines and the queue of refused or failed managers. Log texts are spelled out in full, so a
 * changed message fails here as well.
 */
#include "foundation/MgrCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/async/Wait.h"
#include "engine/core/SceneObject.h"
#include "foundation/MgrSingleton.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using namespace LumoFramework;
using engine::LogLevel;
using engine::Task;

using foundationtest::Trace;

// Keeps a registration pending for a known time, which leaves room to register again or dispose
// the centre meanwhile.
Task<bool> SucceedAfterHalfASecond() {
    co_await engine::Delay(0.5);
    co_return true;
}

// Completes without waiting, so the failure is known before Register returns.
Task<bool> Fail() {
    co_return false;
}

// The frame's wait makes the exception arrive after the caller already holds the task.
Task<bool> ThrowAfterAFrame() {
    co_await engine::NextFrame();
    throw std::runtime_error("start-up broke");
}

// A plain manager with every tick; its start-up is `startUp` (none: succeed at once).
template <class Self>
class ProbeMgr : public MgrSingleton<Self>,
                 public IManagerUpdate,
                 public IManagerLateUpdate,
                 public IManagerFixedUpdate {
public:
    void ManagerUpdate() override {
        // Counted before the callback runs, so a tick that throws is still counted.
        ++updates;
        if (onUpdate) onUpdate();
    }
    void ManagerLateUpdate() override { ++lateUpdates; }
    void ManagerFixedUpdate() override { ++fixedUpdates; }

    // Null means the start-up succeeds at once. Tests set it before registering and may replace it
    // between two attempts.
    Task<bool> (*startUp)() = nullptr;
    std::function<void()> onUpdate;
    int startUps = 0;
    int updates = 0;
    int lateUpdates = 0;
    int fixedUpdates = 0;

protected:
    Task<bool> MgrAsyncInit() override {
        // Counts real runs of the start-up, which shows whether a repeated registration reached
        // it.
        ++startUps;
        if (startUp == nullptr) co_return true;
        // The local owns the task while it is being awaited.
        Task<bool> own = startUp();
        co_return co_await own;
    }
    // The trace is shared by the probe types, so it shows the order of disposal across managers.
    void OnDispose() override { Trace().push_back(detail::SimpleTypeName<Self>() + ".Dispose"); }
};

// Passing the class itself as the template argument gives each probe its own singleton instance
// and its own name in log lines.
class AlphaMgr : public ProbeMgr<AlphaMgr> {};
class BetaMgr : public ProbeMgr<BetaMgr> {};
class GammaMgr : public ProbeMgr<GammaMgr> {};

// A component singleton that asks for ticks, which the engine's own callbacks replace.
class ScreenMgr : public MonoSingleton<ScreenMgr>, public IManagerUpdate {
public:
    // Counts calls from the centre; the count is expected to stay 0.
    void ManagerUpdate() override { ++ticks; }
    Task<bool> (*startUp)() = nullptr;
    int ticks = 0;

protected:
    Task<bool> MgrAsyncInit() override {
        if (startUp == nullptr) co_return true;
        Task<bool> own = startUp();
        co_return co_await own;
    }
};

// Builds the expected line of a successful start. This and the next three helpers take the bare
// type name.
std::string Started(const std::string& type) {
    return "<color=navy>MgrCenter: 管理器[<color=Brown>" + type + "</color>]启动完毕</color>";
}
// The duration follows the player's simulated time: 0 for a start-up that does not wait, 500 after
// a delay of half a second.
std::string Timing(const std::string& type, int milliseconds) {
    return "<color=green>MgrCenter: 管理器[<color=Brown>" + type + "</color>]初始化耗时 " +
           std::to_string(milliseconds) + " 毫秒</color>";
}
std::string FailedLine(const std::string& type) {
    return "<color=red>MgrCenter: 管理器[<color=Brown>" + type + "</color>]初始化失败</color>";
}
std::string Removed(const std::string& type) {
    return "<color=navy>MgrCenter: 管理器[<color=Brown>" + type + "</color>]移除</color>";
}

class MgrCenterTest : public foundationtest::PlayerTest {
protected:
    void SetUp() override {
        // The trace outlives a single test, so old entries have to go before a new disposal order
        // is compared.
        Trace().clear();
        SingletonMgr::Initialize();
        center = MgrCenter::Inst();
        // A fatal failure here keeps the test body from running with a null centre.
        ASSERT_NE(center, nullptr);
    }

    // Registers and expects the registration to have completed inside the call.
    bool RegisterNow(IManager* manager) {
        Task<bool> registering = center->Register(manager);
        EXPECT_TRUE(registering.IsCompleted());
        // A pending task is not asked for its result; it counts as a failed registration.
        return registering.IsCompleted() && registering.Result();
    }

    // Returns the owning pointer, so a test can still read the counters after the singleton was
    // disposed.
    template <class M>
    std::shared_ptr<M> Enabled() {
        std::shared_ptr<M> manager = M::Inst();
        manager->SetEnabled(true);
        return manager;
    }

    MgrCenter* center = nullptr;
};

TEST_F(MgrCenterTest, RegisteredManagersAreTickedInEveryPhaseOnlyWhileEnabled) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    // Registration and start-up do not depend on the enabled flag; ticking does.
    std::shared_ptr<BetaMgr> beta = BetaMgr::Inst();  // never enabled
    EXPECT_TRUE(RegisterNow(alpha.get()));
    EXPECT_TRUE(RegisterNow(beta.get()));
    EXPECT_TRUE(alpha->InitedSucceed());
    EXPECT_TRUE(capture->Has(LogLevel::Info, Timing("AlphaMgr", 0)));
    EXPECT_TRUE(capture->Has(LogLevel::Info, Started("AlphaMgr")));

    player.AdvanceSeconds(0.1);  // six frames, five fixed steps
    EXPECT_EQ(alpha->updates, 6);
    EXPECT_EQ(alpha->lateUpdates, 6);
    EXPECT_EQ(alpha->fixedUpdates, 5);
    // The counters only grow from 0, so a sum of 0 means none of the three ticks ran.
    EXPECT_EQ(beta->updates + beta->lateUpdates + beta->fixedUpdates, 0);

    // Enabling takes effect without a new registration.
    beta->SetEnabled(true);
    player.StepFrames(1);
    EXPECT_EQ(beta->updates, 1);
}

TEST_F(MgrCenterTest, AFailedStartUpLogsThreeLinesInOrderAndQueuesTheManager) {
    // The two kinds of manager word their own first line differently; the lines after it follow
    // one pattern.
    struct Case {
        const char* what;
        std::function<IManager*()> prepare;  // a manager whose start-up fails
        std::string firstLine;               // the manager's own line, by its name
        std::string type;
    };
    const Case cases[] = {
        {"plain manager",
         [] {
             AlphaMgr::Inst()->startUp = &Fail;
             return AlphaMgr::Inst().get();
         },
         "AlphaMgr 初始化失败", "AlphaMgr"},
        {"component singleton",
         [] {
             ScreenMgr::Inst()->startUp = &Fail;
             return ScreenMgr::Inst();
         },
         "[Singleton]ScreenMgr 初始化失败", "ScreenMgr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IManager* manager = c.prepare();
        // Cleared after the preparation, so that lines logged while the instance was made do not
        // count.
        capture->Clear();
        EXPECT_FALSE(RegisterNow(manager));
        // The order is the manager's own error, then the timing, then the centre's failure line.
        // The timing is written for a failed start-up too.
        EXPECT_EQ(capture->Texts(),
                  (std::vector<std::string>{c.firstLine, Timing(c.type, 0), FailedLine(c.type)}));
        const std::vector<engine::LogRecord> records = capture->Records();
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].level, LogLevel::Error);
        EXPECT_EQ(records[2].level, LogLevel::Info);
        EXPECT_FALSE(manager->InitedSucceed());
        ASSERT_EQ(center->GetFailInitedCount(), 1);
        // Taking the manager out also removes it from the queue, so the count falls from 1 to 0
        // and the next case starts with an empty queue.
        EXPECT_EQ(center->GetFailInitedMgr().Get(), manager);
        EXPECT_EQ(center->GetFailInitedCount(), 0);
    }
}

TEST_F(MgrCenterTest, AManagerWhoseStartUpFailedStartsWhenRegisteredAgain) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    alpha->startUp = &Fail;
    EXPECT_FALSE(RegisterNow(alpha.get()));
    // Fetching the list empties the queue: one entry comes back and the count is 0.
    std::vector<SingletonRef<IManager>> failed = center->GetFailInitedMgrList();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(center->GetFailInitedCount(), 0);

    alpha->startUp = nullptr;
    // A failed start-up does not block the manager; registering it again runs the start-up a
    // second time and lists it for ticks.
    EXPECT_TRUE(RegisterNow(failed[0].Get()));
    EXPECT_EQ(alpha->startUps, 2);
    EXPECT_TRUE(alpha->InitedSucceed());
    player.StepFrames(1);
    EXPECT_EQ(alpha->updates, 1);
    // Taking from an empty queue throws instead of giving a null reference.
    EXPECT_THROW(center->GetFailInitedMgr(), FailInitedQueueEmptyError);
}

TEST_F(MgrCenterTest, OverlappingAndDuplicateRegistrationsAreRefusedAndQueued) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    alpha->startUp = &SucceedAfterHalfASecond;
    // The task is kept, because its completion and result are checked after the delay.
    Task<bool> first = center->Register(alpha.get());
    EXPECT_FALSE(first.IsCompleted());

    // The second call is refused at once and does not wait for the first, which carries on
    // undisturbed.
    EXPECT_FALSE(RegisterNow(alpha.get()));
    EXPECT_TRUE(
        capture->Has(LogLevel::Error, "AlphaMgr 请等待异步初始化中的管理器  请检查是否调用错误"));

    player.AdvanceSeconds(0.5);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_TRUE(first.Result());
    EXPECT_TRUE(capture->Has(LogLevel::Info, Timing("AlphaMgr", 500)));

    EXPECT_FALSE(RegisterNow(alpha.get()));
    EXPECT_TRUE(capture->Has(LogLevel::Error, "已存在Mgr AlphaMgr 请勿重复注册"));
    // Each refusal adds an entry, one during the start-up and one after it, so the same manager is
    // queued twice.
    EXPECT_EQ(center->GetFailInitedCount(), 2);
    EXPECT_EQ(alpha->startUps, 1);

    player.StepFrames(1);
    EXPECT_EQ(alpha->updates, 1);  // listed once
}

TEST_F(MgrCenterTest, AStartUpExceptionReachesTheCallerAndQueuesNothing) {
    std::shared_ptr<AlphaMgr> alpha = AlphaMgr::Inst();
    alpha->startUp = &ThrowAfterAFrame;
    Task<bool> registering = center->Register(alpha.get());
    // One frame resumes the start-up, which then throws.
    player.StepFrames(1);
    ASSERT_TRUE(registering.IsFaulted());
    // Reading the result of a faulted task throws the stored exception again.
    EXPECT_THROW(registering.Result(), std::runtime_error);
    EXPECT_EQ(center->GetFailInitedCount(), 0);
    // The exception leaves before the timing is logged, unlike a start-up that answers false.
    EXPECT_FALSE(capture->Contains("初始化耗时"));

    // It left the starting set: a new registration runs its start-up again.
    alpha->startUp = nullptr;
    EXPECT_TRUE(RegisterNow(alpha.get()));
}

TEST_F(MgrCenterTest, AThrowingTickIsLoggedAndThePassGoesOn) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    std::shared_ptr<BetaMgr> beta = Enabled<BetaMgr>();
    // Alpha is registered first and so ticks first; beta's count shows that the pass continued
    // behind the exception.
    alpha->onUpdate = [] { throw std::runtime_error("boom"); };
    ASSERT_TRUE(RegisterNow(alpha.get()));
    ASSERT_TRUE(RegisterNow(beta.get()));

    player.StepFrames(2);
    // One error for each of the two frames.
    EXPECT_EQ(capture->Count(LogLevel::Error), 2u);
    EXPECT_TRUE(capture->Has(LogLevel::Error, "管理器=AlphaMgr, err=boom"));
    EXPECT_EQ(alpha->updates, 2);  // still registered, ticked again
    EXPECT_EQ(beta->updates, 2);
}

TEST_F(MgrCenterTest, AManagerDisposedDuringAPassStopsAtOnceAndIsRemovedAfterIt) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    std::shared_ptr<BetaMgr> beta = Enabled<BetaMgr>();
    ASSERT_TRUE(RegisterNow(alpha.get()));
    ASSERT_TRUE(RegisterNow(beta.get()));
    // Alpha ticks before beta, so beta is disposed before its first turn. The second frame makes
    // the same call again, yet a single removal line is expected.
    alpha->onUpdate = [] { BetaMgr::DisposeInst(); };

    capture->Clear();
    player.StepFrames(2);
    EXPECT_EQ(beta->updates + beta->lateUpdates, 0);
    EXPECT_EQ(capture->Texts(), std::vector<std::string>{Removed("BetaMgr")});
    EXPECT_EQ(alpha->updates, 2);
}

TEST_F(MgrCenterTest, AManagerListedDuringAPassIsTickedInThatPass) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    std::shared_ptr<BetaMgr> beta = Enabled<BetaMgr>();
    ASSERT_TRUE(RegisterNow(alpha.get()));
    alpha->onUpdate = [this, &beta] {
        // The check keeps later ticks from registering beta again. The callback cannot await, so
        // the task is let go with Forget.
        if (!BetaMgr::Inst()->InitedSucceed()) center->Register(beta.get()).Forget();
    };
    player.StepFrames(1);
    EXPECT_EQ(beta->updates, 1);
}

TEST_F(MgrCenterTest, AComponentSingletonIsStartedButNeverTickedByTheCentre) {
    // A component singleton hands out a plain pointer where the other managers hand out a shared
    // one.
    ScreenMgr* screen = ScreenMgr::Inst();
    EXPECT_TRUE(RegisterNow(screen));
    EXPECT_TRUE(capture->Has(LogLevel::Info, Started("ScreenMgr")));
    // It is enabled without a call to SetEnabled, so a missing tick cannot be blamed on the flag.
    EXPECT_TRUE(screen->Enabled());
    player.StepFrames(3);
    EXPECT_EQ(screen->ticks, 0);
}

TEST_F(MgrCenterTest, AStartUpThatSucceededIsNotRunAgain) {
    std::shared_ptr<AlphaMgr> alpha = AlphaMgr::Inst();
    ASSERT_TRUE(RegisterNow(alpha.get()));
    // Calls the start-up directly, past the centre. The answer is still true, but an error is
    // logged and startUps stays at 1.
    Task<bool> again = alpha->ManagerAsyncInit();
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(alpha->startUps, 1);
    EXPECT_TRUE(capture->Has(LogLevel::Error, "AlphaMgr已成功初始化过 请勿重复初始化"));
}

TEST_F(MgrCenterTest, DisposingTheCentreDisposesItsManagersLastFirstAndEndsItsWork) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    std::shared_ptr<BetaMgr> beta = Enabled<BetaMgr>();
    std::shared_ptr<GammaMgr> gamma = Enabled<GammaMgr>();
    // The order of registration fixes the expected order of disposal, which is its reverse. The
    // list type is spelled out because the three pointers have different types.
    for (IManager* manager :
         std::initializer_list<IManager*>{alpha.get(), beta.get(), gamma.get()}) {
        ASSERT_TRUE(RegisterNow(manager));
    }
    capture->Clear();
    EXPECT_TRUE(MgrCenter::DisposeInst());
    // Closing the centre logs this one line; the managers it disposes leave no removal lines of
    // their own.
    EXPECT_EQ(capture->Texts(),
              std::vector<std::string>{"<color=navy>MgrCenter: 关闭MgrCenter</color>"});
    EXPECT_EQ(Trace(), (std::vector<std::string>{"GammaMgr.Dispose", "BetaMgr.Dispose",
                                                 "AlphaMgr.Dispose"}));

    // Until its object goes at the end of the frame the disposed centre is still the instance; it
    // refuses registrations instead of reaching for its dropped core.
    std::shared_ptr<AlphaMgr> next = AlphaMgr::Inst();
    capture->Clear();
    EXPECT_FALSE(RegisterNow(next.get()));
    EXPECT_TRUE(capture->Contains("MgrCenter"));
    EXPECT_EQ(capture->Count(LogLevel::Error), 1u);
    // Unlike a duplicate registration, one refused by a disposed centre is not queued.
    EXPECT_EQ(center->GetFailInitedCount(), 0);

    // Enabled, so that it would be ticked if the refused registration had listed it after all.
    next->SetEnabled(true);
    player.StepFrames(2);
    EXPECT_EQ(next->updates + alpha->updates + beta->updates + gamma->updates, 0);
}

TEST_F(MgrCenterTest, AStartUpStillRunningWhenTheCentreIsDisposedListsNothing) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    alpha->startUp = &SucceedAfterHalfASecond;
    Task<bool> registering = center->Register(alpha.get());
    // Disposed while the start-up is still waiting on its delay.
    EXPECT_TRUE(MgrCenter::DisposeInst());

    player.AdvanceSeconds(0.5);
    ASSERT_TRUE(registering.IsCompleted());
    // The start-up itself ends with true, but the registration answers false because its centre is
    // gone.
    EXPECT_FALSE(registering.Result());
    EXPECT_FALSE(capture->Contains(Started("AlphaMgr")));
    player.StepFrames(1);
    EXPECT_EQ(alpha->updates, 0);
}

TEST_F(MgrCenterTest, ASecondCentreMadeByHandNeitherTicksNorDisposesTheLiveOnesManagers) {
    std::shared_ptr<AlphaMgr> alpha = Enabled<AlphaMgr>();
    ASSERT_TRUE(RegisterNow(alpha.get()));
    // Adding the component directly bypasses Inst(), so two centres exist at once.
    MgrCenter* stray = engine::SceneObject::Create("Stray")->AddComponent<MgrCenter>();
    ASSERT_NE(stray, center);

    std::shared_ptr<BetaMgr> beta = Enabled<BetaMgr>();
    Task<bool> refused = stray->Register(beta.get());
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_FALSE(refused.Result());

    player.StepFrames(1);
    EXPECT_EQ(alpha->updates, 1);  // not twice
    // The frame stepped after this disposal gives its effects time to show; alpha must come
    // through it alive and be ticked once more.
    EXPECT_TRUE(stray->Dispose());
    player.StepFrames(1);
    EXPECT_FALSE(alpha->Disposed());
    EXPECT_EQ(alpha->updates, 2);
    EXPECT_EQ(MgrCenter::Inst(), center);
}

}  // namespace
