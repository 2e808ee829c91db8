#pragma once
// A binary-heap priority queue with a membership set. Main thread only.
//
// The comparer answers like a three-way compare: Compare(x, y) > 0 means x ranks higher, so the
// default comparer (by operator<) pops the largest item first. Items of equal rank never pass
// each other on the way up. Contains() answers from a set, not a count: an item pushed twice and
// popped once is no longer "contained" while its copy is still queued. T needs std::hash and
// operator== for that set.
//
// The set is flat (open addressing, detail::FlatSet), so a push or a pop adds one probe of it to
// the heap's work instead of a node allocation. The probes are not made at once: pushes and pops
// note their change of membership, and the notes are applied in order, kBatch at a time (and
// before Contains answers). A batch first asks for every slot it will touch, then applies the
// notes, so that the cache misses of a large table overlap instead of following one another.

#include "engine/core/Log.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace LumoFramework {

namespace detail {

// Room for a large table: from 2 MiB on, aligned to 2 MiB and offered to the kernel for huge
// pages (where it has them), since the random probes of a large table otherwise miss the address
// translation cache at almost every step; smaller tables start on a cache line.
void* AllocateTable(std::size_t bytes);
void FreeTable(void* table) noexcept;

inline constexpr std::size_t kLine = 64;

template <class T>
struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateTable(count * sizeof(T))); }
    void deallocate(T* table, std::size_t) noexcept { FreeTable(table); }
    template <class U>
    bool operator==(const TableAllocator<U>&) const noexcept {
        return true;
    }
};

// A set of T in one flat array of slots, each a control byte (empty, deleted, or 7 bits of the
// item's hash) beside its item, so that a probe of a large table costs one cache line. Probing is
// linear from a multiplicative hash; an item is compared only where its 7 bits match. A removal
// leaves a deleted mark that later inserts reuse, so it reads nothing beyond the item's own slot.
// The table is kept at most half used (items and deleted marks), so probes stay short.
// Prefetch() asks for an item's slot early, for a caller that has other work to do meanwhile.
template <class T>
class FlatSet {
public:
    bool contains(const T& v) const { return Find(Hash(v), v) != kNone; }

    void insert(const T& v) {
        if (2 * (m_count + m_deleted + 1) > m_slots.size()) Grow();
        const std::uint64_t h = Hash(v);
        const std::uint8_t tag = Tag(h);
        std::size_t free = kNone;
        std::size_t i = Home(h);
        for (;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.control == kEmpty) break;
            if (slot.control == kDeleted) {
                if (free == kNone) free = i;
            } else if (slot.control == tag && slot.value == v) {
                return;
            }
        }
        if (free != kNone) {
            i = free;
            --m_deleted;
        }
        m_slots[i].control = tag;
        m_slots[i].value = v;
        ++m_count;
    }

    void erase(const T& v) {
        const std::size_t i = Find(Hash(v), v);
        if (i == kNone) return;
        // A slot followed by an empty one ends every probe that reaches it, so it may be empty
        // too; otherwise a later item may have been probed past it.
        Slot& slot = m_slots[i];
        slot.control = m_slots[(i + 1) & m_mask].control == kEmpty ? kEmpty : kDeleted;
        if (slot.control == kDeleted) ++m_deleted;
        slot.value = T();
        --m_count;
    }

    void clear() {
        if (m_count == 0 && m_deleted == 0) return;
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_count = 0;
        m_deleted = 0;
    }

    // Asks for the cache line where `v` would be probed first.
    void Prefetch(const T& v) const {
        if (m_slots.empty()) return;
        __builtin_prefetch(&m_slots[Home(Hash(v))]);
    }

