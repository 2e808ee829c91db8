#pragma once
// Helpers on lists, arrays and dictionaries, a sequence comparer, shared empty values and a
// dictionary for stored template data. Main thread only.
//
// Lists and arrays are std::vector (an array operation returns a new vector, a list operation may
// change the one it is given). A list that may be missing is passed by pointer (nullptr).

#include "engine/core/Log.h"
#include "foundation/MathUtil.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace LumoFramework {

namespace detail {
// The generator of the shuffles that take none.
std::mt19937& ShuffleRandom();

// Every position i swaps with a position drawn over the whole range, not only the rest.
template <class T, class URBG>
void ShuffleAll(std::span<T> items, URBG& random) {
    if (items.empty()) return;
    std::uniform_int_distribution<std::size_t> pick(0, items.size() - 1);
    for (std::size_t i = 0; i < items.size(); ++i) std::swap(items[i], items[pick(random)]);
}
}  // namespace detail

// Equality of lists as sequences; its hash ignores the order (the XOR of the items' hashes).
// Usable as the hasher and the key equality of an unordered container.
template <class T>
class ListComparer {
public:
    static const ListComparer& Default() {
        static const ListComparer defaultComparer;
        return defaultComparer;
    }

    bool Equals(const std::vector<T>& x, const std::vector<T>& y) const { return x == y; }

    std::size_t GetHashCode(const std::vector<T>& obj) const {
        std::size_t hash = 0;
        for (const T& item : obj) {
            if constexpr (std::is_pointer_v<T>) {
                if (item == nullptr) continue;
            }
            hash ^= std::hash<T>{}(item);
        }
        return hash;
    }

    std::size_t operator()(const std::vector<T>& obj) const { return GetHashCode(obj); }
    bool operator()(const std::vector<T>& x, const std::vector<T>& y) const { return Equals(x, y); }
};

// One shared, default-constructed T per type. It is read-only, so no caller can change what the
// others see.
template <class T>
class EmptyValue {
public:
    static const T& Value() {
        static const T value{};
        return value;
    }
};

// A dictionary that can be stored in template data: the template layer calls OnBeforeSerialize()
// before writing `data` and OnAfterDeserialize() after reading it. Entries are kept in key order,
// so stored data is the same from run to run.
template <class K, class V>
class SerializableDictionary : public std::map<K, V> {
public:
    struct KeyValuePair {
        K Key;
        V Value;
    };

    // Filled only around serialisation.
    std::vector<KeyValuePair> data;

    void OnBeforeSerialize() {
        data.clear();
        data.reserve(this->size());
        for (const auto& [key, value] : *this) data.push_back({key, value});
    }

    // Rebuilds the dictionary from `data` in order, then drops `data`. A key stored twice keeps
    // its first value and is logged.
    void OnAfterDeserialize() {
        this->clear();
        for (auto& record : data) {
            if (!this->emplace(std::move(record.Key), std::move(record.Value)).second) {
                engine::Log::Error(
                    "SerializableDictionary: a key is stored twice; its later value is ignored");
            }
        }
        data = {};
    }
};

class ListExt {
public:
    ListExt() = delete;

    // A random item (random.Next(0, Count) style), T{} for an empty list.
    template <class T, class URBG>
    static T GetRnd(const std::vector<T>& list, URBG& random) {
        if (list.empty()) return T{};
        std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
        return list[pick(random)];
    }

    // The first index from `start` below the end whose item matches `value`. `count` is an end
    // index, not a number of items: above 0 it is the end (clamped to the list), else the list's
    // end. A negative start searches from 0.
    template <class T, class Equals>
    static int32_t IndexOf(const std::vector<T>& list, const T& value, int32_t start, int32_t count,
                           Equals equalsFun) {
        const int32_t size = static_cast<int32_t>(list.size());
        const int32_t end = count > 0 ? MathUtil::FixedByRange(count, 0, size) : size;
        for (int32_t i = std::max(start, 0); i < end; ++i) {
            if (equalsFun(list[static_cast<std::size_t>(i)], value)) return i;
        }
        return -1;
    }
    template <class T>
    static int32_t IndexOf(const std::vector<T>& list, const T& value, int32_t start,
                           int32_t count) {
        return IndexOf(list, value, start, count, std::equal_to<T>());
    }

    // Sorts in place by the key (each key taken once), stably: equal keys keep their order.
    template <class T, class KeySelector>
    static void OrderSelf(std::vector<T>& source, KeySelector keySelector, bool isDescending) {
        using Key = std::decay_t<std::invoke_result_t<KeySelector&, const T&>>;
        std::vector<Key> keys;
        keys.reserve(source.size());
        for (const T& item : source) keys.push_back(keySelector(item));
        std::vector<std::size_t> order(source.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return isDescending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
        std::vector<T> sorted;
        sorted.reserve(source.size());
        for (std::size_t index : order) sorted.push_back(std::move(source[index]));
        for (std::size_t i = 0; i < sorted.size(); ++i) source[i] = std::move(sorted[i]);
    }

    // Removes and returns the last item; T{} when empty.
    template <class T>
    static T Pop(std::vector<T>& list) {
        if (list.empty()) return T{};
        T item = std::move(list.back());
        list.pop_back();
        return item;
    }

    // Removes and returns the first item; T{} when empty.
    template <class T>
    static T Shift(std::vector<T>& list) {
        if (list.empty()) return T{};
        T item = std::move(list.front());
        list.erase(list.begin());
        return item;
    }

    // A new list: `items`, then the list's own; the list is unchanged.
    template <class T>
    static std::vector<T> Unshift(const std::vector<T>& inst, const std::vector<T>& items) {
        std::vector<T> result;
        result.reserve(items.size() + inst.size());
        result.insert(result.end(), items.begin(), items.end());
        result.insert(result.end(), inst.begin(), inst.end());
        return result;
    }

    template <class T>
    static T SafeGetValue(const std::vector<T>* list, int32_t index, T defValue) {
        if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
            return defValue;
        }
        return (*list)[static_cast<std::size_t>(index)];
    }

