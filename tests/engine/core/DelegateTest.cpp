/*
 * Checks engine::Delegate from three sides: when two delegates count as equal, what a call
 * reaches, and who owns the stored callable. The identity test runs a table of delegate pairs and
 * compares them in both directions, while the call test invokes delegates of several kinds and
 * looks at the side effects. The ownership check is a template run on a small and a large
 * callable, whose static counters show copies and leaks. The free functions share one global
 * counter, so the test that reads it resets it first.
 */
#include "engine/core/Delegate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Delegate;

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

// FreeA and FreeB move this in opposite directions, so a call that reached the wrong one would
// show in the sign.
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
    // One delegate is copied into both sides of a row below. Copies of a delegate made from a
    // plain lambda compare equal, whereas two delegates built separately from the same lambda do
    // not.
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
        // Asked both ways round, because equality has to be symmetric even between different
        // kinds, such as keyed against member.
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
    // The member pointer names Base::OnEvent, but the call is dispatched virtually, so the
    // override in Derived runs and hits goes from 0 to 1.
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

// --- storage --------------------------------------------------------------------------------

// Counts its live instances and its copies, and carries `Padding` bytes so that it is stored in
// the delegate or on the heap.
template <std::size_t Padding>
struct Tracked {
    // Being static members of a template, these counters are separate for each Padding, so the
    // one-byte and 64-byte runs cannot disturb each other.
    static inline int live = 0;
    static inline int copies = 0;
    std::array<unsigned char, Padding> padding{};
    int calls = 0;

    Tracked() { ++live; }
    Tracked(const Tracked& other) : padding(other.padding), calls(other.calls) {
        ++live;
        ++copies;
    }
    // A move adds a live instance but is not counted as a copy. The source still lowers live when
    // it is destroyed, so the balance returns to zero.
    Tracked(Tracked&& other) noexcept : padding(other.padding), calls(other.calls) { ++live; }
    ~Tracked() { --live; }
    int operator()() { return ++calls; }
};

// Each copy of a delegate owns its own callable; moving leaves the source empty; nothing leaks.
template <class Callable>
void CheckCallableOwnership() {
    Callable::live = 0;
    Callable::copies = 0;
    {
        Delegate<int()> first{Callable{}};
        EXPECT_EQ(first(), 1);
        EXPECT_EQ(first(), 2);  // the stored callable keeps its state between calls

        Delegate<int()> copy = first;
        // The count of one covers the construction of first as well: building it from a temporary
        // made no copy, and copying the delegate made exactly one.
        EXPECT_EQ(Callable::copies, 1);
        EXPECT_TRUE(copy == first);
        EXPECT_EQ(copy(), 3);
        EXPECT_EQ(first(), 3);  // the copy has its own state

        Delegate<int()> moved = std::move(first);
        EXPECT_FALSE(first);  // NOLINT: a moved-from delegate is empty on purpose
        EXPECT_TRUE(moved == copy);
        EXPECT_EQ(moved(), 4);

        // copy had reached 3 and moved 4. The assignment replaces copy's callable with a duplicate
        // at 4, so the next call returns 5; emptying moved then destroys its callable, which
        // leaves one alive.
        copy = moved;
        moved = Delegate<int()>();
        EXPECT_EQ(copy(), 5);
        EXPECT_EQ(Callable::live, 1);
    }
    EXPECT_EQ(Callable::live, 0);
}

TEST(Delegate, OwnsItsCallableInPlaceOrOnTheHeap) {
    {
        SCOPED_TRACE("small callable");
        CheckCallableOwnership<Tracked<1>>();
    }
    {
        SCOPED_TRACE("large callable");
        CheckCallableOwnership<Tracked<64>>();
    }

    // A callable whose result the signature drops.
    int calls = 0;
    Delegate<void()> dropsResult([&calls] { return ++calls; });
    dropsResult();
    EXPECT_EQ(calls, 1);

    // Keyed delegates keep key and callable through copies.
    std::string seen;
    const auto keyed = Delegate<void(const std::string&)>::FromKey(
        {&seen, "a name longer than the small-string room"},
        [&seen, suffix = std::string(40, '!')](const std::string& s) { seen = s + suffix; });
    Delegate<void(const std::string&)> keyedCopy = keyed;
    keyedCopy("x");
    EXPECT_EQ(seen, "x" + std::string(40, '!'));
    EXPECT_TRUE(keyedCopy == keyed);
}

}  // namespace
