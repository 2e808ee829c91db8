#include "foundation/RefPool.h"

#include "engine/core/Log.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace LumoFramework {

namespace detail {

std::string TypeFullName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace detail

namespace {

constexpr const char* kNoType = "refType == null 无效 请检查";

using Queue = std::deque<std::unique_ptr<IRefPool>>;

// The queue of one run-time type.
class RefCollection {
public:
    explicit RefCollection(RefType::Factory factory) : m_factory(factory) {}

    std::unique_ptr<IRefPool> Get() {
        RefType::Factory factory;
        {
            std::lock_guard lock(m_mutex);
            if (!m_Refs.empty()) {
                std::unique_ptr<IRefPool> object = std::move(m_Refs.front());
                m_Refs.pop_front();
                return object;
            }
            factory = m_factory;
        }
        // Made outside the lock: a constructor may itself use the pool.
        return factory != nullptr ? factory() : nullptr;
    }

    bool Put(std::unique_ptr<IRefPool> object) {
        std::lock_guard lock(m_mutex);
        const bool queued = std::any_of(m_Refs.begin(), m_Refs.end(),
                                        [&](const auto& held) { return held == object; });
        if (queued) {
            // The queue owns this very object already; the second handle must not free it.
            (void)object.release();
            return false;
        }
        m_Refs.push_back(std::move(object));
        return true;
    }

    void Append(Queue objects) {
        std::lock_guard lock(m_mutex);
        for (auto& object : objects) m_Refs.push_back(std::move(object));
    }

    // Takes up to `count` of the oldest objects out, for the caller to free outside the lock.
    Queue Take(std::size_t count) {
        std::lock_guard lock(m_mutex);
        count = std::min(count, m_Refs.size());
        Queue taken(std::make_move_iterator(m_Refs.begin()),
                    std::make_move_iterator(m_Refs.begin() + static_cast<std::ptrdiff_t>(count)));
        m_Refs.erase(m_Refs.begin(), m_Refs.begin() + static_cast<std::ptrdiff_t>(count));
        return taken;
    }

    Queue TakeAll() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_Refs, Queue());
    }

    // A collection first made by Put() learns how to make objects from the first typed call.
    void LearnFactory(RefType::Factory factory) {
        if (factory == nullptr) return;
        std::lock_guard lock(m_mutex);
        if (m_factory == nullptr) m_factory = factory;
    }

    RefType::Factory Factory() {
        std::lock_guard lock(m_mutex);
        return m_factory;
    }

private:
    std::mutex m_mutex;
    Queue m_Refs;
    RefType::Factory m_factory;
};

using CollectionMap = std::unordered_map<std::type_index, std::shared_ptr<RefCollection>>;

struct Registry {
    std::mutex mutex;
    CollectionMap s_RefCollections;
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

// The collection of `type`; with `allowNull` an unknown type yields none instead of a new queue.
// Collections are shared so that a caller racing ClearAll() keeps a live one.
std::shared_ptr<RefCollection> GetRefCollection(const RefType& type, bool allowNull) {
    if (type.IsNone()) {
        engine::Log::Error(kNoType);
        return nullptr;
    }
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        auto found = registry.s_RefCollections.find(type.Index());
        if (found != registry.s_RefCollections.end()) return found->second;
        if (allowNull) return nullptr;
    }
    // Checked outside the map lock; it only logs.
    if (!IsAcceptable(type)) return nullptr;
    std::lock_guard lock(registry.mutex);
    auto& slot = registry.s_RefCollections[type.Index()];
    if (!slot) slot = std::make_shared<RefCollection>(type.GetFactory());
    return slot;
}

}  // namespace

RefType RefType::OfObject(const IRefPool& object) {
    RefType type;
    type.m_type = &typeid(object);
    type.m_isConcreteClass = true;
    type.m_isRefPool = true;
    return type;
}

std::unique_ptr<IRefPool> RefPool::Get(const RefType& type) {
    std::shared_ptr<RefCollection> collection = GetRefCollection(type, false);
    if (!collection) return nullptr;
    collection->LearnFactory(type.GetFactory());
    return collection->Get();
}

bool RefPool::Put(std::unique_ptr<IRefPool> iRef) {
    if (!iRef) {
        engine::Log::Error(kNoType);
        return false;
    }
    std::shared_ptr<RefCollection> collection = GetRefCollection(RefType::OfObject(*iRef), false);
    if (!collection) return false;
    iRef->Recycle();
    return collection->Put(std::move(iRef));
}

void RefPool::Add(const RefType& type, int32_t count) {
    std::shared_ptr<RefCollection> collection = GetRefCollection(type, false);
    if (!collection || count <= 0) return;
    collection->LearnFactory(type.GetFactory());
    RefType::Factory factory = collection->Factory();
    if (factory == nullptr) return;
    Queue made;
    for (int32_t i = 0; i < count; ++i) made.push_back(factory());
    collection->Append(std::move(made));
}

void RefPool::Remove(const RefType& type, int32_t count) {
    std::shared_ptr<RefCollection> collection = GetRefCollection(type, true);
    if (!collection || count <= 0) return;
    // The dropped objects are freed here, after the queue's lock is released.
    Queue dropped = collection->Take(static_cast<std::size_t>(count));
}

void RefPool::RemoveAll(const RefType& type) {
    std::shared_ptr<RefCollection> collection = GetRefCollection(type, true);
    if (!collection) return;
    Queue dropped = collection->TakeAll();
}

void RefPool::ClearAll() {
    CollectionMap collections;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        collections.swap(registry.s_RefCollections);
    }
    // Each queue is emptied under its own lock only, and the objects freed after it.
    for (auto& [type, collection] : collections) Queue dropped = collection->TakeAll();
}

int32_t RefPool::Count() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return static_cast<int32_t>(registry.s_RefCollections.size());
}

}  // namespace LumoFramework
