#pragma once
// Instance pools that a caller owns. None of them locks: main thread only.
//
// Objects are handed out as std::unique_ptr and taken back by value, so the caller's handle is
// empty after a Put()/Release(): handing the same object back twice is not possible through the
// handle, and handing back an empty handle is a logged no-op. An object that did not come from
// the pool simply joins it. A handle dropped without being handed back frees its object.

#include "foundation/Disposer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace LumoFramework {

namespace detail {
// One error line for an empty handle handed back to `poolName`.
void LogNullPut(std::string_view poolName);
}  // namespace detail

// Pool with optional actions run on every object handed out and handed back.
template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    // A pooled object, or a new one (counted in countAll()) when the pool is empty.
    std::unique_ptr<T> Get() {
        std::unique_ptr<T> element;
        if (m_Stack.empty()) {
            element = std::make_unique<T>();
            ++m_countAll;
        } else {
            element = std::move(m_Stack.back());
            m_Stack.pop_back();
        }
        if (m_ActionOnGet) m_ActionOnGet(*element);
        return element;
    }

    void Release(std::unique_ptr<T> element) {
        if (!element) {
            detail::LogNullPut("ObjectPool.Release");
            return;
        }
        if (m_ActionOnRelease) m_ActionOnRelease(*element);
        m_Stack.push_back(std::move(element));
    }

    int32_t countAll() const { return m_countAll; }
    int32_t countInactive() const { return static_cast<int32_t>(m_Stack.size()); }
    int32_t countActive() const { return countAll() - countInactive(); }

private:
    std::vector<std::unique_ptr<T>> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int32_t m_countAll = 0;
};

// Pool whose new objects come from a create callback; created objects are not counted.
template <class T>
class ObjCache {
public:
    using CreateCallback = std::function<std::unique_ptr<T>()>;
    using DisposeAction = std::function<void(std::unique_ptr<T>)>;

    // A capacity above 0 reserves room for that many pooled objects.
    ObjCache(CreateCallback createCallback, int32_t capacity)
        : m_createCallback(std::move(createCallback)) {
        if (capacity > 0) m_pool.reserve(static_cast<std::size_t>(capacity));
    }

    // A pooled object, or what the create callback yields (empty when there is no callback).
    std::unique_ptr<T> Get() {
        if (m_pool.empty()) return m_createCallback ? m_createCallback() : nullptr;
        std::unique_ptr<T> value = std::move(m_pool.back());
        m_pool.pop_back();
        return value;
    }

    void Put(std::unique_ptr<T> value) {
        if (!value) {
            detail::LogNullPut("ObjCache.Put");
            return;
        }
        m_pool.push_back(std::move(value));
    }

    // Empties the pool, freeing its objects top first. With `disposeItem`, an object that is an
    // IDisposer is disposed through it first.
    void Clear(bool disposeItem) {
        while (!m_pool.empty()) {
            std::unique_ptr<T> value = std::move(m_pool.back());
            m_pool.pop_back();
            if (disposeItem) DisposeOnce(*value);
        }
    }

    // Empties the pool top first, handing each object to `disposeAction` when one is given (it
    // may keep the object; otherwise the object is freed).
    void Clear(const DisposeAction& disposeAction) {
        while (!m_pool.empty()) {
            std::unique_ptr<T> value = std::move(m_pool.back());
            m_pool.pop_back();
            if (disposeAction) disposeAction(std::move(value));
        }
    }

private:
    static void DisposeOnce(T& value) {
        if constexpr (std::is_base_of_v<IDisposer, T>) {
            value.Dispose();
        } else if constexpr (std::is_polymorphic_v<T>) {
            if (auto* disposer = dynamic_cast<IDisposer*>(&value)) disposer->Dispose();
        }
    }

    std::vector<std::unique_ptr<T>> m_pool;
    CreateCallback m_createCallback;
};

// ObjCache whose objects are made with T's default constructor.
template <class T>
class SimplePool : public ObjCache<T> {
public:
    explicit SimplePool(int32_t capacity)
        : ObjCache<T>([] { return std::make_unique<T>(); }, capacity) {}
};

// Source of the integer time of an AutoRecycleObjPool.
class ITimeProvider {
public:
    virtual ~ITimeProvider() = default;
    virtual int32_t Time() const = 0;
};

// Objects come back by themselves: one handed out at time t returns at the first Get() or
// SweepExpired() that sees a time of at least t + 1. The pool keeps ownership throughout, so
// Get() hands out a reference that stays valid for the pool's life (the object is reused after
// it has come back). The timer must outlive the pool.
template <class T>
class AutoRecycleObjPool {
public:
    struct PoolVo {
        int32_t Timeout = 0;
        T Value;
    };

    AutoRecycleObjPool(const ITimeProvider& timer, std::function<T()> newCallback,
                       std::function<void(T&)> clearCallback)
        : m_clearCallback(std::move(clearCallback)),
          m_newCallback(std::move(newCallback)),
          m_timer(timer) {}

    T& Get() {
        SweepExpired();
        std::unique_ptr<PoolVo> entry;
        if (m_frees.empty()) {
            entry = std::make_unique<PoolVo>(PoolVo{0, m_newCallback()});
        } else {
            entry = std::move(m_frees.back());
            m_frees.pop_back();
        }
        // Wraps like the time itself would at the end of the 32-bit range.
        entry->Timeout = static_cast<int32_t>(static_cast<uint32_t>(m_timer.Time()) + 1u);
        T& value = entry->Value;
        m_uses.push_back(std::move(entry));
        return value;
    }

    // Brings back every handed-out object whose time is up; costs nothing when the time has not
    // moved since the last sweep.
    void SweepExpired() {
        if (m_uses.empty()) return;
        const int32_t now = m_timer.Time();
        if (now == m_lastUpdateTime) return;
        m_lastUpdateTime = now;
        std::size_t i = 0;
        while (i < m_uses.size()) {
            if (IsBefore(now, m_uses[i]->Timeout)) {
                ++i;
                continue;
            }
            std::unique_ptr<PoolVo> entry = std::move(m_uses[i]);
            m_uses[i] = std::move(m_uses.back());
            m_uses.pop_back();
            if (m_clearCallback) m_clearCallback(entry->Value);
            m_frees.push_back(std::move(entry));
        }
    }

private:
    // Whether `a` comes before `b` on a clock that wraps at the end of the 32-bit range: compared
    // by their difference, so a time just past the wrap comes after one just before it.
    static bool IsBefore(int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) < 0;
    }

    std::function<void(T&)> m_clearCallback;
    std::function<T()> m_newCallback;
    const ITimeProvider& m_timer;
    int32_t m_lastUpdateTime = 0;
    std::vector<std::unique_ptr<PoolVo>> m_uses;
    std::vector<std::unique_ptr<PoolVo>> m_frees;
};

}  // namespace LumoFramework
