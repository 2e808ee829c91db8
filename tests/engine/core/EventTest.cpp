/*
 * Pins down how engine::Event keeps and calls its listeners, and what a Connection to one of them
 * can still do later. Add replaces an equal listener and Append keeps both; each returns a
 * connection through which the subscription can be checked or ended. Much of the code changes the
 * list from inside a running raise: two tables pair such a change with the calls expected from
 * that raise and from the next. Other tests cover captures that must outlive a removal, stale
 * connections, an event destroyed by its own listener, and listeners that throw.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Connection;
using engine::Delegate;
using engine::Event;
using engine::Listeners;
using engine::ScopedConnection;

using IntDelegate = Delegate<void(int)>;

// The owner raises; what it hands out to subscribers cannot.
template <class T>
concept CanRaise = requires(T& t) {
    // Raise is tried without arguments, so the assertions below use void() signatures. With
    // void(int) the requirement would fail on the missing argument, and the check on Listeners
    // would prove nothing.
    t.Raise();
};
static_assert(CanRaise<Event<void()>>);
static_assert(!CanRaise<Listeners<void()>>);

// --- events ---------------------------------------------------------------------------------

TEST(Event, RaisesInOrderAndNeverHoldsACallbackTwice) {
    std::vector<std::string> trace;
    Event<void(int)> event;
    struct Listener {
        std::vector<std::string>* trace;
        std::string name;
        void On(int n) { trace->push_back(name + std::to_string(n)); }
    } a{&trace, "a"}, b{&trace, "b"};

    event.Add({&a, &Listener::On});
    event.Add({&b, &Listener::On});
    event.Add({&a, &Listener::On});  // moves a to the end
    EXPECT_EQ(event.Count(), 2u);
    event.Raise(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"b1", "a1"}));

    EXPECT_TRUE(event.Remove({&b, &Listener::On}));
    EXPECT_FALSE(event.Remove({&b, &Listener::On}));
    event.Add(IntDelegate::FromKey("k", [&](int n) { trace.push_back("k" + std::to_string(n)); }));
    // Equality goes by the key, so this lambda takes the place of the one above although it is
    // different code. The raise therefore gives K2 and no k2.
    event.Add(IntDelegate::FromKey("k", [&](int n) { trace.push_back("K" + std::to_string(n)); }));
    trace.clear();
    event.Raise(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"a2", "K2"}));

    event.Clear();
    EXPECT_EQ(event.Count(), 0u);
    event.Add(IntDelegate());  // an empty delegate is not listed
    EXPECT_EQ(event.Count(), 0u);
}

TEST(Event, ConnectionsReleaseTheirSubscription) {
    Event<void()> event;
    int calls = 0;
    Connection c = event.Add([&] { ++calls; });
    EXPECT_TRUE(c.Connected());
    {
        ScopedConnection scoped = event.Add([&] { calls += 10; });
        // Both listeners run: 1 + 10 = 11. When scoped leaves its block its listener is gone, so
        // the next raise adds just 1 and gives 12.
        event.Raise();
        EXPECT_EQ(calls, 11);
    }
    event.Raise();
    EXPECT_EQ(calls, 12);
    c.Disconnect();
    EXPECT_FALSE(c.Connected());
    c.Disconnect();  // harmless again
    event.Raise();
    EXPECT_EQ(calls, 12);

    // A connection whose listener was replaced by an equal one no longer owns a listener.
    Connection first = event.Add(Delegate<void()>::FromKey("same", [&] { ++calls; }));
    Connection second = event.Add(Delegate<void()>::FromKey("same", [&] { ++calls; }));
    EXPECT_FALSE(first.Connected());
    first.Disconnect();
    EXPECT_EQ(event.Count(), 1u);
    EXPECT_TRUE(second.Connected());

    // Connections outlive their event safely.
    ScopedConnection outliving;
    {
        Event<void()> shortLived;
        outliving = shortLived.Add([] {});
    }
    EXPECT_FALSE(outliving.Connected());
}

// What listener 1 does during the first raise, and the calls seen over two raises.
struct ChangeCase {
    const char* name;
    // Receives the event, the connections of listeners 1, 2 and 3 at indexes 0, 1 and 2, and the
    // call record. The rows that add a listener store its connection in the vector, because a
    // ScopedConnection that went out of scope would end the subscription before the second raise.
    std::function<void(Event<void()>&, std::vector<ScopedConnection>&, std::vector<int>&)> change;
    std::vector<int> firstRaise;
    std::vector<int> secondRaise;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
// dumping its bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class EventChangedWhileRaised : public testing::TestWithParam<ChangeCase> {};

TEST_P(EventChangedWhileRaised, FollowsTheRules) {
    const ChangeCase& c = GetParam();
    auto event = std::make_unique<Event<void()>>();
    std::vector<int> calls;
    std::vector<ScopedConnection> connections;
    // Limits the change to the first call of listener 1. Without it the second raise would apply
    // the change again, and the cases that raise from inside would recurse without end.
    bool changed = false;
    Event<void()>* ev = event.get();
    connections.emplace_back(ev->Add(Delegate<void()>::FromKey("1", [&, ev] {
        calls.push_back(1);
        if (!changed) {
            changed = true;
            c.change(*ev, connections, calls);
        }
    })));
    connections.emplace_back(ev->Add(Delegate<void()>::FromKey("2", [&] { calls.push_back(2); })));
    connections.emplace_back(ev->Add(Delegate<void()>::FromKey("3", [&] { calls.push_back(3); })));

    event->Raise();
    EXPECT_EQ(calls, c.firstRaise);
    calls.clear();
    event->Raise();
    EXPECT_EQ(calls, c.secondRaise);
}

// Two rules run through these rows. A removal counts at once, even in the raise under way:
// disconnecting 2 gives 1, 3 in both raises. An addition waits until the outermost raise has
// ended: adding 4 gives 1, 2, 3 first and 1, 2, 3, 4 afterwards.
INSTANTIATE_TEST_SUITE_P(
    Event, EventChangedWhileRaised,
    testing::Values(
        ChangeCase{"nothing", [](auto&, auto&, auto&) {}, {1, 2, 3}, {1, 2, 3}},
        ChangeCase{"add",
                   [](auto& ev, auto& conns, auto& calls) {
                       conns.emplace_back(ev.Add(
                           Delegate<void()>::FromKey("4", [&calls] { calls.push_back(4); })));
                   },
                   {1, 2, 3},
                   {1, 2, 3, 4}},
        ChangeCase{"remove a later listener",
                   [](auto& ev, auto&, auto&) { ev.Remove(Delegate<void()>::FromKey("3", [] {})); },
                   {1, 2},
                   {1, 2}},
        ChangeCase{"remove itself",
                   [](auto& ev, auto&, auto&) { ev.Remove(Delegate<void()>::FromKey("1", [] {})); },
                   {1, 2, 3},
                   {2, 3}},
        ChangeCase{"disconnect a later listener",
                   [](auto&, auto& conns, auto&) { conns[1].Disconnect(); },
                   {1, 3},
                   {1, 3}},
        ChangeCase{"re-add a later listener moves it behind",
                   [](auto& ev, auto& conns, auto& calls) {
                       // An equal Add is a removal and an addition in one. The old 2 goes at once,
                       // so the running raise calls 1 and 3, and its replacement, which records
                       // 22, comes last in the next raise.
                       conns.emplace_back(ev.Add(
                           Delegate<void()>::FromKey("2", [&calls] { calls.push_back(22); })));
                   },
                   {1, 3},
                   {1, 3, 22}},
        ChangeCase{"clear", [](auto& ev, auto&, auto&) { ev.Clear(); }, {1}, {}},
        ChangeCase{"raise again inside",
                   [](auto& ev, auto&, auto&) { ev.Raise(); },
                   {1, 1, 2, 3, 2, 3},
                   {1, 2, 3}},
        ChangeCase{"add, then raise again inside: the nested raise waits too",
                   [](auto& ev, auto& conns, auto& calls) {
                       conns.emplace_back(ev.Add(
                           Delegate<void()>::FromKey("4", [&calls] { calls.push_back(4); })));
                       // Listener 1 records 1 and adds 4, then the nested raise calls 1, 2, 3, and
                       // the outer one goes on with 2, 3. Listener 4 misses both, since the outer
                       // raise is still running when the nested one ends.
                       ev.Raise();
                   },
                   {1, 1, 2, 3, 2, 3},
                   {1, 2, 3, 4}},
        ChangeCase{"disconnect itself",
                   [](auto&, auto& conns, auto&) { conns[0].Disconnect(); },
                   {1, 2, 3},
                   {2, 3}},
        ChangeCase{"append an equal listener keeps both",
                   [](auto& ev, auto& conns, auto& calls) {
                       conns.emplace_back(ev.Append(
                           Delegate<void()>::FromKey("2", [&calls] { calls.push_back(22); })));
                   },
                   {1, 2, 3},
                   {1, 2, 3, 22}},
        ChangeCase{"add, then remove the added one",
                   [](auto& ev, auto& conns, auto& calls) {
                       conns.emplace_back(ev.Add(
                           Delegate<void()>::FromKey("4", [&calls] { calls.push_back(4); })));
                       conns.back().Disconnect();
                   },
                   {1, 2, 3},
                   {1, 2, 3}},
        ChangeCase{"clear, then add",
                   [](auto& ev, auto& conns, auto& calls) {
                       // Clear drops 2 and 3 from the running raise, but not what is added after
                       // it: 4 is called in the second raise, alone.
                       ev.Clear();
                       conns.emplace_back(ev.Add(
                           Delegate<void()>::FromKey("4", [&calls] { calls.push_back(4); })));
                   },
                   {1},
                   {4}}));

// The raise that reaches listeners added during it: what listener 1 (of 1, 2, 3) does during the
// first raise, and the calls of two raises.
struct ReachingCase {
    const char* name;
    // Takes plain connections, unlike ChangeCase. These do not end the subscription when they are
    // destroyed, so the vector just gives the changes something to disconnect by index.
    std::function<void(Event<void()>&, std::vector<Connection>&, std::vector<int>&)> change;
    std::vector<int> firstRaise;
    std::vector<int> secondRaise;
};

TEST(Event, RaiseReachingAddedCallsWhatIsAddedBeforeTheLastListener) {
    auto add = [](Event<void()>& ev, std::vector<Connection>& conns, std::vector<int>& calls,
                  int n) { conns.push_back(ev.Append([&calls, n] { calls.push_back(n); })); };
    const std::vector<ReachingCase> cases = {
        {"add",
         [&](auto& ev, auto& conns, auto& calls) { add(ev, conns, calls, 4); },
         {1, 2, 3, 4},
         {1, 2, 3, 4}},
        {"add, then remove the added one",
         [&](auto& ev, auto& conns, auto& calls) {
             add(ev, conns, calls, 4);
             conns.back().Disconnect();
         },
         {1, 2, 3},
         {1, 2, 3}},
        {"remove the rest, then add: the walk passes the removed ones",
         [&](auto& ev, auto& conns, auto& calls) {
             // Listener 1 is called while 2 and 3 still follow it, so it is not the last. Removing
             // them does not end the walk, which passes their places and reaches 4.
             conns[1].Disconnect();
             conns[2].Disconnect();
             add(ev, conns, calls, 4);
         },
         {1, 4},
         {1, 4}},
        {"clear, then add",
         [&](auto& ev, auto& conns, auto& calls) {
             ev.Clear();
             add(ev, conns, calls, 4);
         },
         {1, 4},
         {4}},
        {"add, then raise again inside: the nested raise reaches it too",
         [&](auto& ev, auto& conns, auto& calls) {
             add(ev, conns, calls, 4);
             // Gives 1 from the outer raise, 1, 2, 3, 4 from the nested one and then 2, 3, 4 from
             // the outer one again: both reach the added listener.
             ev.RaiseCatchingReachingAdded(nullptr);
         },
         {1, 1, 2, 3, 4, 2, 3, 4},
         {1, 2, 3, 4}},
        {"add one that adds on every call: its addition waits while it is the last",
         [&](auto& ev, auto& conns, auto& calls) {
             // In the first raise 4 is last when it is called, so the 5 it adds has to wait. In
             // the second raise that 5 stands behind it, so 4 is no longer last and the further 5
             // it adds is reached too, which gives 5, 5.
             conns.push_back(ev.Append([&ev, &conns, &calls, add] {
                 calls.push_back(4);
                 add(ev, conns, calls, 5);
             }));
         },
         {1, 2, 3, 4},
         {1, 2, 3, 4, 5, 5}},
    };
    for (const ReachingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Event<void()> event;
        std::vector<Connection> connections;
        std::vector<int> calls;
        bool changed = false;
        connections.push_back(event.Append([&] {
            calls.push_back(1);
            if (!changed) {
                changed = true;
                c.change(event, connections, calls);
            }
        }));
        add(event, connections, calls, 2);
        add(event, connections, calls, 3);
        event.RaiseCatchingReachingAdded(nullptr);
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        event.RaiseCatchingReachingAdded(nullptr);
        EXPECT_EQ(calls, c.secondRaise);
    }
}

TEST(Event, AListenerAddedAndCalledInARaiseKeepsItsCapturesWhenItEndsItself) {
    Event<void()> event;
    std::vector<std::string> seen;
    Connection added;
    event.Append([&] {
        if (added.Connected()) return;
        // Its successor is there when it is called, so the walk reaches the added listener.
        added = event.Append([&, text = std::string(64, 'x')] {
            added.Disconnect();
            for (int i = 0; i < 64; ++i) event.Append([] {});  // the added ones grow meanwhile
            seen.push_back(text);
        });
    });
    // Gives the listener above a successor. If that one were the last, what it adds would wait for
    // the next raise and seen would stay empty.
    event.Append([] {});
    event.RaiseCatchingReachingAdded(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{std::string(64, 'x')});
    EXPECT_EQ(event.Count(), 2u + 64u);
}

// Counts the copies made of it, so that a test can see whether a raise copies its listeners.
struct CopyCounted {
    // Pointers rather than numbers, so that all duplicates of a listener report to the same two
    // counters of the test.
    int* copies;
    int* calls;
    CopyCounted(int* c, int* n) : copies(c), calls(n) {}
    CopyCounted(const CopyCounted& other) : copies(other.copies), calls(other.calls) { ++*copies; }
    CopyCounted(CopyCounted&&) noexcept = default;
    void operator()(int) const { ++*calls; }
};

TEST(Event, RaisesCallListenersWhereTheyAreListed) {
    int copies = 0;
    int calls = 0;
    Event<void(int)> event;
    event.Add(IntDelegate(CopyCounted(&copies, &calls)));
    event.Append(IntDelegate(CopyCounted(&copies, &calls)));
    // Setting up the two delegates may copy, so counting starts here. Two listeners in two raises
    // make 4 calls, and none of them may cost a copy.
    copies = 0;
    event.Raise(1);
    event.RaiseCatching(nullptr, 2);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(copies, 0);
}

TEST(Event, ListenerThatEndsItsSubscriptionStillHasItsCaptures) {
    Event<void()> event;
    std::vector<std::string> seen;
    Connection self;
    // self is declared first because the lambda refers to it, and it is assigned before the raise
    // that reads it. Both the disconnect and the clear would remove the running listener, so the
    // second raise calls nothing and seen keeps one entry.
    self = event.Add([&, text = std::string(64, 'x')] {
        self.Disconnect();
        event.Clear();
        seen.push_back(text);  // the callable outlives its removal until the raise ends
    });
    event.Raise();
    event.Raise();
    EXPECT_EQ(seen, std::vector<std::string>{std::string(64, 'x')});
}

TEST(Event, AppendKeepsEqualListeners) {
    std::vector<std::string> trace;
    struct Listener {
        std::vector<std::string>* trace;
        void On(int n) { trace->push_back(std::to_string(n)); }
    } listener{&trace};
    Event<void(int)> event;
    Connection first = event.Append({&listener, &Listener::On});
    Connection second = event.Append({&listener, &Listener::On});
    event.Raise(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"1", "1"}));

    EXPECT_TRUE(event.Remove({&listener, &Listener::On}));  // the earliest goes
    EXPECT_FALSE(first.Connected());
    EXPECT_TRUE(second.Connected());

    // An empty delegate appended counts and can be removed; raises skip it.
    Connection empty = event.Append(IntDelegate());
    EXPECT_EQ(event.Count(), 2u);
    trace.clear();
    event.Raise(2);
    EXPECT_EQ(trace, std::vector<std::string>{"2"});
    EXPECT_TRUE(event.Remove(empty));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, FindsTheListenerOfAConnectionOfItsOwnSignature) {
    Event<void(int)> event;
    int seen = 0;
    const Connection listed = event.Append([&](int n) { seen = n; });
    const Connection empty = event.Append(IntDelegate());
    Connection addedDuringRaise;
    event.Append([&](int) {
        if (!addedDuringRaise.Connected()) addedDuringRaise = event.Append([](int) {});
        // Listed, though not called before the raise ends.
        EXPECT_NE(Listeners<void(int)>::Find(addedDuringRaise), nullptr);
    });
    event.Raise(0);

    const IntDelegate* found = Listeners<void(int)>::Find(listed);
    ASSERT_NE(found, nullptr);
    (*found)(4);
    EXPECT_EQ(seen, 4);
    ASSERT_NE(Listeners<void(int)>::Find(empty), nullptr);
    // The pointer is set but the delegate behind it is empty, which tells a listed empty listener
    // from a connection that has no listener, where Find gives null.
    EXPECT_FALSE(*Listeners<void(int)>::Find(empty));
    EXPECT_EQ(Listeners<void()>::Find(listed), nullptr) << "a list of another signature";
    EXPECT_EQ(Listeners<void(int)>::Find(Connection()), nullptr);
}

TEST(Event, RemovesAConnectionOnlyFromItsOwnList) {
    Event<void()> a;
    Event<void()> b;
    Connection inA = a.Add([] {});
    b.Add([] {});
    // inA and b's listener are each the first in their event, so a match by position alone would
    // remove the wrong one.
    EXPECT_FALSE(b.Remove(inA));
    EXPECT_EQ(b.Count(), 1u);
    EXPECT_TRUE(a.Remove(inA));
    EXPECT_FALSE(a.Remove(inA));
    EXPECT_FALSE(a.Remove(Connection()));
}

// How the first subscription ends; a second one is then made on the event (perhaps a new one in
// the same place), and the first subscription's stale connection must leave it alone.
struct StaleCase {
    const char* name;
    std::function<void(std::unique_ptr<Event<void()>>&, Connection&)> end;
};

TEST(Event, StaleConnectionsDoNothing) {
    const std::vector<StaleCase> cases = {
        {"disconnected", [](auto&, Connection& c) { Connection(c).Disconnect(); }},
        {"removed by its delegate",
         [](auto& ev, Connection&) { ev->Remove(Delegate<void()>::FromKey("first", [] {})); }},
        {"replaced by an equal add",
         [](auto& ev, Connection&) { ev->Add(Delegate<void()>::FromKey("first", [] {})); }},
        {"cleared", [](auto& ev, Connection&) { ev->Clear(); }},
        {"event destroyed, another made",
         [](auto& ev, Connection&) { ev = std::make_unique<Event<void()>>(); }},
        {"removed during a raise",
         [](auto& ev, Connection& c) {
             // remover is appended behind first, so first has already been called when the raise
             // reaches remover, which then removes it. remover is scoped to this lambda and leaves
             // nothing behind.
             Event<void()>* raw = ev.get();
             ScopedConnection remover = raw->Append([raw, c] { raw->Remove(c); });
             raw->Raise();
         }},
    };
    for (const StaleCase& c : cases) {
        auto event = std::make_unique<Event<void()>>();
        Connection first = event->Add(Delegate<void()>::FromKey("first", [] {}));
        c.end(event, first);
        // Some cases leave a listener behind, such as the equal one that replaced first. Clearing
        // makes second the sole listener, so one raise must give exactly one call.
        event->Clear();
        int calls = 0;
        Connection second = event->Add([&] { ++calls; });  // may take the freed slot

        EXPECT_FALSE(first.Connected()) << c.name;
        EXPECT_EQ(Listeners<void()>::Find(first), nullptr) << c.name;
        EXPECT_NE(Listeners<void()>::Find(second), nullptr) << c.name;
        first.Disconnect();
        EXPECT_FALSE(event->Remove(first)) << c.name;
        EXPECT_TRUE(second.Connected()) << c.name;
        event->Raise();
        EXPECT_EQ(calls, 1) << c.name;
    }
}

TEST(Event, ListenerMayDestroyTheEvent) {
    auto event = std::make_unique<Event<void()>>();
    std::vector<int> calls;
    event->Add([&] {
        calls.push_back(1);
        // The raise must not touch the event after this listener returns: it stops here, and
        // listener 2 is not called.
        event.reset();
    });
    event->Add([&] { calls.push_back(2); });
    event->Raise();
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_EQ(event, nullptr);
}

TEST(Event, ExceptionsPropagateOrAreHandedToTheHandler) {
    Event<void(int)> event;
    std::vector<int> calls;
    event.Add([&](int) { calls.push_back(1); });
    event.Add([&](int n) {
        calls.push_back(2);
        if (n > 0) throw std::runtime_error("listener failed");
    });
    event.Add([&](int) { calls.push_back(3); });

    EXPECT_THROW(event.Raise(1), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    // The event is in order after the exception: changes apply at once again.
    calls.clear();
    event.Raise(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    calls.clear();
    std::vector<std::string> errors;
    // The handler comes first and the event's argument after it. It receives the exception of
    // listener 2, and the raise then goes on to 3.
    event.RaiseCatching(
        [&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                errors.emplace_back(ex.what());
            }
        },
        1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(errors, std::vector<std::string>{"listener failed"});

    engine::ScopedLogCapture capture;
    calls.clear();
    // With no handler the exception goes to the error log, and the raise still reaches listener 3.
    event.RaiseCatching(nullptr, 1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(
        capture->Has(engine::LogLevel::Error, "Exception in event listener: listener failed"));
}

}  // namespace
