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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace LumoFramework {

class IRefPool {
public:
    virtual ~IRefPool() = default;
    // Called when the object is handed back: reset it for its next user.
    virtual void Recycle() = 0;
};

namespace detail {
// The readable, namespace-qualified name of a type.
std::string TypeFullName(const std::type_info& type);
}  // namespace detail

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

class RefPool {
public:
    RefPool() = delete;

    template <class T>
    static std::unique_ptr<T> Get() {
        RequireRecord<T>();
        std::unique_ptr<IRefPool> object = Get(RefType::Of<T>());
        T* typed = dynamic_cast<T*>(object.get());
        if (typed == nullptr) return nullptr;
        object.release();
        return std::unique_ptr<T>(typed);
    }
    // A queued object of exactly that type (the oldest) or a new one; none when the type may not
    // be pooled (logged).
    static std::unique_ptr<IRefPool> Get(const RefType& type);

    // True when the object was queued.
    static bool Put(std::unique_ptr<IRefPool> iRef);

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
    template <class T>
    static constexpr void RequireRecord() {
        static_assert(std::is_class_v<T> && !std::is_abstract_v<T>,
                      "RefPool pools concrete classes only");
        static_assert(std::is_base_of_v<IRefPool, T>, "RefPool pools IRefPool records only");
    }
};

}  // namespace LumoFramework
