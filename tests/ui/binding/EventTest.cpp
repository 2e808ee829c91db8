/*
 * Exercises UI events by adding, removing and raising handlers, by clearing the event, and by
 * using handles whose handler is already gone. Most tests build an event on the spot, let each
 * handler append a string to a list or bump a counter, raise the event, and compare the result
 * with the expected calls. Cases that differ in one action sit in tables whose rows carry that
 * action as a function, so a new case is a new row. Warnings and errors are compared as whole
 * lists, so the table tests clear the log at the start of each row that compares it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "ui/binding/UIEvent.h"

namespace bindingtest {
namespace {

using namespace LumoBind;

// The whole warning a raise logs when the event has no handler list; the event's name comes first,
// so events in the table must use u_EventPick.
const std::string kNoHandlers = "u_EventPick 未绑定任何事件";

// What is done to a new event before it is raised once and cleared twice.
struct ListCase {
    const char* what;
    std::function<void(UIEventP0&)> before;
    // Also decides the list check: a raise warns exactly when UIEventDelegates() is null.
    bool warns;
    // Result of the first Clear() after the raise; a second Clear() must return false in every
    // row.
    bool firstClear;
};

// An emptied list is not the same as no list. After one add and its remove the raise is silent and
// Clear() still returns true, while an untouched event warns and its Clear() returns false.
TEST_F(BindingTest, AnEventHasAHandlerListFromItsFirstAddOrRemoveUntilItIsCleared) {
    const ListCase cases[] = {
        {"new", [](UIEventP0&) {}, true, false},
        {"one add and its remove", [](UIEventP0& e) { e.Remove(e.Add([] {})); }, false, true},
        {"a remove only", [](UIEventP0& e) { EXPECT_FALSE(e.Remove(UIEventHandleP0())); }, false,
         true},
        {"cleared after an add",
         [](UIEventP0& e) {
             e.Add([] {});
             EXPECT_TRUE(e.Clear());
         },
         true, false},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        UIEventP0 event("u_EventPick");
        c.before(event);
        event.Invoke();
        EXPECT_EQ(Warnings(), c.warns ? Lines{kNoHandlers} : Lines{});
        EXPECT_EQ(event.UIEventDelegates() != nullptr, !c.warns);
        EXPECT_EQ(event.Clear(), c.firstClear);
        EXPECT_FALSE(event.Clear());
    }
}

// The empty handler gets a true handle and a place in the list, so Count() is 2, yet Invoke(1)
// runs only the second handler and calls ends at 1.
TEST_F(BindingTest, AnEmptyHandlerIsListedAfterAnErrorAndSkipped) {
    UIEventP1<std::int32_t> event("u_EventPick");
    int calls = 0;
    const auto empty = event.Add({});
    event.Add([&](std::int32_t) { ++calls; });
    EXPECT_EQ(Errors(), Lines{"u_EventPick 添加了一个空回调"});
    EXPECT_TRUE(empty);
    EXPECT_EQ(event.UIEventDelegates()->Count(), 2u);
    event.Invoke(1);
    EXPECT_EQ(calls, 1);
    // The pointer reaches the listed function object, which exists although it holds nothing to
    // call; hence one check on the pointer and another on what it points to.
    ASSERT_NE(empty.UIEventParamDelegate(), nullptr);
    EXPECT_FALSE(*empty.UIEventParamDelegate());
    EXPECT_TRUE(event.Remove(empty));

    log->Clear();
    // A default-made handle is an error to remove. A handle that was once valid is refused too,
    // but without a log line, as AStaleHandleDoesNothing shows.
    EXPECT_FALSE(event.Remove(UIEventHandleP1<std::int32_t>()));
    EXPECT_EQ(Errors(), Lines{"u_EventPick UIEventParamHandle == null"});
}

// A handler target with a member function: it joins its arguments, so (1, "a") is recorded as
// "1a". It borrows the list, which must outlive it.
struct Picker {
    Lines* calls;
    void OnPick(std::int32_t n, const std::string& s) { calls->push_back(std::to_string(n) + s); }
};

TEST_F(BindingTest, TheSameHandlerAddedTwiceRunsTwice) {
    Lines calls;
    Picker picker{&calls};
    UIEventP2<std::int32_t, std::string> event("u_EventPick");
    const auto first = event.Add({&picker, &Picker::OnPick});
    const auto second = event.Add({&picker, &Picker::OnPick});
    event.Invoke(1, "a");
    EXPECT_EQ(calls, (Lines{"1a", "1a"}));
    // Removal goes by handle and not by comparing target and method, so the equal second
    // registration stays and the next raise adds a single "2b".
    EXPECT_TRUE(event.Remove(first));
    event.Invoke(2, "b");
    EXPECT_EQ(calls, (Lines{"1a", "1a", "2b"}));
    EXPECT_TRUE(second.IsLinked());
}

// What the second of three handlers does during the first raise; the calls of two raises.
struct WalkCase {
    const char* what;
    // Gets the live handle list, where h[0] to h[2] belong to handlers 1 to 3 and a handler added
    // during the walk becomes h[3].
    std::function<void(UIEventP0&, std::vector<UIEventHandleP0>&, Lines&)> second;
    Lines calls;
    Lines errors;
};

// Each row is raised twice because a change made during the first walk may show fully only in the
// second: a handler that removes itself still leaves 1 2 3 at first, then 1 3.
TEST_F(BindingTest, HandlersMayChangeTheEventWhileItIsRaised) {
    const WalkCase cases[] = {
        {"throws: the rest still run",
         [](auto&, auto&, Lines&) { throw std::runtime_error("pick failed"); },
         {"1", "2", "3", "1", "2", "3"},
         {"pick failed", "pick failed"}},
        {"removes itself",
         [](auto& e, auto& h, Lines&) { e.Remove(h[1]); },
         {"1", "2", "3", "1", "3"},
         {}},
        {"disposes the next one",
         [](auto&, auto& h, Lines&) { h[2].Dispose(); },
         {"1", "2", "1", "2"},
         {}},
        {"adds one: the walk reaches it after the last one",
         [](auto& e, auto& h, Lines& calls) {
             // The size check limits this to one add over both raises, since the list already
             // holds four handles the second time.
             if (h.size() == 3) h.push_back(e.Add([&calls] { calls.push_back("added"); }));
         },
         {"1", "2", "3", "added", "1", "2", "3", "added"},
         {}},
        {"adds one and removes the last: the walk goes on to the added one",
         [](auto& e, auto& h, Lines& calls) {
             if (h.size() == 3) h.push_back(e.Add([&calls] { calls.push_back("added"); }));
             // Runs in both raises; the second time the handle is stale and Dispose() does
             // nothing.
             h[2].Dispose();
         },
         {"1", "2", "added", "1", "2", "added"},
         {}},
        {"adds one that removes itself when it runs",
         [](auto& e, auto& h, Lines& calls) {
             if (h.size() == 3) {
                 h.push_back(e.Add([&calls, &h] {
                     calls.push_back("added");
                     // Reached only after Add has returned and its handle was pushed, so h[3]
                     // exists by now. Disposing leaves the list at four entries, so the second
                     // raise adds nothing and ends at 3.
                     h[3].Dispose();
                 }));
             }
         },
         {"1", "2", "3", "added", "1", "2", "3"},
         {}},
        {"clears the event", [](auto& e, auto&, Lines&) { e.Clear(); }, {"1", "2"}, {}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        UIEventP0 event("u_EventPick");
        std::vector<UIEventHandleP0> handles;
        Lines calls;
        handles.push_back(event.Add([&] { calls.push_back("1"); }));
        handles.push_back(event.Add([&] {
            calls.push_back("2");
            c.second(event, handles, calls);
        }));
        handles.push_back(event.Add([&] { calls.push_back("3"); }));
        event.Invoke();
        // In the row that clears the event this raise finds no handler list. That is a warning and
        // not an error, so the calls stay at 1 2 and the error list stays empty.
        event.Invoke();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Errors(), c.errors);
    }
}

// The walk takes each handler's successor before calling it: what the last handler adds waits for
// the next raise, what an earlier one adds is reached, whether or not it was itself added in the
// walk.
TEST_F(BindingTest, AHandlerAddedByTheLastHandlerRunsFromTheNextRaise) {
    UIEventP0 event("u_EventPick");
    Lines calls;
    int adds = 0;
    event.Add([&] { calls.push_back("first"); });
    // A named std::function, so that the handler it adds can call it again. It is captured by
    // reference and must therefore outlive the raises.
    std::function<void()> addOne = [&] {
        const std::string name = "added" + std::to_string(++adds);
        // The name is copied because each handler needs its own; the counter and the call list are
        // shared.
        event.Add([&, name] {
            calls.push_back(name);
            if (adds < 3) addOne();
        });
    };
    event.Add([&] {
        calls.push_back("last");
        // True in the first raise only; from then on the chain grows from the added handlers until
        // adds is 3.
        if (adds == 0) addOne();
    });
    event.Invoke();
    EXPECT_EQ(calls, (Lines{"first", "last"}));
    calls.clear();
    event.Invoke();  // added1, now reached, is the last and adds added2
    EXPECT_EQ(calls, (Lines{"first", "last", "added1"}));
    calls.clear();
    event.Invoke();  // added1, no longer the last, adds added3, which this walk reaches
    EXPECT_EQ(calls, (Lines{"first", "last", "added1", "added2", "added3"}));
}

// Destroying the event from its own handler ends the walk: the second handler is not called, and
// the raise has to return without using the destroyed event.
TEST_F(BindingTest, AHandlerMayDestroyItsEvent) {
    auto event = std::make_unique<UIEventP0>("u_EventPick");
    Lines calls;
    event->Add([&] {
        calls.push_back("destroys");
        // Kept as the last statement, because the event that lists this handler is gone
        // afterwards.
        event.reset();
    });
    event->Add([&] { calls.push_back("after"); });
    event->Invoke();
    EXPECT_EQ(calls, Lines{"destroys"});
}

// How a first subscription ends before the event (or another of the same types) hands out a new
// one, perhaps in the same slot; the first handle is then stale.
struct StaleCase {
    const char* what;
    // Takes the owning pointer by reference, so a row can replace the event itself.
    std::function<void(std::unique_ptr<UIEventP0>&, UIEventHandleP0&)> end;
};

TEST_F(BindingTest, AStaleHandleDoesNothing) {
    const StaleCase cases[] = {
        {"the event was cleared", [](auto& e, auto&) { e->Clear(); }},
        {"removed", [](auto& e, auto& h) { e->Remove(h); }},
        {"disposed through a copy", [](auto&, auto& h) { UIEventHandleP0(h).Dispose(); }},
        {"the event was destroyed and another made",
         [](auto& e, auto&) { e = std::make_unique<UIEventP0>("u_EventOther"); }},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto event = std::make_unique<UIEventP0>("u_EventPick");
        UIEventHandleP0 first = event->Add([] {});
        c.end(event, first);
        // Drops whatever the row left, so every row adds the second handler to an event without
        // handlers.
        event->Clear();
        int calls = 0;
        const UIEventHandleP0 second = event->Add([&] { ++calls; });

        EXPECT_FALSE(first.IsLinked());
        EXPECT_EQ(first.UIEventParamDelegate(), nullptr);
        EXPECT_FALSE(event->Remove(first));
        // If a stale handle were matched by its slot alone, this would take out the second
        // handler. The checks that follow show it still linked and called once.
        first.Dispose();
        EXPECT_TRUE(second.IsLinked());
        event->Invoke();
        EXPECT_EQ(calls, 1);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BindingTest, AHandleNamesItsHandlerWhileItIsListed) {
    Lines calls;
    Picker picker{&calls};
    UIEventP2<std::int32_t, std::string> event("u_EventPick");
    auto handle = event.Add({&picker, &Picker::OnPick});
    ASSERT_NE(handle.UIEventParamDelegate(), nullptr);
    (*handle.UIEventParamDelegate())(4, "x");
    EXPECT_EQ(calls, Lines{"4x"});
    UIEventP2<std::int32_t, std::string> other("u_EventOther");
    // Both events have the same parameter types, so this compiles; the handle still belongs to the
    // first event only.
    EXPECT_FALSE(other.Remove(handle)) << "a handle of another event";
    handle.Dispose();
    handle.Dispose();
    EXPECT_EQ(handle.UIEventParamDelegate(), nullptr);
    EXPECT_FALSE(event.Remove(handle));
    // The list outlives its last handler, so it can still be asked for its count.
    EXPECT_EQ(event.UIEventDelegates()->Count(), 0u);
}

}  // namespace
}  // namespace bindingtest