    template <class T>
    static bool SafeSetValue(std::vector<T>* list, int32_t index, T value) {
        if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
            return false;
        }
        (*list)[static_cast<std::size_t>(index)] = std::move(value);
        return true;
    }

    // map[key of item] = item, in order (a later item with the same key wins). A missing list
    // gives a new empty map of the caller's own.
    template <class V, class GetKey>
    static auto ToDictionary(const std::vector<V>* list, GetKey getKeyHandler) {
        using K = std::decay_t<std::invoke_result_t<GetKey&, const V&>>;
        std::unordered_map<K, V> map;
        if (list == nullptr) return map;
        map.reserve(list->size());
        for (const V& item : *list) map.insert_or_assign(getKeyHandler(item), item);
        return map;
    }

    // Removes the item at `index` by moving the last item into its place (order not kept).
    // curMoveItemIndex is where the moved item now is, -1 when none moved.
    template <class T>
    static bool FastRemoveAt(std::vector<T>& list, int32_t index, int32_t& curMoveItemIndex) {
        curMoveItemIndex = -1;
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
        T last = std::move(list.back());
        list.pop_back();
        if (static_cast<std::size_t>(index) != list.size()) {
            list[static_cast<std::size_t>(index)] = std::move(last);
            curMoveItemIndex = index;
        }
        return true;
    }
    template <class T>
    static bool FastRemoveAt(std::vector<T>& list, int32_t index) {
        int32_t moved = -1;
        return FastRemoveAt(list, index, moved);
    }

    // FastRemoveAt at the first index of an equal item; false when there is none.
    template <class T>
    static bool FastRemove(std::vector<T>& list, const T& item) {
        const auto found = std::find(list.begin(), list.end(), item);
        if (found == list.end()) return false;
        return FastRemoveAt(list, static_cast<int32_t>(found - list.begin()));
    }

    // Whether the entry at `index` is the very object `item`: the same pointer for a list of
    // pointers, the same element (address) otherwise.
    template <class T>
    static bool VerifyIndex(const std::vector<T>& list, int32_t index, const T& item) {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
        const T& entry = list[static_cast<std::size_t>(index)];
        if constexpr (std::is_pointer_v<T>) {
            return entry == item;
        } else {
            return &entry == &item;
        }
    }

    static bool ContainsByUint(std::span<const uint32_t> list, uint32_t value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    }

    static bool EqualsUInt(uint32_t a, uint32_t b) { return a == b; }
};

class ListExtensions {
public:
    ListExtensions() = delete;

    // Keeps the first occurrence of each item, in order.
    template <class T>
    static void RemoveDuplicate(std::vector<T>& list) {
        std::unordered_set<T> seen;
        std::erase_if(list, [&](const T& item) { return !seen.insert(item).second; });
    }

    template <class T>
    static void Shuffle(std::vector<T>& list) {
        detail::ShuffleAll(std::span<T>(list), detail::ShuffleRandom());
    }
    template <class T, class URBG>
    static void Shuffle(std::vector<T>& list, URBG& random) {
        detail::ShuffleAll(std::span<T>(list), random);
    }
};

class ArrayExtensions {
public:
    ArrayExtensions() = delete;

    // Each element as a TOut when it is one, else nullptr.
    template <class TOut, class TIn>
    static std::vector<TOut*> Cast(const std::vector<TIn*>& array) {
        std::vector<TOut*> result;
        result.reserve(array.size());
        for (TIn* element : array) {
            if constexpr (std::is_convertible_v<TIn*, TOut*>) {
                result.push_back(element);
            } else {
                result.push_back(dynamic_cast<TOut*>(element));
            }
        }
        return result;
    }

    // The distinct elements in order of first occurrence.
    template <class T>
    static std::vector<T> RemoveDuplicate(const std::vector<T>& array) {
        std::vector<T> result(array);
        ListExtensions::RemoveDuplicate(result);
        return result;
    }

    template <class T>
    static void Shuffle(std::span<T> array) {
        detail::ShuffleAll(array, detail::ShuffleRandom());
    }
    template <class T, class URBG>
    static void Shuffle(std::span<T> array, URBG& random) {
        detail::ShuffleAll(array, random);
    }
};

class DictionaryExtensions {
public:
    DictionaryExtensions() = delete;

    // The shared work list of one key type.
    template <class K>
    class RemoveList {
    public:
        static std::vector<K>& SweepList() {
            static std::vector<K> sweepList;
            return sweepList;
        }
    };

    // Removes every entry for which filter(key, value) is true. The filter must not call RemoveAll
    // for a dictionary of the same key type.
    template <class Map, class Filter>
    static void RemoveAll(Map& dic, Filter filter) {
        using K = typename Map::key_type;
        std::vector<K>& sweepList = RemoveList<K>::SweepList();
        // Emptied however the call ends, so that keys of a filter that threw can never be
        // removed from another dictionary by the next call.
        struct ClearOnExit {
            std::vector<K>& list;
            ~ClearOnExit() { list.clear(); }
        } clearOnExit{sweepList};
        for (const auto& [key, value] : dic) {
            if (filter(key, value)) sweepList.push_back(key);
        }
        for (const K& key : sweepList) dic.erase(key);
    }
};

}  // namespace LumoFramework
