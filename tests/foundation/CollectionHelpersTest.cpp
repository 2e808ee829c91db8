/*
 * Runs the helpers for lists, arrays and maps, and a dictionary that passes through a plain data
 * list for storage, mostly over tables of inputs and expected results. Indexes are signed, so
 * negative ones are cases of their own beside those past the end. Several helpers answer bad input
 * with a fallback value or false instead of throwing, and the tests pin which one. Helpers that
 * draw random numbers are checked by properties that hold for any draw. In-place helpers and those
 * that return a new collection stand side by side, so the tests also check what becomes of the
 * argument.
 */
#include "foundation/CollectionHelpers.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace LumoFramework;
using Strings = std::vector<std::string>;

TEST(ListExt, FastRemoveAt) {
    struct Case {
        Strings list;
        int32_t index;
        bool removed;
        Strings after;
        int32_t moved;
    };
    // The gap is filled with the last item instead of shifting the tail: removing index 1 from a b
    // c d puts d there and gives a d c. The last column is the index that received an item, or -1
    // if none moved, as when the last item goes or the index is out of range.
    const std::vector<Case> cases = {
        {{"a", "b", "c", "d"}, 1, true, {"a", "d", "c"}, 1},
        {{"a", "b", "c", "d"}, 3, true, {"a", "b", "c"}, -1},
        {{"a", "b", "c", "d"}, 0, true, {"d", "b", "c"}, 0},
        {{"a"}, 0, true, {}, -1},
        {{"a", "b"}, 2, false, {"a", "b"}, -1},
        {{"a", "b"}, -1, false, {"a", "b"}, -1},
        {{}, 0, false, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " of " << c.list.size());
        Strings list = c.list;
        // No row expects 99, so a call that leaves the output unset is noticed, also where it
        // returns false.
        int32_t moved = 99;
        EXPECT_EQ(ListExt::FastRemoveAt(list, c.index, moved), c.removed);
        EXPECT_EQ(list, c.after);
        EXPECT_EQ(moved, c.moved);
    }
    Strings list{"a", "b", "c"};
    EXPECT_TRUE(ListExt::FastRemove(list, std::string("a")));
    // FastRemove looks the item up by value and then fills the gap the same way: c lands at index
    // 0.
    EXPECT_EQ(list, (Strings{"c", "b"}));
    EXPECT_FALSE(ListExt::FastRemove(list, std::string("x")));
}

TEST(ListExt, IndexOfTreatsCountAsAnEndIndex) {
    // Each value is its position plus ten, so 13 sits at 3.
    const std::vector<int> list{10, 11, 12, 13, 14, 15};
    struct Case {
        int value;
        int32_t start;
        int32_t count;
        int32_t expected;
    };
    // As a number of items, 4 from position 2 would reach position 5 and find 14. As an end index
    // it stops before position 4, so 14 gives -1. A start of 6 equals the size and leaves nothing
    // to search.
    const std::vector<Case> cases = {
        {13, 2, 4, 3},                                   // positions 2 and 3 only
        {14, 2, 4, -1}, {11, 2, 4, -1},  {15, 0, 0, 5},  // count 0: to the end
        {15, 0, -3, 5}, {15, 0, 100, 5},                 // clamped to the list
        {10, -2, 0, 0},                                  // a negative start searches from 0
        {10, 6, 0, -1}, {99, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from " << c.start << " to " << c.count);
        EXPECT_EQ(ListExt::IndexOf(list, c.value, c.start, c.count), c.expected);
    }
    // Compared by tens, 19 matches each item of the list, so the result is simply the first
    // position searched, 1.
    const auto sameTens = [](int item, int value) { return item / 10 == value / 10; };
    EXPECT_EQ(ListExt::IndexOf(list, 19, 1, 0, sameTens), 1);

    int a = 1;
    const std::vector<int*> pointers{&a, nullptr};
    // The item type is spelled out because nullptr alone does not tell it. A null entry is found
    // like any other value.
    EXPECT_EQ(ListExt::IndexOf<int*>(pointers, nullptr, 0, 0), 1);
}

TEST(ListExt, OrderSelfIsStableBothWays) {
    struct Entry {
        int key;
        char tag;
        bool operator==(const Entry&) const = default;
    };
    // The tags record the original order among equal keys, which the keys alone could not show.
    std::vector<Entry> list{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}};
    ListExt::OrderSelf(
        list, [](const Entry& e) { return e.key; }, false);
    EXPECT_EQ(list, (std::vector<Entry>{{1, 'b'}, {1, 'd'}, {2, 'a'}, {2, 'c'}, {3, 'e'}}));
    ListExt::OrderSelf(
        list, [](const Entry& e) { return e.key; }, true);
    // Descending order is not the ascending result reversed, which would put 2c before 2a. Equal
    // keys keep their earlier order in both directions.
    EXPECT_EQ(list, (std::vector<Entry>{{3, 'e'}, {2, 'a'}, {2, 'c'}, {1, 'b'}, {1, 'd'}}));
}

