/*
 * Checks how a completion source hands a result, an exception or a cancellation to the tasks taken
 * from it. Tasks handed out before the outcome is set complete only when the player steps a frame,
 * so the tests step it before they read them. FakeLoader plays the callback API, LoadAsync turns
 * its callback into a task, and Shout awaits that task.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AsyncTestSupport.h"
#include "engine/async/CompletionSource.h"
#include "engine/core/Log.h"

namespace {

using asynctest::AsyncTest;
using engine::CompletionSource;
using engine::Task;

class CompletionSourceTest : public AsyncTest {};

// A callback API of the kind a completion source wraps: it answers when told to.
struct FakeLoader {
    // Keeps one callback: a second Load replaces the first, and Answer before any Load throws
    // std::bad_function_call.
    std::function<void(std::string)> pending;
    void Load(std::function<void(std::string)> done) { pending = std::move(done); }
    void Answer(const std::string& text) { pending(text); }
};

Task<std::string> LoadAsync(FakeLoader* loader) {
    CompletionSource<std::string> done;
    // The captured copy outlives the local source, so returning does not drop the task's last
    // source, which would cancel it.
    loader->Load([done](std::string text) mutable { done.SetResult(std::move(text)); });
    return done.GetTask();
}

Task<std::string> Shout(FakeLoader* loader) {
    const std::string text = co_await LoadAsync(loader);
    co_return text + "!";
}

TEST_F(CompletionSourceTest, TheTaskCompletesInTheUpdatePhaseAfterTheResultIsSet) {
    FakeLoader loader;
    Task<std::string> task = Shout(&loader);
    player.StepFrames(2);
    EXPECT_FALSE(task.IsCompleted());

    loader.Answer("loaded");
    EXPECT_FALSE(task.IsCompleted());  // never inside the setter
    player.StepFrames(1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), "loaded!");
}

TEST_F(CompletionSourceTest, EveryTaskGetsTheResultAndTheFirstSetterWins) {
    CompletionSource<int> source;
    Task<int> early = source.GetTask();
    // Only the setter that decides the outcome returns true; the 2 and the cancellation change
    // nothing, so both tasks read 1.
    EXPECT_TRUE(source.SetResult(1));
    EXPECT_FALSE(source.SetResult(2));
    EXPECT_FALSE(source.SetCanceled());
    Task<int> late = source.GetTask();
    ASSERT_TRUE(late.IsCompleted());  // asked for after the result: complete at once
    EXPECT_EQ(late.Result(), 1);
    player.StepFrames(1);
    ASSERT_TRUE(early.IsCompleted());
    EXPECT_EQ(early.Result(), 1);
}

TEST_F(CompletionSourceTest, FailuresCancellationsAndDroppedSources) {
    enum class End { Exception, Canceled, Dropped };
    struct Case {
        const char* what;
        End end;
        bool faulted;
        bool canceled;
        bool warned;
    };
    const Case cases[] = {
        {"exception", End::Exception, true, false, false},
        {"cancelled", End::Canceled, false, true, false},
        {"dropped without a result", End::Dropped, false, true, true},
    };
    for (const Case& c : cases) {
        // A fresh capture per case keeps one case's warning out of the next.
        engine::ScopedLogCapture log;
        Task<void> task;
        {
            // Ends with the inner scope, before the frame steps. In the dropped case neither
            // setter ran, so its destruction cancels the task and logs the warning.
            CompletionSource<> source;
            task = source.GetTask();
            if (c.end == End::Exception) {
                source.SetException(std::make_exception_ptr(std::runtime_error("no such asset")));
            }
            if (c.end == End::Canceled) source.SetCanceled();
        }
        player.StepFrames(1);
        ASSERT_TRUE(task.IsCompleted()) << c.what;
        EXPECT_EQ(task.IsFaulted(), c.faulted) << c.what;
        EXPECT_EQ(task.IsCanceled(), c.canceled) << c.what;
        EXPECT_EQ(log->Contains("CompletionSource: dropped without a result"), c.warned) << c.what;
        (void)task.Exception();
    }
}

}  // namespace