private:
    static constexpr std::uint8_t kEmpty = 0x80;
    static constexpr std::uint8_t kDeleted = 0xFE;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Slot {
        std::uint8_t control = kEmpty;
        T value = T();
    };

    // Fibonacci hashing: the product spreads std::hash's (often identity) values; its top bits
    // pick the home slot and the 7 bits below them are the tag.
    static std::uint64_t Hash(const T& v) {
        return static_cast<std::uint64_t>(std::hash<T>{}(v)) * 0x9E3779B97F4A7C15ull;
    }
    std::size_t Home(std::uint64_t h) const { return static_cast<std::size_t>(h >> m_shift); }
    std::uint8_t Tag(std::uint64_t h) const {
        return static_cast<std::uint8_t>((h >> (m_shift - 7)) & 0x7F);
    }

    std::size_t Find(std::uint64_t h, const T& v) const {
        if (m_count == 0) return kNone;
        const std::uint8_t tag = Tag(h);
        for (std::size_t i = Home(h);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.control == kEmpty) return kNone;
            if (slot.control == tag && slot.value == v) return i;
        }
    }

    // Doubles the table, or rebuilds it at its size when deleted marks fill half of what is used.
    void Grow() {
        const std::size_t size =
            m_slots.empty() ? 16 : (m_deleted > m_count ? m_slots.size() : 2 * m_slots.size());
        std::vector<Slot, TableAllocator<Slot>> slots(size);
        std::swap(slots, m_slots);
        m_mask = size - 1;
        m_shift = 64 - static_cast<int>(std::bit_width(m_mask));
        m_count = 0;
        m_deleted = 0;
        for (Slot& slot : slots) {
            if (slot.control < kEmpty) Place(std::move(slot.value));
        }
    }

    // Puts an item known to be absent into a table without deleted marks.
    void Place(T v) {
        const std::uint64_t h = Hash(v);
        std::size_t i = Home(h);
        while (m_slots[i].control != kEmpty) i = (i + 1) & m_mask;
        m_slots[i].control = Tag(h);
        m_slots[i].value = std::move(v);
        ++m_count;
    }

    std::vector<Slot, TableAllocator<Slot>> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 64;
    std::size_t m_count = 0;
    std::size_t m_deleted = 0;
};

}  // namespace detail

// Top() or Pop() on an empty queue.
class PriorityQueueEmptyError : public std::logic_error {
public:
    PriorityQueueEmptyError() : std::logic_error("The PriorityQueue is empty.") {}
};

template <class T>
struct DefaultComparer {
    int operator()(const T& x, const T& y) const {
        return static_cast<int>(y < x) - static_cast<int>(x < y);
    }
};

template <class T, class Comparer = DefaultComparer<T>>
class PriorityQueue {
    // From the table allocator too: the children of an entry, and their descendants, sit side
    // by side in as few lines as they can.
    using Heap = std::vector<T, detail::TableAllocator<T>>;

public:
    static constexpr int32_t kDefaultCapacity = 16;

    // Walks the first Count array entries in array order (not priority order).
    class Enumerator {
    public:
        bool MoveNext() { return ++index < count; }
        const T& Current() const { return (*heap)[static_cast<std::size_t>(index)]; }

    private:
        friend class PriorityQueue;
        Enumerator(const Heap& items, int32_t itemCount) : heap(&items), count(itemCount) {}

        const Heap* heap;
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

    bool Contains(const T& v) const {
        ApplyNotes();
        return fastFinder.contains(v);
    }

    void Push(T v) {
        if (m_count == Capacity()) heap.resize(static_cast<std::size_t>(std::max(1, 2 * m_count)));
        Note(v, true);
        const int32_t at = m_count++;
        heap[static_cast<std::size_t>(at)] = std::move(v);
        SiftUp(at);
    }

    T Pop() {
        if (m_count == 0) throw PriorityQueueEmptyError();
        T top = std::move(heap[0]);
        Note(top, false);
        --m_count;
        if (m_count > 0) {
            heap[0] = std::move(heap[static_cast<std::size_t>(m_count)]);
            SiftDown(0);
        }
        return top;
    }

    const T& Top() const {
        if (m_count == 0) throw PriorityQueueEmptyError();
        return heap[0];
    }