TEST(ListExt, EndsOfAList) {
    Strings list{"c", "d"};
    // Unshift returns a new list and leaves its argument alone, while Pop and Shift below change
    // the list in place.
    EXPECT_EQ(ListExt::Unshift(list, {"a", "b"}), (Strings{"a", "b", "c", "d"}));
    EXPECT_EQ(list, (Strings{"c", "d"}));

    EXPECT_EQ(ListExt::Pop(list), "d");
    EXPECT_EQ(ListExt::Shift(list), "c");
    // On an empty list both return a default-made item instead of failing, so a caller that must
    // tell the two apart has to check the size first.
    EXPECT_EQ(ListExt::Pop(list), "");
    EXPECT_EQ(ListExt::Shift(list), "");
}

TEST(ListExt, SafeAccess) {
    std::vector<int> list{4, 5};
    struct Case {
        std::vector<int>* list;
        int32_t index;
        int expected;
    };
    // -7 is the fallback and no item of the list, so seeing it means that the access was refused.
    // Index 2 is one past the end, and a null list is refused at index 0 too.
    for (const Case& c : std::vector<Case>{
             {&list, 0, 4}, {&list, 1, 5}, {&list, -1, -7}, {&list, 2, -7}, {nullptr, 0, -7}}) {
        EXPECT_EQ(ListExt::SafeGetValue<int>(c.list, c.index, -7), c.expected) << c.index;
    }
    EXPECT_TRUE(ListExt::SafeSetValue<int>(&list, 1, 9));
    EXPECT_EQ(list, (std::vector<int>{4, 9}));
    // Setting at the size does not append: the list keeps its two items.
    EXPECT_FALSE(ListExt::SafeSetValue<int>(&list, 2, 9));
    EXPECT_FALSE(ListExt::SafeSetValue<int>(&list, -1, 9));
    EXPECT_FALSE(ListExt::SafeSetValue<int>(nullptr, 0, 9));
}

TEST(ListExt, ToDictionary) {
    const Strings words{"apple", "avocado", "banana"};
    const auto byLetter =
        ListExt::ToDictionary(&words, [](const std::string& word) { return word[0]; });
    // Two of the three words start with 'a' and share one entry.
    EXPECT_EQ(byLetter.size(), 2u);
    EXPECT_EQ(byLetter.at('a'), "avocado");  // the later item wins
    EXPECT_EQ(byLetter.at('b'), "banana");

    // A missing list gives a map of the caller's own: changing it changes no other.
    const auto byFirstChar = [](const std::string& word) { return word[0]; };
    auto first = ListExt::ToDictionary<std::string>(nullptr, byFirstChar);
    first['x'] = "changed";
    const auto second = ListExt::ToDictionary<std::string>(nullptr, byFirstChar);
    EXPECT_TRUE(second.empty());
}

