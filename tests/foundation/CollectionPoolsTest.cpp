/*
 * Exercises the static pools of lists, sets, maps, stacks, linked lists and string builders. Get
 * lends a collection through an owning handle; Put takes the handle by move, empties the
 * collection and keeps it for a later Get. Typed tests run the shared rules over five of the
 * pools, and separate tests cover what single pools add, such as returning a collection and
 * getting its contents in one call. The pools outlive a test, so each test hands back what it
 * took. The last one works on the list pool from four threads at once.
 */
#include "foundation/CollectionPools.h"

#include "engine/core/Log.h"
#include "tests/foundation/RunThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using namespace LumoFramework;

// How each static pool's collection is filled, so that one set of cases covers all five.
struct ListCase {
    using Pool = ListPool<int>;
    static void Fill(std::vector<int>& list) { list = {1, 2, 3}; }
};
struct HashSetCase {
    using Pool = HashSetPool<int>;
    static void Fill(std::unordered_set<int>& set) { set = {1, 2, 3}; }
};
struct DictionaryCase {
    using Pool = DictionaryPool<int, std::string>;
    static void Fill(std::unordered_map<int, std::string>& map) { map = {{1, "a"}, {2, "b"}}; }
};
struct StackCase {
    using Pool = StackPool<int>;
    static void Fill(PooledStack<int>& stack) {
        for (int i = 0; i < 3; ++i) stack.push(i);
    }
};
struct SbCase {
    using Pool = SbPool;
    // A text of this length does not fit the buffer that common std::string implementations keep
    // inside the object, so the builder owns heap memory when it goes back.
    static void Fill(std::string& sb) { sb = "some text that is longer than a short string"; }
};

// TypeParam is one of the case structs: it names the pool and knows how to fill its collection,
// which lets the test bodies stay free of the collection's type.
template <class Case>
class StaticPoolTest : public ::testing::Test {};
using PoolCases = ::testing::Types<ListCase, HashSetCase, DictionaryCase, StackCase, SbCase>;
TYPED_TEST_SUITE(StaticPoolTest, PoolCases);

TYPED_TEST(StaticPoolTest, PutEmptiesTheCollectionAndGetHandsTheSameOneBack) {
    using Pool = typename TypeParam::Pool;
    auto collection = Pool::Get();
    ASSERT_NE(collection, nullptr);
    EXPECT_TRUE(collection->empty());
    TypeParam::Fill(*collection);
    // The address is noted before the handle is moved away and serves only for comparison.
    auto* const object = collection.get();

    Pool::Put(std::move(collection));
    // Put leaves the caller's handle null, so the caller cannot go on writing through it to a
    // collection that may soon belong to someone else.
    EXPECT_EQ(collection, nullptr);

    auto again = Pool::Get();
    EXPECT_EQ(again.get(), object);
    EXPECT_TRUE(again->empty());
    Pool::Put(std::move(again));
}

TYPED_TEST(StaticPoolTest, EmptyHandleHandedBackIsLoggedAndChangesNothing) {
    using Pool = typename TypeParam::Pool;
    auto collection = Pool::Get();
    auto* const object = collection.get();
    Pool::Put(std::move(collection));

    // The capture starts after the valid Put, so the one error counted belongs to the empty
    // hand-back.
    engine::ScopedLogCapture capture;
    Pool::Put(std::move(collection));  // the moved-from handle: a second hand-back
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);

    // The pool holds the collection once: the next two Gets are different objects.
    auto first = Pool::Get();
    auto second = Pool::Get();
    EXPECT_EQ(first.get(), object);
    EXPECT_NE(second.get(), object);
    Pool::Put(std::move(second));
    Pool::Put(std::move(first));
}

TEST(ListPool, PutAndToArrayKeepsTheOrderAndEmptiesTheList) {
    auto list = ListPool<std::string>::Get();
    *list = {"a", "b", "c"};
    auto* const object = list.get();
    // The items leave in the returned array, while the list object itself goes back to the pool,
    // as the next Get shows by its address.
    EXPECT_EQ(ListPool<std::string>::PutAndToArray(std::move(list)),
              (std::vector<std::string>{"a", "b", "c"}));
    auto again = ListPool<std::string>::Get();
    EXPECT_EQ(again.get(), object);
    EXPECT_TRUE(again->empty());
    ListPool<std::string>::Put(std::move(again));
}

TEST(StackPool, PutAndToArrayGivesTheTopFirst) {
    auto stack = StackPool<int>::Get();
    for (int i : {1, 2, 3}) stack->push(i);
    // The array follows the order of popping: 3 was pushed last and comes first.
    EXPECT_EQ(StackPool<int>::PutAndToArray(std::move(stack)), (std::vector<int>{3, 2, 1}));
    auto again = StackPool<int>::Get();
    EXPECT_TRUE(again->empty());
    StackPool<int>::Put(std::move(again));
}

TEST(SbPool, PutAndToStrYieldsTheTextAndEmptiesTheBuilder) {
    auto sb = SbPool::Get();
    sb->append("hello ").append("world");
    // The text comes back as a string of its own, so emptying the builder for its next user does
    // not affect it.
    EXPECT_EQ(SbPool::PutAndToStr(std::move(sb)), "hello world");
    auto again = SbPool::Get();
    EXPECT_TRUE(again->empty());
    SbPool::Put(std::move(again));
}

TEST(HashSetPool, GetWithItemsAddsEveryOne) {
    const std::vector<int> items{3, 1, 3, 2};
    // Four items with 3 given twice make a set of three.
    auto set = HashSetPool<int>::Get(items);
    EXPECT_EQ(*set, (std::unordered_set<int>{1, 2, 3}));
    HashSetPool<int>::Put(std::move(set));
}

TEST(LinkedListPool, ReleaseEmptiesTheList) {
    auto list = LinkedListPool<int>::Get();
    list->assign({1, 2, 3});
    auto* const object = list.get();
    // This pool's return call is named Release; it clears the list and keeps the object as Put
    // does elsewhere.
    LinkedListPool<int>::Release(std::move(list));
    auto again = LinkedListPool<int>::Get();
    EXPECT_EQ(again.get(), object);
    EXPECT_TRUE(again->empty());
    LinkedListPool<int>::Release(std::move(again));
}

// Four threads take and return lists at once. Each fills its list with its own mark and checks
// that nobody else wrote into it while it held it: a list handed to two threads at once, or a
// list handed out without being emptied, shows up as a foreign mark (and as a race under TSan).
TEST(ListPool, FourThreadsNeverShareAList) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // The workers only count faults, in an atomic because they all write to it, and the single
    // check follows after RunOnThreads has returned.
    std::atomic<int> faults{0};
    RunOnThreads(kThreads, [&faults](int mark) {
        for (int round = 0; round < kRounds; ++round) {
            auto list = ListPool<int>::Get();
            if (!list->empty()) ++faults;
            // Lengths run from 1 in round 0 to 7 in round 6 and then repeat, so no list goes back
            // without a mark that a missed clear would reveal.
            for (int i = 0; i < 1 + round % 7; ++i) list->push_back(mark);
            for (int value : *list) {
                if (value != mark) ++faults;
            }
            // Every third round goes back through PutAndToArray, so both ways of returning a list
            // run against each other and against Get.
            if (round % 3 == 0) {
                ListPool<int>::PutAndToArray(std::move(list));
            } else {
                ListPool<int>::Put(std::move(list));
            }
        }
    });
    EXPECT_EQ(faults.load(), 0);
}

}  // namespace