    // Empties the queue; the array keeps its entries.
    void Clear() {
        m_count = 0;
        m_notes.clear();
        fastFinder.clear();
    }

    Enumerator GetEnumerator() const { return Enumerator(heap, m_count); }
    // The same walk for range-for.
    const T* begin() const { return heap.data(); }
    const T* end() const { return heap.data() + m_count; }

private:
    // Membership changes noted before they are applied to the set.
    static constexpr std::size_t kBatch = 64;
    struct MembershipNote {
        T item;
        bool added;
    };

    void Note(const T& v, bool added) const {
        m_notes.push_back({v, added});
        if (m_notes.size() == kBatch) ApplyNotes();
    }

    void ApplyNotes() const {
        for (const MembershipNote& note : m_notes) fastFinder.Prefetch(note.item);
        for (const MembershipNote& note : m_notes) {
            if (note.added) {
                fastFinder.insert(note.item);
            } else {
                fastFinder.erase(note.item);
            }
        }
        m_notes.clear();
    }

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

    // Pops sift from the top in two passes, as the standard heap does: the hole left by the top
    // goes down to a leaf along the higher children (one comparison a level), then the item
    // climbs back while its parent does not outrank it. For an item that belongs near the
    // bottom, which is where the last entry of a heap belongs, this saves a comparison at every
    // level, and the item ends where a sift that stops at the first higher-ranking-or-equal child
    // would put it.
    void SiftDown(int32_t n) {
        T item = std::move(At(n));
        const int32_t start = n;
        int32_t child = n * 2;
        if (n == 0) {
            // The first "child" of 0 is the emptied slot 0 itself, so only child 1 can move up.
            if (m_count < 2) {
                At(0) = std::move(item);
                return;
            }
            At(0) = std::move(At(1));
            n = 1;
            child = 2;
        }
        for (; child < m_count; n = child, child *= 2) {
            PrefetchDescendants(child);
            // The second child when it ranks higher (ties go to the first), chosen without a
            // jump: which one wins is a coin toss for a branch predictor.
            if (child + 1 < m_count) {
                child += static_cast<int32_t>(comparer(At(child + 1), At(child)) > 0);
            }
            At(n) = std::move(At(child));
        }
        // Back up the same path while the parent ranks no higher than the item.
        while (n > start) {
            const int32_t parent = n / 2;
            if (comparer(item, At(parent)) < 0) break;
            At(n) = std::move(At(parent));
            n = parent;
        }
        At(n) = std::move(item);
    }

    // The down pass of a large heap waits on one cache miss a level, since which child comes
    // next depends on the one just read; asking early for the entries five levels below `n`
    // (32 entries side by side, two lines of ints) lets those misses overlap. Inlined by force:
    // a call whose only effect is a prefetch counts as free of effects, and the compiler drops it.
    [[gnu::always_inline]] void PrefetchDescendants(int32_t n) const {
        constexpr std::size_t kLevels = 5;
        constexpr std::size_t kPerLine = std::max<std::size_t>(1, detail::kLine / sizeof(T));
        constexpr std::size_t kLines =
            std::min<std::size_t>(4, ((std::size_t{1} << kLevels) + kPerLine - 1) / kPerLine);
        const std::size_t first = static_cast<std::size_t>(n) << kLevels;
        for (std::size_t line = 0; line < kLines; ++line) {
            const std::size_t at = first + line * kPerLine;
            if (at < static_cast<std::size_t>(m_count)) __builtin_prefetch(heap.data() + at);
        }
    }

    T& At(int32_t index) { return heap[static_cast<std::size_t>(index)]; }

    Comparer comparer;
    Heap heap;
    // Brought up to date by Contains, which is const.
    mutable detail::FlatSet<T> fastFinder;
    mutable std::vector<MembershipNote> m_notes;
    int32_t m_count = 0;
};

}  // namespace LumoFramework
