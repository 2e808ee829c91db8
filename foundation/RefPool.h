#pragma once
// One global pool of recyclable records, with one queue per run-time type. Safe from any thread.
//
// Objects are handed out as std::unique_ptr and handed back by value; Put() calls Recycle() on
// the object (outside any lock) and queues it. A handle that is empty is refused with an error
// line. An object already in its queue (two handles to one object, a caller's fault) is refused
// after Recycle() ran; the queue keeps the one copy it owns, so nothing is freed twice.
//
// The typed forms (Get<T>(), Add<T>() ...) are checked by the compiler; the forms that take a
// RefType check the type at run time and log what is wrong with it.
//
// Cost: a get or a put takes the queue's lock once and touches no map. Each record remembers its
// type's queue and whether it sits in it, so neither the lookup of the queue nor the refusal of
// a second put depends on how many records are queued. Queues, once made, live as long as the
// process (ClearAll empties and forgets them, and a later use takes them up again), so a
// remembered queue never dangles.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define STG_HAVE_SINGLE_THREADED 1
#else
#define STG_HAVE_SINGLE_THREADED 0
#endif

namespace LumoFramework {

class RefPool;
class RefType;

namespace detail {
class RefCollection;
// The readable, namespace-qualified name of a type.
std::string TypeFullName(const std::type_info& type);
}  // namespace detail

class IRefPool {
public:
    IRefPool() = default;
    // A copy is a record of its own: it is in no queue.
    IRefPool(const IRefPool&) noexcept {}
    IRefPool& operator=(const IRefPool&) noexcept { return *this; }
    virtual ~IRefPool() = default;
    // Called when the object is handed back: reset it for its next user.
    virtual void Recycle() = 0;

private:
    friend class RefPool;
    friend class detail::RefCollection;

    // The queue of the record's run-time type, once the record has met the pool.
    std::atomic<detail::RefCollection*> m_pool{nullptr};
    // Whether the record sits in that queue; read and written under the queue's lock.
    bool m_queued = false;
};

// A run-time type as RefPool sees it: identity, full name, whether it may be pooled and how to
// make one. A default-constructed RefType is no type.
class RefType {
public:
    using Factory = std::unique_ptr<IRefPool> (*)();

    RefType() = default;

    template <class T>
    static RefType Of() {
        RefType type;
        type.m_type = &typeid(T);
        type.m_isConcreteClass = std::is_class_v<T> && !std::is_abstract_v<T>;
        type.m_isRefPool = std::is_base_of_v<IRefPool, T>;
        if constexpr (std::is_class_v<T> && !std::is_abstract_v<T> &&
                      std::is_base_of_v<IRefPool, T>) {
            static_assert(std::is_default_constructible_v<T>,
                          "a pooled record needs a default constructor");
            type.m_factory = [] { return std::unique_ptr<IRefPool>(std::make_unique<T>()); };
        }
        return type;
    }

    // The type of an object that is already a record.
    static RefType OfObject(const IRefPool& object);

    bool IsNone() const { return m_type == nullptr; }
    std::type_index Index() const { return std::type_index(*m_type); }
    std::string FullName() const { return detail::TypeFullName(*m_type); }
    bool IsConcreteClass() const { return m_isConcreteClass; }
    bool IsRefPool() const { return m_isRefPool; }
    Factory GetFactory() const { return m_factory; }

private:
    const std::type_info* m_type = nullptr;
    bool m_isConcreteClass = false;
    bool m_isRefPool = false;
    Factory m_factory = nullptr;
};

namespace detail {

// The lock of one queue, held for a few instructions by a get or a put. Taking it is one atomic
// exchange and giving it back a plain store; while the process has a single thread, it takes
// no atomic operation at all (nobody else can hold it then, and a thread that starts later
// finds it given back). A thread that finds it taken spins briefly, then yields.
class QueueLock {
public:
    void lock() {
        if (SingleThreaded()) {
            m_held.store(true, std::memory_order_relaxed);
            return;
        }
        if (m_held.exchange(true, std::memory_order_acquire)) Wait();
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    static bool SingleThreaded() {
#if STG_HAVE_SINGLE_THREADED
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }
    // Until the holder gives it back.
    void Wait();

    std::atomic<bool> m_held{false};
};

// The queue of one run-time type: a ring of records, oldest first, that grows by doubling and
// never shrinks, so that a get and a put in turn allocate nothing. Its hot paths are here, so
// that they inline into the callers; the rest is in RefPool.cpp.
class RefCollection {
public:
    explicit RefCollection(RefType::Factory factory) : m_factory(factory) {}
    RefCollection(const RefCollection&) = delete;
    RefCollection& operator=(const RefCollection&) = delete;
    ~RefCollection();

