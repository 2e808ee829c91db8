// The windows' tween gates and sealed tween steps: when the animation runs, what the input block
// does meanwhile, and what a throwing or destroyed window leaves; the option flags; the default
// panel tween.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/async/CompletionSource.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/support/Trace.h"
#include "ui/panels/BaseView.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/WindowFadeAnim.h"
#include "ui/panels/WindowOptions.h"

namespace windowtweentest {
namespace {

using namespace LumoFramework;
using engine::SceneObject;
using panelstest::Lines;
using stg_test::TakeTrace;
using stg_test::Trace;

// A view whose handlers only record, and whose animations wait for the test when it holds them.
class TweenWindow : public BaseView {
public:
    // Read through WindowOption() whenever the base asks, so a test can change the flags after
    // binding and before it runs a gate.
    EWindowOption option = EWindowOption::None;
    // Empty by default, which lets Animate run straight through. Once emplaced, the animation
    // stays pending until the test calls SetResult on it.
    std::optional<engine::CompletionSource<void>> hold;
    bool throwInOpen = false;

    EWindowOption WindowOption() const override { return option; }

protected:
    engine::Task<void> OnOpenTween() override { return Animate("OnOpenTween", throwInOpen); }
    engine::Task<void> OnCloseTween() override { return Animate("OnCloseTween", false); }
    void OnOpenTweenStart() override { Trace().push_back("OpenStart"); }
    void OnOpenTweenEnd() override { Trace().push_back("OpenEnd"); }
    void OnCloseTweenStart() override { Trace().push_back("CloseStart"); }
    void OnCloseTweenEnd() override { Trace().push_back("CloseEnd"); }

private:
    // Shared body of both tween steps. The name is taken by value, so the coroutine owns its copy
    // across a suspension. It is recorded before the throw, so a failing animation still leaves
    // its entry in the trace.
    engine::Task<void> Animate(std::string name, bool fail) {
        Trace().push_back(name);
        if (fail) throw std::runtime_error("boom");
        if (hold) {
            // The task is moved into a local before the wait, and nothing after the co_await
            // touches the window. That matters because one test destroys the window while this
            // coroutine is suspended.
            engine::Task<void> wait = hold->GetTask();
            co_await std::move(wait);
        }
    }
};

class WindowTweenTest : public panelstest::UITest {
protected:
    // The table component goes onto the scene object before InitUIBase binds the window to it.
    // "TipView" is the name that the error text in the throwing test starts with. The last line
    // drains the trace, so a test sees only its own steps.
    WindowTweenTest() {
        owner = SceneObject::CreateUI("Window");
        owner->AddComponent<UIBindCDETable>();
        EXPECT_TRUE(window.InitUIBase({{}, {}, {}, "Common", "TipView"}, owner));
        panelMgr = PanelMgr::Inst();
        TakeTrace();
    }

    // Runs a gate to its end (the animation is not held).
    void Open(bool tween = true) { Finish(window.InternalOnWindowOpenTween(tween)); }
    void Close(bool tween = true) { Finish(window.InternalOnWindowCloseTween(tween)); }
    // A fatal assertion returns from this function alone, so Result() is not asked of a gate that
    // is still pending, while the calling test carries on.
    static void Finish(engine::Task<void> gate) {
        ASSERT_TRUE(gate.IsCompleted());
        gate.Result();
    }