TEST(ListExt, VerifyIndexMeansTheVeryObject) {
    std::string a = "same";
    std::string b = "same";
    // Both strings hold the same text at different addresses, so a comparison by value would
    // accept b as well.
    const std::vector<std::string*> pointers{&a};
    EXPECT_TRUE(ListExt::VerifyIndex(pointers, 0, &a));
    EXPECT_FALSE(ListExt::VerifyIndex(pointers, 0, &b));
    EXPECT_FALSE(ListExt::VerifyIndex(pointers, 1, &a));

    const Strings values{"same"};
    // The element is passed by reference, which keeps its identity. A caller with a list of values
    // must pass the element itself, since a copy fails as the next line shows.
    EXPECT_TRUE(ListExt::VerifyIndex(values, 0, values[0]));
    EXPECT_FALSE(ListExt::VerifyIndex(values, 0, a));  // equal, but another object
}

TEST(ListExt, RandomPickAndSmallHelpers) {
    std::mt19937 random(3);
    // With nothing to pick from, the result is a default value, 0 for int.
    EXPECT_EQ(ListExt::GetRnd(std::vector<int>{}, random), 0);
    const std::vector<int> list{1, 2, 3};
    for (int i = 0; i < 20; ++i) {
        const int picked = ListExt::GetRnd(list, random);
        EXPECT_TRUE(picked >= 1 && picked <= 3);
    }
    const std::vector<uint32_t> numbers{3, 7};
    EXPECT_TRUE(ListExt::ContainsByUint(numbers, 7));
    EXPECT_FALSE(ListExt::ContainsByUint(numbers, 4));
    EXPECT_TRUE(ListExt::EqualsUInt(5, 5));
}

TEST(ListComparer, SequenceEqualityWithAnOrderFreeHash) {
    const auto& comparer = ListComparer<int>::Default();
    EXPECT_EQ(&comparer, &ListComparer<int>::Default());
    const std::vector<int> forward{1, 2};
    const std::vector<int> backward{2, 1};
    // Equal lists must have equal hashes, but unequal ones may share one, so a hash that ignores
    // order still fits an equality that does not. {1, 2} and {2, 1} merely collide.
    EXPECT_EQ(comparer.GetHashCode(forward), comparer.GetHashCode(backward));
    EXPECT_FALSE(comparer.Equals(forward, backward));
    EXPECT_TRUE(comparer.Equals(forward, std::vector<int>{1, 2}));

    // The comparer is both the hasher and the equality. The two keys share a hash, and Equals
    // keeps them as separate entries.
    std::unordered_map<std::vector<int>, int, ListComparer<int>, ListComparer<int>> byList;
    byList[forward] = 1;
    byList[backward] = 2;
    EXPECT_EQ(byList.size(), 2u);
}

TEST(EmptyValue, OneSharedInstancePerType) {
    // Addresses are compared because two separately made empty lists would be equal in value too.
    EXPECT_EQ(&EmptyValue<Strings>::Value(), &EmptyValue<Strings>::Value());
    EXPECT_TRUE(EmptyValue<Strings>::Value().empty());
}

TEST(Duplicates, FirstOccurrencesKeepTheirOrder) {
    std::vector<int> list{3, 1, 3, 2, 1};
    // The list version edits in place: the second 3 and the second 1 go. The array version below
    // returns a new array and leaves its input with 3 items.
    ListExtensions::RemoveDuplicate(list);
    EXPECT_EQ(list, (std::vector<int>{3, 1, 2}));

    const Strings array{"b", "a", "b"};
    EXPECT_EQ(ArrayExtensions::RemoveDuplicate(array), (Strings{"b", "a"}));
    EXPECT_EQ(array.size(), 3u);
}

TEST(Shuffle, KeepsEveryItem) {
    std::vector<int> list(50);
    std::iota(list.begin(), list.end(), 0);
    std::vector<int> array = list;
    std::mt19937 random(11);
    ListExtensions::Shuffle(list, random);
    ArrayExtensions::Shuffle(std::span<int>(array));
    // Sorted again, each result must be exactly 0 to 49, which catches a lost item as well as a
    // repeated one whatever order the shuffle gave.
    for (auto* shuffled : {&list, &array}) {
        EXPECT_NE(*shuffled, std::vector<int>(shuffled->size()));
        std::vector<int> sorted = *shuffled;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(50);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected);
    }
    std::vector<int> none;
    ListExtensions::Shuffle(none);
    EXPECT_TRUE(none.empty());
}