    // The oldest record, or none with the factory to make one (called outside the lock: a
    // constructor may itself use the pool).
    IRefPool* TryTake(RefType::Factory& factory) {
        std::lock_guard lock(m_lock);
        if (m_count == 0) {
            factory = m_factory;
            return nullptr;
        }
        IRefPool* object = m_ring[m_head];
        m_head = (m_head + 1) & m_mask;
        --m_count;
        object->m_queued = false;
        return object;
    }

    // Takes `object` over, unless it sits in the queue already (false): the queue owns that very
    // object, and the second handle must not free it.
    bool TryPut(IRefPool* object) {
        std::lock_guard lock(m_lock);
        if (object->m_queued) return false;
        if (m_count == m_ring.size()) Grow();
        m_ring[(m_head + m_count) & m_mask] = object;
        ++m_count;
        object->m_queued = true;
        return true;
    }

    // Takes up to `count` of the oldest records out, for the caller to free outside the lock.
    std::vector<std::unique_ptr<IRefPool>> Take(std::size_t count);
    void Append(std::vector<std::unique_ptr<IRefPool>> objects);
    // A collection first made by Put() learns how to make objects from the first typed call.
    void LearnFactory(RefType::Factory factory);
    RefType::Factory Factory();

    // Whether the type counts among RefPool::Count(); ClearAll() forgets it, and a later use
    // counts it again. Written under the registry's lock.
    std::atomic<bool> registered{false};

private:
    void Grow();

    QueueLock m_lock;
    std::vector<IRefPool*> m_ring;  // owned records; the size is a power of two (or 0)
    std::size_t m_mask = 0;         // the size - 1
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    RefType::Factory m_factory;
};

// Counts a forgotten queue again (RefPool::Count).
void Register(RefCollection& collection);

}  // namespace detail

class RefPool {
public:
    RefPool() = delete;

    template <class T>
    static std::unique_ptr<T> Get() {
        RequireRecord<T>();
        // Found once per type: queues are never freed.
        static detail::RefCollection* const collection = Collection(RefType::Of<T>());
        std::unique_ptr<IRefPool> object = TakeFrom(*collection);
        T* typed = nullptr;
        if constexpr (requires(IRefPool * base) { static_cast<T*>(base); }) {
            // The queue holds objects of exactly T.
            typed = static_cast<T*>(object.get());
        } else {
            typed = dynamic_cast<T*>(object.get());
        }
        if (typed == nullptr) return nullptr;
        object.release();
        return std::unique_ptr<T>(typed);
    }
    // A queued object of exactly that type (the oldest) or a new one; none when the type may not
    // be pooled (logged).
    static std::unique_ptr<IRefPool> Get(const RefType& type);

    // True when the object was queued.
    static bool Put(std::unique_ptr<IRefPool> iRef) {
        detail::RefCollection* collection =
            iRef ? iRef->m_pool.load(std::memory_order_relaxed) : nullptr;
        if (collection == nullptr) return PutNew(std::move(iRef));
        if (!collection->registered.load(std::memory_order_acquire)) detail::Register(*collection);
        iRef->Recycle();
        return collection->TryPut(iRef.release());
    }

    template <class T>
    static void Add(int32_t count) {
        RequireRecord<T>();
        Add(RefType::Of<T>(), count);
    }
    // Makes `count` new objects and queues them; count <= 0 adds nothing.
    static void Add(const RefType& type, int32_t count);

    template <class T>
    static void Remove(int32_t count) {
        RequireRecord<T>();
        Remove(RefType::Of<T>(), count);
    }
    // Drops up to `count` queued objects, the oldest first; nothing for a type without a queue.
    static void Remove(const RefType& type, int32_t count);

    template <class T>
    static void RemoveAll() {
        RequireRecord<T>();
        RemoveAll(RefType::Of<T>());
    }
    static void RemoveAll(const RefType& type);

    // Empties every queue, then forgets every type.
    static void ClearAll();

    // The number of types that have a queue.
    static int32_t Count();

private:
    // The queue of an acceptable type, made on first use; none (logged) for another type.
    static detail::RefCollection* Collection(const RefType& type);
    static std::unique_ptr<IRefPool> TakeFrom(detail::RefCollection& collection) {
        if (!collection.registered.load(std::memory_order_acquire)) detail::Register(collection);
        RefType::Factory factory = nullptr;
        if (IRefPool* object = collection.TryTake(factory))
            return std::unique_ptr<IRefPool>(object);
        return Make(collection, factory);
    }
    // Put() of a record that has not met the pool yet, or of none.
    static bool PutNew(std::unique_ptr<IRefPool> iRef);
    // A new record from `factory` (none without one), which belongs to `collection`.
    static std::unique_ptr<IRefPool> Make(detail::RefCollection& collection,
                                          RefType::Factory factory);

    template <class T>
    static constexpr void RequireRecord() {
        static_assert(std::is_class_v<T> && !std::is_abstract_v<T>,
                      "RefPool pools concrete classes only");
        static_assert(std::is_base_of_v<IRefPool, T>, "RefPool pools IRefPool records only");
    }
};

}  // namespace LumoFramework
