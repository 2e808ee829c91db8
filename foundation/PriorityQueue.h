#pragma once
// A binary-heap priority queue with a membership set. Main thread only.
//
// The comparer answers like a three-way compare: Compare(x, y) > 0 means x ranks higher, so the
// default comparer (by operator<) pops the largest item first. Items of equal rank never pass
// each other on the way up. Contains() answers from a set, not a count: an item pushed twice and
// popped once is no longer "contained" while its copy is still queued. T needs std::hash and
// operator== for that set.

#include "engine/core/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace LumoFramework {

// Top() or Pop() on an empty queue.
class PriorityQueueEmptyError : public std::logic_error {
public:
    PriorityQueueEmptyError() : std::logic_error("The PriorityQueue is empty.") {}
};

template <class T>
struct DefaultComparer {
    int operator()(const T& x, const T& y) const { return x < y ? -1 : (y < x ? 1 : 0); }
};

template <class T, class Comparer = DefaultComparer<T>>
class PriorityQueue {
public:
    static constexpr int32_t kDefaultCapacity = 16;

    // Walks the first Count array entries in array order (not priority order).
    class Enumerator {
    public:
        bool MoveNext() { return ++index < count; }
        const T& Current() const { return (*heap)[static_cast<std::size_t>(index)]; }

    private:
        friend class PriorityQueue;
        Enumerator(const std::vector<T>& items, int32_t itemCount)
            : heap(&items), count(itemCount) {}

        const std::vector<T>* heap;
        int32_t count;
        int32_t index = -1;
    };

    PriorityQueue() : PriorityQueue(kDefaultCapacity, Comparer()) {}
    explicit PriorityQueue(int32_t capacity) : PriorityQueue(capacity, Comparer()) {}
    explicit PriorityQueue(Comparer comparer)
        : PriorityQueue(kDefaultCapacity, std::move(comparer)) {}
    // A capacity of 0 is allowed (the first Push makes room for one); a negative one is logged
    // and taken as 0.
    PriorityQueue(int32_t capacity, Comparer comparer) : comparer(std::move(comparer)) {
        if (capacity < 0) {
            engine::Log::Error("PriorityQueue: capacity " + std::to_string(capacity) +
                               " is below 0; 0 is used");
            capacity = 0;
        }
        heap.resize(static_cast<std::size_t>(capacity));
    }

    int32_t Count() const { return m_count; }
    // Clamped to the array, so that no later operation can reach past it.
    void SetCount(int32_t count) { m_count = std::clamp(count, 0, Capacity()); }
    int32_t Capacity() const { return static_cast<int32_t>(heap.size()); }

    // The array entry at `index`, not checked against Count; outside the array: std::out_of_range.
    const T& operator[](int32_t index) const { return heap.at(static_cast<std::size_t>(index)); }

    bool Contains(const T& v) const { return fastFinder.contains(v); }

    void Push(T v) {
        if (m_count == Capacity()) heap.resize(static_cast<std::size_t>(std::max(1, 2 * m_count)));
        fastFinder.insert(v);
        const int32_t at = m_count++;
        heap[static_cast<std::size_t>(at)] = std::move(v);
        SiftUp(at);
    }

    T Pop() {
        if (m_count == 0) throw PriorityQueueEmptyError();
        T top = std::move(heap[0]);
        --m_count;
        if (m_count > 0) {
            heap[0] = std::move(heap[static_cast<std::size_t>(m_count)]);
            SiftDown(0);
        }
        fastFinder.erase(top);
        return top;
    }

    const T& Top() const {
        if (m_count == 0) throw PriorityQueueEmptyError();
        return heap[0];
    }

    // Empties the queue; the array keeps its entries.
    void Clear() {
        m_count = 0;
        fastFinder.clear();
    }

    Enumerator GetEnumerator() const { return Enumerator(heap, m_count); }
    // The same walk for range-for.
    const T* begin() const { return heap.data(); }
    const T* end() const { return heap.data() + m_count; }

private:
    // Index 0 has the single child 1; every n >= 1 has the children 2n and 2n + 1.
    void SiftUp(int32_t n) {
        T item = std::move(At(n));
        while (n > 0) {
            const int32_t parent = n / 2;
            if (comparer(item, At(parent)) <= 0) break;
            At(n) = std::move(At(parent));
            n = parent;
        }
        At(n) = std::move(item);
    }

    void SiftDown(int32_t n) {
        T item = std::move(At(n));
        // For n = 0 the first "child" is the emptied slot 0 itself, so only child 1 can move up.
        for (int32_t child = n * 2; child < m_count; n = child, child *= 2) {
            const T& first = child == n ? item : At(child);
            if (child + 1 < m_count && comparer(At(child + 1), first) > 0) ++child;
            // Staying at the item's own slot ends the walk even for a comparer that does not
            // answer 0 for an item against itself.
            if (child == n || comparer(item, At(child)) >= 0) break;
            At(n) = std::move(At(child));
        }
        At(n) = std::move(item);
    }

    T& At(int32_t index) { return heap[static_cast<std::size_t>(index)]; }

    Comparer comparer;
    std::vector<T> heap;
    std::unordered_set<T> fastFinder;
    int32_t m_count = 0;
};

}  // namespace LumoFramework
