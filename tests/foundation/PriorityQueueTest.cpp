#include "foundation/PriorityQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace LumoFramework;

template <class Queue>
auto PopAll(Queue& queue) {
    std::vector<std::decay_t<decltype(queue.Pop())>> popped;
    while (queue.Count() > 0) popped.push_back(queue.Pop());
    return popped;
}

TEST(PriorityQueue, PopsTheHighestFirst) {
    PriorityQueue<int> queue;
    for (int v : {5, 1, 9, 3}) queue.Push(v);
    EXPECT_EQ(queue.Top(), 9);
    EXPECT_EQ(PopAll(queue), (std::vector<int>{9, 5, 3, 1}));
}

TEST(PriorityQueue, ManyItemsComeOutInOrder) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-50, 50);  // many ties
    PriorityQueue<int> queue(1);
    std::vector<int> pushed;
    for (int i = 0; i < 2000; ++i) {
        pushed.push_back(value(random));
        queue.Push(pushed.back());
        if (i % 5 == 4) {  // interleave pops with pushes
            auto top = std::max_element(pushed.begin(), pushed.end());
            EXPECT_EQ(queue.Pop(), *top);
            pushed.erase(top);
        }
    }
    std::sort(pushed.begin(), pushed.end(), std::greater<>());
    EXPECT_EQ(PopAll(queue), pushed);
}

TEST(PriorityQueue, GrowsByDoubling) {
    PriorityQueue<int> queue(1);
    std::vector<int> capacities;
    for (int i = 0; i < 5; ++i) {
        queue.Push(i);
        capacities.push_back(queue.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(PriorityQueue<int>().Capacity(), 16);

    PriorityQueue<int> empty(0);  // no room at all still grows
    empty.Push(4);
    empty.Push(6);
    EXPECT_EQ(PopAll(empty), (std::vector<int>{6, 4}));
}

TEST(PriorityQueue, EmptyQueueFailsWithItsMessage) {
    PriorityQueue<int> queue;
    for (int round = 0; round < 2; ++round) {
        try {
            (void)queue.Top();
            ADD_FAILURE() << "Top() on an empty queue";
        } catch (const PriorityQueueEmptyError& error) {
            EXPECT_STREQ(error.what(), "The PriorityQueue is empty.");
        }
        EXPECT_THROW(queue.Pop(), PriorityQueueEmptyError);
        queue.Push(1);
        queue.Pop();  // empty again for the second round
    }
}

TEST(PriorityQueue, ContainsFollowsPushAndPop) {
    PriorityQueue<std::string> queue;
    queue.Push("a");
    queue.Push("b");
    EXPECT_TRUE(queue.Contains("a"));
    EXPECT_EQ(queue.Pop(), "b");
    EXPECT_FALSE(queue.Contains("b"));

    // A set, not a count: one pop of an item pushed twice forgets it while a copy is queued.
    queue.Push("a");
    EXPECT_EQ(queue.Pop(), "a");
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_FALSE(queue.Contains("a"));

    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    queue.Push("z");
    EXPECT_EQ(PopAll(queue), (std::vector<std::string>{"z"}));
}

// The membership set against a plain set model, through pushes and pops in many patterns: values
// pushed again while queued, long runs of removals and reinsertions, and Clear.
TEST(PriorityQueue, ContainsAgreesWithASetModelThroughManyPushesAndPops) {
    struct Case {
        const char* name;
        int range;     // values drawn from [0, range)
        int popEvery;  // a pop after every n-th push
        int clearAt;   // a Clear after this many steps (0: never)
    };
    const Case cases[] = {
        {"few values, many repeats", 40, 2, 0},
        {"wide values, mostly pushes", 1 << 30, 3, 0},
        {"a pop after every push", 1000, 1, 0},
        {"cleared halfway", 5000, 2, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> value(0, c.range - 1);
        PriorityQueue<int> queue;
        std::set<int> model;
        for (int step = 1; step <= 6000; ++step) {
            const int v = value(random);
            queue.Push(v);
            model.insert(v);
            if (step % c.popEvery == 0 && queue.Count() > 0) model.erase(queue.Pop());
            if (step == c.clearAt) {
                queue.Clear();
                model.clear();
            }
            if (step % 97 == 0) {  // every value ever drawn, now and then
                for (int probe = 0; probe < 50; ++probe) {
                    const int w = value(random);
                    ASSERT_EQ(queue.Contains(w), model.contains(w)) << "step " << step << ", " << w;
                }
                for (int w : model) ASSERT_TRUE(queue.Contains(w)) << w;
            }
        }
        while (queue.Count() > 0) model.erase(queue.Pop());
        EXPECT_TRUE(model.empty());
        for (int w = 0; w < std::min(c.range, 1000); ++w) EXPECT_FALSE(queue.Contains(w)) << w;
    }
}

TEST(PriorityQueue, EnumeratorWalksTheArrayNotThePriorityOrder) {
    PriorityQueue<int> queue;
    for (int v : {1, 3, 5, 9}) queue.Push(v);
    // Index 0 has the single child 1, and n >= 1 the children 2n and 2n + 1.
    const std::vector<int> expected{9, 5, 1, 3};
    std::vector<int> walked;
    auto enumerator = queue.GetEnumerator();
    while (enumerator.MoveNext()) walked.push_back(enumerator.Current());
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(std::vector<int>(queue.begin(), queue.end()), expected);
    EXPECT_EQ(queue[2], 1);
    EXPECT_THROW((void)queue[16], std::out_of_range);
}

TEST(PriorityQueue, CustomComparerAndTies) {
    // The lowest number first, through a reversed comparer.
    PriorityQueue<int, decltype([](int x, int y) { return y - x; })> lowestFirst;
    for (int v : {5, 1, 9, 3}) lowestFirst.Push(v);
    EXPECT_EQ(PopAll(lowestFirst), (std::vector<int>{1, 3, 5, 9}));

    // Ranked by the first letter only: an equal item pushed later does not pass the earlier one.
    auto byFirstLetter = [](const std::string& x, const std::string& y) { return x[0] - y[0]; };
    PriorityQueue<std::string, decltype(byFirstLetter)> jobs(byFirstLetter);
    jobs.Push("a1");
    jobs.Push("a2");
    EXPECT_EQ(jobs.Top(), "a1");
    jobs.Push("b1");
    EXPECT_EQ(jobs.Pop(), "b1");
    EXPECT_EQ(jobs.Pop()[0], 'a');
    EXPECT_EQ(jobs.Pop()[0], 'a');
}

TEST(PriorityQueue, SetCountStaysInsideTheArray) {
    PriorityQueue<int> queue(4);
    queue.Push(1);
    queue.SetCount(100);
    EXPECT_EQ(queue.Count(), 4);
    queue.SetCount(-3);
    EXPECT_EQ(queue.Count(), 0);
}

}  // namespace
