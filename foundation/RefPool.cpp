/*
 * Keeps a process-wide map from run-time type to queue and does the pool work that is too slow or
 * too rare to inline. A RefType is resolved to its queue under the registry's mutex; after that,
 * records move in and out under that queue's own lock. Factories, Recycle() and the destructors of
 * dropped records run with neither lock held, because they may call back into the pool.
 */
#include "foundation/RefPool.h"

#include "engine/core/Log.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace LumoFramework {

namespace {

constexpr const char* kNoType = "refType == null 无效 请检查";

using Records = std::vector<std::unique_ptr<IRefPool>>;

}  // namespace

namespace detail {

std::string TypeFullName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails. The name is copied before the C
    // buffer is freed, and freeing a null buffer does nothing.
    std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
    std::free(demangled);
    return name;
}

void QueueLock::Wait() {
    for (int spins = 0;; ++spins) {
        // Waits on a plain read and tries the exchange only once the lock looks free, so waiting
        // threads don't keep pulling the cache line from each other. The acquire pairs with the
        // release store in unlock().
        if (!m_held.load(std::memory_order_relaxed) &&
            !m_held.exchange(true, std::memory_order_acquire)) {
            return;
        }
        if (spins >= 64) {
            std::this_thread::yield();
        } else {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
}

RefCollection::~RefCollection() {
    for (std::size_t i = 0; i < m_count; ++i) delete m_ring[(m_head + i) & m_mask];
}

// The count is clamped to what is queued, so the largest std::size_t means everything. Reserving
// first means no emplace_back in the loop can fail and lose a record already taken off the ring.
std::vector<std::unique_ptr<IRefPool>> RefCollection::Take(std::size_t count) {
    Records taken;
    std::lock_guard lock(m_lock);
    count = std::min(count, m_count);
    taken.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        IRefPool* object = m_ring[m_head];
        m_head = (m_head + 1) & m_mask;
        --m_count;
        object->m_queued = false;
        taken.emplace_back(object);
    }
    return taken;
}

void RefCollection::Append(Records objects) {
    // Locks once per object, not once for the batch. Ownership passes to the queue through
    // release().
    for (auto& object : objects) TryPut(object.release());
}

void RefCollection::LearnFactory(RefType::Factory factory) {
    if (factory == nullptr) return;
    std::lock_guard lock(m_lock);
    if (m_factory == nullptr) m_factory = factory;
}

RefType::Factory RefCollection::Factory() {
    std::lock_guard lock(m_lock);
    return m_factory;
}

// Runs with the queue's lock held by TryPut. Copying straightens the ring: with 16 full slots and
// the head at 5, slots 5 to 15 move to 0 to 10 and slots 0 to 4 to 11 to 15. Sizes stay powers of
// two, which the index mask relies on.
void RefCollection::Grow() {
    std::vector<IRefPool*> ring(std::max<std::size_t>(16, 2 * m_ring.size()));
    for (std::size_t i = 0; i < m_count; ++i) ring[i] = m_ring[(m_head + i) & m_mask];
    m_ring = std::move(ring);
    m_mask = m_ring.size() - 1;
    m_head = 0;
}

}  // namespace detail

namespace {

using detail::RefCollection;

// Every queue ever made, by type. Queues are never freed, so that records and typed calls may
// keep a pointer to theirs; `registered` counts the ones that have not been forgotten.
struct Registry {
    // Guards the map, the count and every write to a queue's `registered` flag.
    std::mutex mutex;
    std::unordered_map<std::type_index, std::unique_ptr<RefCollection>> collections;
    std::int32_t registered = 0;
};

// Never destroyed: records handed back from static destructors still find their pool.
Registry& TheRegistry() {
    static auto* registry = new Registry();
    return *registry;
}

bool IsAcceptable(const RefType& type) {
    if (!type.IsConcreteClass()) {
        engine::Log::Error("引用类型不是非抽象类类型");
        return false;
    }
    if (!type.IsRefPool()) {
        engine::Log::Error("引用类型'" + type.FullName() + "'无效。");
        return false;
    }
    return true;
}

// Counts a forgotten queue again; the caller holds the registry's lock.
void RegisterLocked(Registry& registry, RefCollection& collection) {
    // A relaxed read is enough, since the flag changes only under the lock held here. Returning
    // early keeps a type from being counted twice.
    if (collection.registered.load(std::memory_order_relaxed)) return;
    collection.registered.store(true, std::memory_order_release);
    ++registry.registered;
}

// The collection of `type`; with `allowNull` an unknown or forgotten type yields none instead
// of a counted queue.
RefCollection* GetRefCollection(const RefType& type, bool allowNull) {
    // Must come first: Index() dereferences the type pointer, which is null for no type.
    if (type.IsNone()) {
        engine::Log::Error(kNoType);
        return nullptr;
    }
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        auto found = registry.collections.find(type.Index());
        if (found != registry.collections.end()) {
            RefCollection& collection = *found->second;
            if (allowNull && !collection.registered.load(std::memory_order_relaxed)) {
                return nullptr;
            }
            RegisterLocked(registry, collection);
            return &collection;
        }
        if (allowNull) return nullptr;
    }
    // Checked outside the map lock; it only logs.
    if (!IsAcceptable(type)) return nullptr;
    // The lock was dropped for the check, so another thread may have made this queue meanwhile.
    // The map is therefore looked up again, and a queue is made only if the slot is still empty.
    std::lock_guard lock(registry.mutex);
    auto& slot = registry.collections[type.Index()];
    if (!slot) slot = std::make_unique<RefCollection>(type.GetFactory());
    RegisterLocked(registry, *slot);
    return slot.get();
}

}  // namespace

