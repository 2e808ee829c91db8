/*
 * Exercises a dispose-once base class and several object pools. Objects are taken out, marked or
 * remembered by address, and handed back, so that a later take shows whether one was reused or
 * made anew. Counting callbacks record how many objects were created, reset or disposed and in
 * which order. The last test replaces the clock to check a pool that takes its objects back by
 * itself when the time changes.
 */
#include "foundation/ObjectPools.h"

#include "engine/core/Log.h"
#include "foundation/Disposer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace LumoFramework;

struct Item {
    int value = 0;
};

TEST(Disposer, DisposesOnceAndAnswersTrueOnlyForThatCall) {
    // The counter lives outside the object, so the test sees how often the hook ran.
    struct Counted : Disposer {
        int* calls;
        explicit Counted(int* c) : calls(c) {}
        void OnDispose() override { ++*calls; }
    };
    int calls = 0;
    Counted disposer(&calls);
    EXPECT_FALSE(disposer.Disposed());
    EXPECT_TRUE(disposer.Dispose());
    EXPECT_TRUE(disposer.Disposed());
    EXPECT_FALSE(disposer.Dispose());
    EXPECT_EQ(calls, 1);
}

TEST(ObjectPool, CountsWhatItMadeAndWhatIsOut) {
    std::vector<std::string> actions;
    // The get callback also runs for a reused object, while the reset to 0 happens on release.
    ObjectPool<Item> pool([&](Item&) { actions.push_back("get"); },
                          [&](Item& item) {
                              actions.push_back("release");
                              item.value = 0;
                          });
    auto a = pool.Get();
    auto b = pool.Get();
    EXPECT_EQ(pool.countAll(), 2);
    EXPECT_EQ(pool.countActive(), 2);
    a->value = 7;
    // The address is kept because the handle is about to be moved away.
    Item* const first = a.get();
    pool.Release(std::move(a));
    EXPECT_EQ(pool.countInactive(), 1);
    // Active is what was made minus what lies in the pool: 2 - 1 = 1.
    EXPECT_EQ(pool.countActive(), 1);

    auto c = pool.Get();  // reused, not made
    EXPECT_EQ(c.get(), first);
    EXPECT_EQ(c->value, 0);
    EXPECT_EQ(pool.countAll(), 2);
    EXPECT_EQ(actions, (std::vector<std::string>{"get", "get", "release", "get"}));
    pool.Release(std::move(b));
    pool.Release(std::move(c));
}

TEST(ObjectPool, EmptyHandleHandedBackIsLoggedAndNotCounted) {
    ObjectPool<Item> pool;
    auto item = pool.Get();
    // The move leaves the handle empty, so the second release below hands back nothing.
    pool.Release(std::move(item));
    // Starts after the valid release, so the one error counted belongs to the empty handle.
    engine::ScopedLogCapture capture;
    pool.Release(std::move(item));
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(pool.countInactive(), 1);
}

// Records the order in which pooled objects are disposed.
struct DisposableItem : Disposer {
    // The log is borrowed and has to outlive the item.
    explicit DisposableItem(int id, std::vector<int>* log) : id(id), log(log) {}
    void OnDispose() override { log->push_back(id); }
    int id;
    std::vector<int>* log;
};

// A cache whose create callback counts what it made.
class CountingCache : public ::testing::Test {
protected:
    // Declared before the cache, whose create callback writes to it.
    int made = 0;
    ObjCache<Item> cache{[this] {
                             ++made;
                             return std::make_unique<Item>();
                         },
                         3};
};

TEST_F(CountingCache, GetReusesPutObjectsAndMakesNewOnesWhenEmpty) {
    auto a = cache.Get();
    Item* const first = a.get();
    cache.Put(std::move(a));
    // This handle is a temporary that is not put back, so the cache is empty again and the next
    // Get makes a second object.
    EXPECT_EQ(cache.Get().get(), first);
    auto b = cache.Get();
    EXPECT_EQ(made, 2);
    cache.Put(std::move(b));
}