TEST(ArrayExtensions, CastYieldsNoneForOtherTypes) {
    // The virtual destructor makes these types polymorphic, which a run-time type check through a
    // Base pointer needs.
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {};
    struct Other : Base {};
    Derived derived;
    Other other;
    const std::vector<Base*> array{&derived, &other, nullptr};
    // The result is as long as the input: an object of another type and a null entry both become
    // null, so positions still correspond.
    EXPECT_EQ(ArrayExtensions::Cast<Derived>(array),
              (std::vector<Derived*>{&derived, nullptr, nullptr}));
    EXPECT_EQ(ArrayExtensions::Cast<Base>(std::vector<Derived*>{&derived}),
              (std::vector<Base*>{&derived}));
}

TEST(DictionaryExtensions, RemoveAllByFilter) {
    std::unordered_map<int, std::string> map{{1, "keep"}, {2, "drop"}, {3, "drop"}};
    // The filter returns true for entries to remove, not for those to keep.
    DictionaryExtensions::RemoveAll(map, [](int, const std::string& v) { return v == "drop"; });
    EXPECT_EQ(map, (std::unordered_map<int, std::string>{{1, "keep"}}));

    std::map<std::string, int> ordered{{"a", 1}, {"b", 2}};
    DictionaryExtensions::RemoveAll(ordered, [](const std::string& k, int) { return k == "a"; });
    EXPECT_EQ(ordered.size(), 1u);
}

// A filter that fails part-way must not leave keys behind for the next call on another map.
TEST(DictionaryExtensions, FailedFilterLeavesNoKeysBehind) {
    std::map<int, int> first{{1, 0}, {2, 0}, {3, 0}};
    // std::map is walked in ascending key order, so keys 1 and 2 have been chosen when the filter
    // throws at 3. All three entries are still there afterwards, so removal must wait until the
    // filter has seen the whole map.
    EXPECT_THROW(DictionaryExtensions::RemoveAll(first,
                                                 [](int key, int) {
                                                     if (key == 3) throw std::runtime_error("x");
                                                     return true;
                                                 }),
                 std::runtime_error);
    EXPECT_EQ(first.size(), 3u);

    // Keys 1 and 2 occur here again on purpose: had the failed call left them in a shared buffer,
    // they would now be removed along with 5.
    std::map<int, int> second{{1, 0}, {2, 0}, {5, 0}};
    DictionaryExtensions::RemoveAll(second, [](int key, int) { return key == 5; });
    EXPECT_EQ(second, (std::map<int, int>{{1, 0}, {2, 0}}));
}

TEST(SerializableDictionary, RoundTripsThroughItsData) {
    SerializableDictionary<std::string, int> stored;
    stored["b"] = 2;
    stored["a"] = 1;
    stored.OnBeforeSerialize();
    ASSERT_EQ(stored.data.size(), 2u);
    EXPECT_EQ(stored.data[0].Key, "a");  // key order, the same on every run
    EXPECT_EQ(stored.data[1].Value, 2);

    SerializableDictionary<std::string, int> loaded;
    // This key is missing from the data, so it shows that loading replaces the contents and does
    // not merge into them.
    loaded["stale"] = 9;
    loaded.data = stored.data;
    loaded.OnAfterDeserialize();
    EXPECT_EQ(loaded, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    // The data list only carries entries to and from storage and is emptied once the map is
    // filled.
    EXPECT_TRUE(loaded.data.empty());

    engine::ScopedLogCapture capture;
    // For a repeated key the first value stays and one error is logged, the reverse of
    // ToDictionary, where the later item wins.
    loaded.data = {{"k", 1}, {"k", 2}};
    loaded.OnAfterDeserialize();
    EXPECT_EQ(loaded.at("k"), 1);
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
}

}  // namespace