// Callers see the flag unset without holding the mutex, so several may arrive at once;
// RegisterLocked tests it again and only the first one counts.
void detail::Register(RefCollection& collection) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    RegisterLocked(registry, collection);
}

RefType RefType::OfObject(const IRefPool& object) {
    RefType type;
    // IRefPool is polymorphic, so typeid gives the object's dynamic type, not IRefPool. No factory
    // can be derived from an object, so a queue first made this way has none until Collection()
    // supplies one.
    type.m_type = &typeid(object);
    type.m_isConcreteClass = true;
    type.m_isRefPool = true;
    return type;
}

detail::RefCollection* RefPool::Collection(const RefType& type) {
    RefCollection* collection = GetRefCollection(type, false);
    if (collection != nullptr) collection->LearnFactory(type.GetFactory());
    return collection;
}

std::unique_ptr<IRefPool> RefPool::Make(detail::RefCollection& collection,
                                        RefType::Factory factory) {
    if (factory == nullptr) return nullptr;
    std::unique_ptr<IRefPool> made = factory();
    // Remembering the queue here lets a later Put() skip the map.
    if (made) made->m_pool.store(&collection, std::memory_order_relaxed);
    return made;
}

std::unique_ptr<IRefPool> RefPool::Get(const RefType& type) {
    RefCollection* collection = Collection(type);
    if (collection == nullptr) return nullptr;
    return TakeFrom(*collection);
}

bool RefPool::PutNew(std::unique_ptr<IRefPool> iRef) {
    if (!iRef) {
        engine::Log::Error(kNoType);
        return false;
    }
    RefCollection* collection = GetRefCollection(RefType::OfObject(*iRef), false);
    if (collection == nullptr) return false;
    iRef->m_pool.store(collection, std::memory_order_relaxed);
    iRef->Recycle();
    return collection->TryPut(iRef.release());
}

void RefPool::Add(const RefType& type, int32_t count) {
    RefCollection* collection = Collection(type);
    // The queue is looked up before the count is tested, so adding 0 objects still registers the
    // type and shows in Count().
    if (collection == nullptr || count <= 0) return;
    RefType::Factory factory = collection->Factory();
    if (factory == nullptr) return;
    Records made;
    made.reserve(static_cast<std::size_t>(count));
    // The objects are built before any of them is queued, with no lock held, so a constructor may
    // use the pool itself.
    for (int32_t i = 0; i < count; ++i) {
        made.push_back(factory());
        made.back()->m_pool.store(collection, std::memory_order_relaxed);
    }
    collection->Append(std::move(made));
}

void RefPool::Remove(const RefType& type, int32_t count) {
    // Asks with allowNull, so removing from an unknown or forgotten type neither creates nor
    // counts a queue.
    RefCollection* collection = GetRefCollection(type, true);
    if (collection == nullptr || count <= 0) return;
    // The dropped objects are freed here, after the queue's lock is released.
    Records dropped = collection->Take(static_cast<std::size_t>(count));
}

void RefPool::RemoveAll(const RefType& type) {
    RefCollection* collection = GetRefCollection(type, true);
    if (collection == nullptr) return;
    Records dropped = collection->Take(static_cast<std::size_t>(-1));
}

void RefPool::ClearAll() {
    // Works in two steps so that no destructor runs under the registry's mutex, where a record
    // that used the pool could deadlock. The collected pointers stay valid after unlocking because
    // queues are never erased from the map.
    std::vector<RefCollection*> forgotten;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        for (auto& [type, collection] : registry.collections) {
            if (!collection->registered.load(std::memory_order_relaxed)) continue;
            collection->registered.store(false, std::memory_order_release);
            forgotten.push_back(collection.get());
        }
        registry.registered = 0;
    }
    // Each queue is emptied under its own lock only, and the objects freed after it.
    for (RefCollection* collection : forgotten)
        Records dropped = collection->Take(static_cast<std::size_t>(-1));
}

int32_t RefPool::Count() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.registered;
}

}  // namespace LumoFramework