TEST_F(CountingCache, ClearWithoutActionEmptiesThePool) {
    auto a = cache.Get();
    auto b = cache.Get();
    cache.Put(std::move(a));
    cache.Put(std::move(b));
    // A default-constructed action is empty: the objects are dropped without being handed to a
    // callback.
    cache.Clear(ObjCache<Item>::DisposeAction());
    (void)cache.Get();
    EXPECT_EQ(made, 3);  // the pool was empty: a new object was made
}

TEST(ObjCache, ClearDisposesTopFirstOnlyWhenAsked) {
    // Declared before the cache, so it still exists when the cache is destroyed.
    std::vector<int> disposed;
    int nextId = 0;
    ObjCache<DisposableItem> cache(
        [&] { return std::make_unique<DisposableItem>(++nextId, &disposed); }, 0);
    auto one = cache.Get();
    auto two = cache.Get();
    cache.Put(std::move(one));
    cache.Put(std::move(two));
    cache.Clear(true);
    // The last object put back is on top, so id 2 is disposed before id 1.
    EXPECT_EQ(disposed, (std::vector<int>{2, 1}));

    // The cache is empty here, so this makes a third object and stores it. Clearing with false
    // drops it without a dispose, and the list stays at two entries.
    cache.Put(cache.Get());
    cache.Clear(false);
    EXPECT_EQ(disposed.size(), 2u);
}

TEST(ObjCache, ClearWithActionHandsOverEveryObjectTopFirst) {
    SimplePool<Item> pool(5);
    for (int value : {1, 2, 3}) {
        auto item = std::make_unique<Item>();
        item->value = value;
        pool.Put(std::move(item));
    }
    std::vector<int> seen;
    // The callback receives ownership, so each object is freed when its call ends.
    pool.Clear([&](std::unique_ptr<Item> item) { seen.push_back(item->value); });
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(pool.Get()->value, 0);  // empty: a new default object
}

class FakeTime : public ITimeProvider {
public:
    int32_t Time() const override { return now; }
    // The test moves the time by writing this field; it does not advance by itself.
    int32_t now = 10;
};

// The integer time may run up to its largest value and wrap to the smallest: an object handed
// out just before the wrap comes back at the next time all the same, and not before.
TEST(AutoRecycleObjPool, ObjectsComeBackAtTheNextTime) {
    // Adds in unsigned arithmetic, where wrapping is defined: the largest value plus 1 gives the
    // smallest. The same sum in signed arithmetic would be undefined.
    const auto after = [](int32_t t, uint32_t steps) {
        return static_cast<int32_t>(static_cast<uint32_t>(t) + steps);
    };
    // An ordinary time, one that wraps at the first step, and a negative one.
    for (const int32_t start : {int32_t{10}, std::numeric_limits<int32_t>::max(), int32_t{-7}}) {
        SCOPED_TRACE(start);
        FakeTime time;
        time.now = start;
        int made = 0;
        std::vector<int> cleared;
        AutoRecycleObjPool<Item> pool(
            time, [&] { return Item{++made}; }, [&](Item& item) { cleared.push_back(item.value); });

        // Both are taken at the same time, so the second Get may not recycle the first object;
        // their addresses differ.
        Item& a = pool.Get();
        Item& b = pool.Get();
        EXPECT_NE(&a, &b);
        EXPECT_TRUE(cleared.empty());

        time.now = after(start, 1);
        Item& c = pool.Get();
        EXPECT_EQ(cleared.size(), 2u);  // both came back before one was handed out again
        EXPECT_TRUE(&c == &a || &c == &b);
        // The third Get reused an object, so the create callback ran twice in all.
        EXPECT_EQ(made, 2);

        pool.SweepExpired();  // the same time again: nothing moves
        EXPECT_EQ(cleared.size(), 2u);
        time.now = after(start, 2);
        pool.SweepExpired();
        // The object taken at the previous time is the third one to come back.
        EXPECT_EQ(cleared.size(), 3u);
    }
}

}  // namespace
