#include "foundation/AutoListPool.h"

#include <gtest/gtest.h>

namespace {

using namespace LumoFramework;

TEST(AutoListPool, ListsOfOneFrameAreReusedAfterTheSweep) {
    AutoListPool<>::LateUpdateRecycle();  // start from a clean frame
    std::vector<int>& first = AutoListPool<int>::Get();
    std::vector<int>& second = AutoListPool<int>::Get();
    EXPECT_NE(&first, &second);
    first = {1, 2};
    second = {3};

    AutoListPool<>::LateUpdateRecycle();
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    std::vector<int>& again1 = AutoListPool<int>::Get();
    std::vector<int>& again2 = AutoListPool<int>::Get();
    EXPECT_EQ(&again1, &first);
    EXPECT_EQ(&again2, &second);
}

TEST(AutoListPool, ListsOfOtherTypesAreSweptToo) {
    std::vector<std::string>& texts = AutoListPool<std::string>::Get();
    texts.push_back("x");
    std::vector<double>& numbers = AutoListPool<double>::Get();
    numbers.push_back(1.5);
    AutoListPool<>::LateUpdateRecycle();
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(numbers.empty());
    EXPECT_EQ(&AutoListPool<std::string>::Get(), &texts);
}

TEST(AutoListPool, ListStaysUntouchedWhenNoneWasTakenSinceTheSweep) {
    AutoListPool<>::LateUpdateRecycle();
    std::vector<char>& list = AutoListPool<char>::Get();
    AutoListPool<>::LateUpdateRecycle();
    // Written after the sweep without a new Get(): the next sweep has nothing to do.
    list.push_back('a');
    AutoListPool<>::LateUpdateRecycle();
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
