#pragma once
// Static collection pools, one per element type.
//
// Get() hands out an empty collection as a std::unique_ptr; Put() takes it back by value,
// empties it on the caller's thread and keeps it for a later Get(). Because the handle moves into
// Put(), the caller's handle is empty afterwards: the same collection cannot be handed back twice
// through it, and an empty handle handed back is a logged no-op. A collection that did not come
// from the pool simply joins it; a handle dropped without Put() frees its collection.
//
// ListPool, HashSetPool, DictionaryPool, StackPool and SbPool lock their own stack and may be
// used from any thread. LinkedListPool is unlocked: main thread only.

#include "foundation/ObjectPools.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <stack>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace LumoFramework {

// The stack type StackPool hands out: vector storage, so that a pooled stack keeps its room.
template <class T>
using PooledStack = std::stack<T, std::vector<T>>;

namespace detail {

// The storage of a std::stack, reached through its protected member.
template <class T>
std::vector<T>& StackStorage(PooledStack<T>& stack) {
    struct Access : PooledStack<T> {
        static std::vector<T>& Of(PooledStack<T>& s) { return s.*&Access::c; }
    };
    return Access::Of(stack);
}

template <class C>
void ClearCollection(C& collection) {
    collection.clear();
}
template <class T>
void ClearCollection(PooledStack<T>& stack) {
    StackStorage(stack).clear();
}

// The locked stack of one pool. `Pool` names the pool in log lines; `Reserve` is the room the
// stack starts with (0: none), not a limit.
template <class Pool, class C, std::size_t Reserve>
class LockedCollectionPool {
public:
    using Handle = std::unique_ptr<C>;

    static Handle Get() {
        State& state = TheState();
        {
            std::lock_guard lock(state.mutex);
            if (!state.stack.empty()) {
                Handle collection = std::move(state.stack.back());
                state.stack.pop_back();
                return collection;
            }
        }
        return std::make_unique<C>();
    }

    static void Put(Handle collection) {
        if (!collection) {
            LogNullPut(Pool::kPutName);
            return;
        }
        // Emptied outside the lock, on the caller's thread.
        ClearCollection(*collection);
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        state.stack.push_back(std::move(collection));
    }

private:
    struct State {
        State() { stack.reserve(Reserve); }
        std::mutex mutex;
        std::vector<Handle> stack;
    };

    // Never destroyed, so that a Put() from another static object's destructor stays safe.
    static State& TheState() {
        static State* state = new State();
        return *state;
    }
};

}  // namespace detail

template <class T>
class ListPool : public detail::LockedCollectionPool<ListPool<T>, std::vector<T>, 5> {
    using Base = detail::LockedCollectionPool<ListPool<T>, std::vector<T>, 5>;

public:
    static constexpr std::string_view kPutName = "ListPool.Put";

    // The elements in order, then the list goes back to the pool.
    static std::vector<T> PutAndToArray(typename Base::Handle list) {
        std::vector<T> array;
        if (list)
            array.assign(std::make_move_iterator(list->begin()),
                         std::make_move_iterator(list->end()));
        Base::Put(std::move(list));
        return array;
    }
};

template <class T>
class HashSetPool : public detail::LockedCollectionPool<HashSetPool<T>, std::unordered_set<T>, 5> {
    using Base = detail::LockedCollectionPool<HashSetPool<T>, std::unordered_set<T>, 5>;

public:
    static constexpr std::string_view kPutName = "HashSetPool.Put";

    using Base::Get;
    // An empty set from the pool with every element of `items` added in order.
    static typename Base::Handle Get(std::span<const T> items) {
        typename Base::Handle set = Base::Get();
        for (const T& item : items) set->insert(item);
        return set;
    }
};

template <class K, class V>
class DictionaryPool
    : public detail::LockedCollectionPool<DictionaryPool<K, V>, std::unordered_map<K, V>, 0> {
public:
    static constexpr std::string_view kPutName = "DictionaryPool.Put";
};

template <class T>
class StackPool : public detail::LockedCollectionPool<StackPool<T>, PooledStack<T>, 5> {
    using Base = detail::LockedCollectionPool<StackPool<T>, PooledStack<T>, 5>;

public:
    static constexpr std::string_view kPutName = "StackPool.Put";

    // The elements top first, then the stack goes back to the pool.
    static std::vector<T> PutAndToArray(typename Base::Handle stack) {
        std::vector<T> array;
        if (stack) {
            std::vector<T>& storage = detail::StackStorage(*stack);
            array.assign(std::make_move_iterator(storage.rbegin()),
                         std::make_move_iterator(storage.rend()));
        }
        Base::Put(std::move(stack));
        return array;
    }
};

// String builders: a pooled std::string keeps its room between uses.
class SbPool : public detail::LockedCollectionPool<SbPool, std::string, 5> {
public:
    static constexpr std::string_view kPutName = "SbPool.Put";

    // The text, then the builder goes back to the pool.
    static std::string PutAndToStr(Handle sb) {
        std::string text = sb ? *sb : std::string();
        Put(std::move(sb));
        return text;
    }
};

// Linked lists, pooled through an ObjectPool that empties them on release. Main thread only.
template <class T>
class LinkedListPool {
public:
    static std::unique_ptr<std::list<T>> Get() { return Pool().Get(); }
    static void Release(std::unique_ptr<std::list<T>> list) { Pool().Release(std::move(list)); }

private:
    static ObjectPool<std::list<T>>& Pool() {
        static auto* pool =
            new ObjectPool<std::list<T>>({}, [](std::list<T>& list) { list.clear(); });
        return *pool;
    }
};

}  // namespace LumoFramework
