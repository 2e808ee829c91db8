#include "engine/core/Delegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Connection;
using engine::Delegate;
using engine::Event;
using engine::ScopedConnection;

struct Counter {
    int value = 0;
    void Add(int n) { value += n; }
    void Sub(int n) { value -= n; }
    int Get() const { return value; }
};

struct Base {
    virtual ~Base() = default;
    virtual void OnEvent(int) {}
    int hits = 0;
};
struct Derived : Base {
    void OnEvent(int) override { ++hits; }
};

int g_freeCalls = 0;
void FreeA(int n) {
    g_freeCalls += n;
}
void FreeB(int n) {
    g_freeCalls -= n;
}

using IntDelegate = Delegate<void(int)>;

// --- identity -------------------------------------------------------------------------------

TEST(Delegate, IdentityNamesTheCallback) {
    Counter c1, c2;
    Derived derived;
    auto lambda = [](int) {};
    const IntDelegate plain(lambda);
    struct Case {
        const char* name;
        IntDelegate a;
        IntDelegate b;
        bool equal;
    };
    std::vector<Case> cases = {
        {"same object and member", {&c1, &Counter::Add}, {&c1, &Counter::Add}, true},
        {"other member", {&c1, &Counter::Add}, {&c1, &Counter::Sub}, false},
        {"other object", {&c1, &Counter::Add}, {&c2, &Counter::Add}, false},
        {"base method through derived",
         {&derived, &Base::OnEvent},
         {static_cast<Base*>(&derived), &Base::OnEvent},
         true},
        {"same free function", IntDelegate(&FreeA), IntDelegate(FreeA), true},
        {"other free function", IntDelegate(&FreeA), IntDelegate(&FreeB), false},
        {"same key, other callables", IntDelegate::FromKey("volume", [](int) {}),
         IntDelegate::FromKey("volume", [](int) { ++g_freeCalls; }), true},
        {"other key", IntDelegate::FromKey("volume", lambda), IntDelegate::FromKey("music", lambda),
         false},
        {"same name, other owner", IntDelegate::FromKey({&c1, "changed"}, lambda),
         IntDelegate::FromKey({&c2, "changed"}, lambda), false},
        {"same name and owner", IntDelegate::FromKey({&c1, "changed"}, lambda),
         IntDelegate::FromKey({&c1, "changed"}, lambda), true},
        {"copy of a plain lambda", plain, plain, true},
        {"same lambda, two delegates", IntDelegate(lambda), IntDelegate(lambda), false},
        {"keyed against member", IntDelegate::FromKey("x", lambda), {&c1, &Counter::Add}, false},
        {"both empty", IntDelegate(), IntDelegate(), true},
        {"empty against function", IntDelegate(), IntDelegate(&FreeA), false},
    };
    // One lambda expression evaluated twice (a subscription made in a loop) is two callbacks.
    std::vector<IntDelegate> fromLoop;
    for (int i = 0; i < 2; ++i) fromLoop.emplace_back([](int) {});
    cases.push_back({"captureless lambda from a loop", fromLoop[0], fromLoop[1], false});

    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
    }
}

TEST(Delegate, CallsWhatItNames) {
    Counter counter;
    IntDelegate add(&counter, &Counter::Add);
    add(5);
    EXPECT_EQ(counter.value, 5);

    const Counter& constCounter = counter;
    Delegate<int()> get(&constCounter, &Counter::Get);
    EXPECT_EQ(get(), 5);

    Derived derived;
    IntDelegate virtualCall(static_cast<Base*>(&derived), &Base::OnEvent);
    virtualCall(0);
    EXPECT_EQ(derived.hits, 1);

    g_freeCalls = 0;
    IntDelegate free(&FreeA);
    free(3);
    EXPECT_EQ(g_freeCalls, 3);

    int captured = 0;
    Delegate<int(int)> doubler = Delegate<int(int)>::FromKey("double", [&](int n) {
        ++captured;
        return n * 2;
    });
    EXPECT_EQ(doubler(21), 42);
    EXPECT_EQ(captured, 1);

    IntDelegate empty;
    EXPECT_FALSE(empty);
    EXPECT_THROW(empty(1), std::bad_function_call);
}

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
    std::function<void(Event<void()>&, std::vector<ScopedConnection>&, std::vector<int>&)> change;
    std::vector<int> firstRaise;
    std::vector<int> secondRaise;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class EventChangedWhileRaised : public testing::TestWithParam<ChangeCase> {};

TEST_P(EventChangedWhileRaised, FollowsTheRules) {
    const ChangeCase& c = GetParam();
    auto event = std::make_unique<Event<void()>>();
    std::vector<int> calls;
    std::vector<ScopedConnection> connections;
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
                       conns.emplace_back(ev.Add(
                           Delegate<void()>::FromKey("2", [&calls] { calls.push_back(22); })));
                   },
                   {1, 3},
                   {1, 3, 22}},
        ChangeCase{"clear", [](auto& ev, auto&, auto&) { ev.Clear(); }, {1}, {}},
        ChangeCase{"raise again inside",
                   [](auto& ev, auto&, auto&) { ev.Raise(); },
                   {1, 1, 2, 3, 2, 3},
                   {1, 2, 3}}));

TEST(Event, ListenerMayDestroyTheEvent) {
    auto event = std::make_unique<Event<void()>>();
    std::vector<int> calls;
    event->Add([&] {
        calls.push_back(1);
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
    event.RaiseCatching(nullptr, 1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(
        capture->Has(engine::LogLevel::Error, "Exception in event listener: listener failed"));
}

}  // namespace