    TweenWindow window;
    SceneObject* owner = nullptr;
    std::shared_ptr<PanelMgr> panelMgr;
};

// In these four sequences the start and end handlers appear whether or not the animation runs.
// Skipping removes just the middle entry.
const Lines kOpen{"OpenStart", "OnOpenTween", "OpenEnd"};
const Lines kOpenSkipped{"OpenStart", "OpenEnd"};
const Lines kClose{"CloseStart", "OnCloseTween", "CloseEnd"};
const Lines kCloseSkipped{"CloseStart", "CloseEnd"};

TEST_F(WindowTweenTest, TheGatesRunTheTweenStepTheFirstTimeAndThenAsTheirFlagsSay) {
    // Bits 5 to 9 (32 to 512). The rows using them expect the same traces as without them, so a
    // gate must test single flags and not compare the whole value.
    constexpr auto kUnassigned = static_cast<EWindowOption>(32 | 64 | 128 | 256 | 512);
    const struct {
        const char* name;
        EWindowOption option;
        bool lowQuality;
        // Each call: open or close, with `tween`; then the trace it leaves.
        struct Call {
            bool open;
            bool tween;
            Lines trace;
        };
        // The calls run in order on one window, so a row can show what an earlier call left
        // behind. In the first row, close(false) animates because it is the first close, the next
        // close(false) skips, and close(true) animates again. The two repetition rows show that a
        // ban on one direction leaves the other free to repeat.
        std::vector<Call> calls;
    } cases[] = {
        {"first close with tween false still animates",
         EWindowOption::None,
         false,
         {{false, false, kClose}, {false, false, kCloseSkipped}, {false, true, kClose}}},
        {"first open with tween false still animates",
         EWindowOption::None,
         false,
         {{true, false, kOpen}, {true, false, kOpenSkipped}, {true, true, kOpen}}},
        {"open repetition banned",
         EWindowOption::BanRepetitionOpenTween,
         false,
         {{true, true, kOpen},
          {true, true, kOpenSkipped},
          {false, true, kClose},
          {false, true, kClose}}},
        {"close repetition banned",
         EWindowOption::BanRepetitionCloseTween,
         false,
         {{false, true, kClose},
          {false, true, kCloseSkipped},
          {true, true, kOpen},
          {true, true, kOpen}}},
        {"tweens banned",
         EWindowOption::BanTween,
         false,
         {{true, true, kOpenSkipped}, {false, true, kCloseSkipped}}},
        {"low quality",
         EWindowOption::None,
         true,
         {{true, true, kOpenSkipped}, {false, true, kCloseSkipped}}},
        {"unassigned bits change nothing",
         kUnassigned,
         false,
         {{true, true, kOpen}, {true, false, kOpenSkipped}}},
        {"unassigned bits beside BanTween",
         kUnassigned | EWindowOption::BanTween,
         false,
         {{true, true, kOpenSkipped}, {false, true, kCloseSkipped}}},
    };
    for (const auto& c : cases) {
        // Whether a tween has run before is remembered per window, so each case needs a new one.
        // Reusing a window would turn a row's first call into a repetition.
        TweenWindow fresh;
        SceneObject* object = SceneObject::CreateUI(c.name);
        object->AddComponent<UIBindCDETable>();
        ASSERT_TRUE(fresh.InitUIBase({}, object));
        fresh.option = c.option;
        // This setting is static and outlives the window, so it is written for every case, and put
        // back to false after the loop for the tests that follow.
        PanelMgr::SetIsLowQuality(c.lowQuality);
        // Drops whatever the binding recorded, so the first comparison covers the first call
        // alone.
        TakeTrace();
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            const auto& call = c.calls[i];
            Finish(call.open ? fresh.InternalOnWindowOpenTween(call.tween)
                             : fresh.InternalOnWindowCloseTween(call.tween));
            EXPECT_EQ(TakeTrace(), call.trace) << c.name << ", call " << i;
            // Checked after each call: neither an animated nor a skipped tween may leave an input
            // block behind.
            EXPECT_FALSE(panelMgr->IsForeverBlock()) << c.name;
        }
    }
    PanelMgr::SetIsLowQuality(false);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(WindowTweenTest, TheCloseStepOfAWindowInactiveByItsOwnFlagSkipsTheAnimation) {
    window.SetActive(false);
    // This is the window's first close and tween is true, so the animation would otherwise run.
    // The inactive flag alone makes it skip, and both handlers are still called.
    Close();
    EXPECT_EQ(TakeTrace(), kCloseSkipped);
}

TEST_F(WindowTweenTest, AnAnimationHoldsAnInputBlockCodeUnlessTheWindowAllowsInput) {
    for (const bool allow : {false, true}) {
        TweenWindow fresh;
        SceneObject* object = SceneObject::CreateUI("Fresh");
        object->AddComponent<UIBindCDETable>();
        ASSERT_TRUE(fresh.InitUIBase({}, object));
        fresh.option = allow ? EWindowOption::AllowOptionByTween : EWindowOption::None;
        // The hold has to be in place before the gate starts. Without it the animation would end
        // inside the call, and there would be no moment at which to observe the block.
        fresh.hold.emplace();
        engine::Task<void> gate = fresh.InternalOnWindowOpenTween();
        EXPECT_FALSE(gate.IsCompleted());
        // With None the block is present while the animation is pending; with AllowOptionByTween
        // it is absent. The trace is not looked at here.
        EXPECT_EQ(panelMgr->IsForeverBlock(), !allow) << allow;
        fresh.hold->SetResult();
        player.StepFrames(1);
        EXPECT_TRUE(gate.IsCompleted());
        EXPECT_FALSE(panelMgr->IsForeverBlock());
    }
}

TEST_F(WindowTweenTest, AnOpenNotWaitedForEndsAndReleasesItsBlockWhenItsAnimationDoes) {
    window.option = EWindowOption::BanAwaitOpenTween;
    window.hold.emplace();
    engine::Task<void> gate = window.InternalOnWindowOpenTween();
    // The gate is complete although the animation is still held. The end handler and the release
    // of the block follow the animation and not the gate, so "OpenEnd" is missing and input is
    // still blocked.
    EXPECT_TRUE(gate.IsCompleted());
    EXPECT_EQ(TakeTrace(), (Lines{"OpenStart", "OnOpenTween"}));
    EXPECT_TRUE(panelMgr->IsForeverBlock());

    window.hold->SetResult();
    player.StepFrames(1);
    EXPECT_EQ(TakeTrace(), (Lines{"OpenEnd"}));
    EXPECT_FALSE(panelMgr->IsForeverBlock());
}

TEST_F(WindowTweenTest, AThrowingOpenTweenLogsOnceReleasesTheBlockAndEnds) {
    window.throwInOpen = true;
    Open();
    // The same trace as a successful open: the exception does not stop the end handler, and Open()
    // has already checked that the gate completed.
    EXPECT_EQ(TakeTrace(), kOpen);
    // Comparing the whole list proves a single entry. The text joins the window's resource name,
    // the message, the exception type and its what().
    EXPECT_EQ(Errors(), (Lines{"TipView 打开动画执行报错 std::runtime_error: boom"}));
    EXPECT_FALSE(panelMgr->IsForeverBlock());
}

TEST_F(WindowTweenTest, AWindowDestroyedWhileItAnimatesReleasesItsBlockAndRunsNoEndHandler) {
    auto doomed = std::make_unique<TweenWindow>();
    SceneObject* object = SceneObject::CreateUI("Doomed");
    object->AddComponent<UIBindCDETable>();
    ASSERT_TRUE(doomed->InitUIBase({}, object));
    doomed->hold.emplace();
    // The member dies with the window, so a copy is kept to complete the animation afterwards.
    engine::CompletionSource<void> hold = *doomed->hold;
    engine::Task<void> gate = doomed->InternalOnWindowCloseTween();
    EXPECT_TRUE(panelMgr->IsForeverBlock());
    // Removes the start handler's and the animation's entries, so an empty trace at the end means
    // that no end handler ran.
    TakeTrace();

    // The window goes first and the animation completes second. This order makes the gate resume
    // with its window already gone.
    doomed.reset();
    hold.SetResult();
    player.StepFrames(1);
    EXPECT_TRUE(gate.IsCompleted());
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_FALSE(panelMgr->IsForeverBlock());
}

TEST(WindowOptionExtTest, SetAndUnsetChangeOnlyTheGivenBits) {
    EWindowOption window = EWindowOption::FirstOpen;
    WindowOptionOptionExt::Set(window, EWindowOption::BanTween | EWindowOption::LastClose);
    EXPECT_EQ(window,
              EWindowOption::FirstOpen | EWindowOption::BanTween | EWindowOption::LastClose);
    // CanUseBaseOpen was not set, so clearing it must do nothing. FirstOpen goes, and the two
    // flags added by Set remain.
    WindowOptionOptionExt::Unset(window, EWindowOption::FirstOpen | EWindowOption::CanUseBaseOpen);
    EXPECT_EQ(window, EWindowOption::BanTween | EWindowOption::LastClose);

    EPanelOption panel = EPanelOption::None;
    PanelOptionExt::Set(panel, EPanelOption::TimeCache);
    PanelOptionExt::Set(panel, EPanelOption::DisClose);
    PanelOptionExt::Unset(panel, EPanelOption::TimeCache);
    EXPECT_EQ(panel, EPanelOption::DisClose);
}

// ---- The default panel tween ------------------------------------------------------------------

TEST_F(WindowTweenTest, FadeInGrowsTheShownWindowFromItsOpeningScale) {
    // Starting inactive makes the activation by In() visible. The checks that follow run before
    // any frame, so In() must show the window and set its starting scale and alpha within the call
    // itself.
    window.SetActive(false);
    auto* group = owner->AddComponent<engine::CanvasGroup>();
    engine::Task<void> in = WindowFadeAnim::In(&window);
    EXPECT_TRUE(window.ActiveSelf());
    EXPECT_EQ(owner->transform()->localScale(), WindowFadeAnim::m_AnimScale);
    EXPECT_EQ(group->alpha(), 0.0f);

    player.AdvanceSeconds(0.3);
    EXPECT_TRUE(in.IsCompleted());
    EXPECT_EQ(owner->transform()->localScale(), engine::Vector3::one);
    EXPECT_EQ(group->alpha(), 1.0f);
}

TEST_F(WindowTweenTest, FadeOutEndsHiddenAtScaleOneUnlessAFadeInCutsItShort) {
    auto* group = owner->AddComponent<engine::CanvasGroup>();
    engine::Task<void> out = WindowFadeAnim::Out(&window);
    EXPECT_FALSE(out.IsCompleted());
    player.AdvanceSeconds(0.3);
    EXPECT_TRUE(out.IsCompleted());
    EXPECT_FALSE(window.ActiveSelf());
    // Scale and alpha are back at 1 once the window is hidden, so the next code that shows it
    // without a fade does not find it shrunken or transparent.
    EXPECT_EQ(owner->transform()->localScale(), engine::Vector3::one);
    EXPECT_EQ(group->alpha(), 1.0f);

    engine::Task<void> again = WindowFadeAnim::Out(&window);
    player.StepFrames(2);
    // In() begins two frames after the second Out(). Both tasks must complete, so nobody waiting
    // on the interrupted fade hangs, and the window must end up shown: the older fade may not hide
    // it later.
    engine::Task<void> in = WindowFadeAnim::In(&window);
    player.AdvanceSeconds(0.3);
    EXPECT_TRUE(again.IsCompleted());
    EXPECT_TRUE(in.IsCompleted());
    EXPECT_TRUE(window.ActiveSelf());
    EXPECT_EQ(owner->transform()->localScale(), engine::Vector3::one);
}

TEST_F(WindowTweenTest, FadeOfNoWindowOrOfAWindowWithoutOwnerEndsAtOnce) {
    TweenWindow unbound;
    // The casts give both list elements the type UIBase*, which the braced list needs to deduce
    // its element type. The unbound window has not been through InitUIBase, so it has no owner.
    for (UIBase* target : {static_cast<UIBase*>(nullptr), static_cast<UIBase*>(&unbound)}) {
        EXPECT_TRUE(WindowFadeAnim::In(target).IsCompleted());
        EXPECT_TRUE(WindowFadeAnim::Out(target).IsCompleted());
    }
}

}  // namespace
}  // namespace windowtweentest
