#pragma once
// Delegates with an identity, and events: listener lists that tolerate change while raised.
//
// A `Delegate<R(Args...)>` is a callable that knows what it calls, so that two delegates naming
// the same callback compare equal and a listener list can find and remove one:
// - `Delegate(object, &Class::Method)`: equal to any delegate for the same object and method;
// - `Delegate(&FreeFunction)`: equal to any delegate for the same function;
// - `Delegate::FromKey(key, callable)`: equal to any delegate made with an equal key;
// - `Delegate(callable)` (a lambda without a key): equal only to its own copies.
// Member and function delegates hold no reference to their object: the subscriber removes them
// before it goes away.
//
// An `Event<void(Args...)>` calls its listeners in the order they were added. `Add` first removes
// an equal delegate, so a callback is never listed twice (it moves to the end). While the event
// is being raised, listeners may add and remove listeners, clear the event, raise it again or
// destroy it: a listener removed during a raise is not called later in that raise, one added is
// first called by the next raise. `Raise` lets a listener's exception propagate to its caller and
// calls no further listeners; `RaiseCatching` hands each exception to an error handler and goes
// on with the next listener.
//
// Events belong to one thread (the main thread in the engine) and take no locks.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

// The explicit identity of a delegate made from a callable: an owner (usually the subscriber,
// may be null) and a name.
struct DelegateKey {
    const void* owner = nullptr;
    std::string name;

    DelegateKey() = default;
    DelegateKey(std::string n) : name(std::move(n)) {}  // NOLINT: implicit on purpose
    DelegateKey(const char* n) : name(n) {}             // NOLINT: implicit on purpose
    DelegateKey(const void* o, std::string n) : owner(o), name(std::move(n)) {}

    friend bool operator==(const DelegateKey&, const DelegateKey&) = default;
};

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    // An empty delegate: false in a test, throws std::bad_function_call when called.
    Delegate() = default;

    Delegate(R (*function)(Args...)) : m_kind(function ? Kind::Function : Kind::Empty) {
        if (!function) return;
        StoreBytes(function);
        m_type = &typeid(function);
        m_invoke = [](const Delegate& self, Args... args) -> R {
            return LoadBytes<R (*)(Args...)>(self)(std::forward<Args>(args)...);
        };
    }

    template <class T, class C>
    requires std::derived_from<T, C> Delegate(T* object, R (C::*method)(Args...)) {
        BindMember(static_cast<C*>(object), method);
    }

    template <class T, class C>
    requires std::derived_from<T, C> Delegate(const T* object, R (C::*method)(Args...) const) {
        BindMember(static_cast<const C*>(object), method);
    }

    template <class T, class C>
    requires std::derived_from<T, C> Delegate(T* object, R (C::*method)(Args...) const) {
        BindMember(static_cast<const C*>(object), method);
    }

    // Any other callable, a lambda without captures included; equal only to copies of this
    // delegate (the same lambda expression evaluated twice gives two unequal delegates).
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Delegate> &&
             !std::is_same_v<std::decay_t<F>, R (*)(Args...)> &&
             !std::is_function_v<std::remove_reference_t<F>> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
        Delegate(F&& callable) {  // NOLINT: implicit on purpose
        BindCallable(std::forward<F>(callable));
        m_kind = Kind::Callable;
    }

    // A callable with an explicit identity: equal to every delegate made with an equal key.
    template <class F>
    requires std::is_invocable_r_v < R, std::decay_t<F>
    &, Args... > static Delegate FromKey(DelegateKey key, F&& callable) {
        Delegate d;
        d.BindCallable(std::forward<F>(callable));
        d.m_kind = Kind::Keyed;
        d.m_key = std::make_shared<const DelegateKey>(std::move(key));
        return d;
    }

    explicit operator bool() const { return m_kind != Kind::Empty; }

    R operator()(Args... args) const {
        if (m_kind == Kind::Empty) throw std::bad_function_call();
        return m_invoke(*this, std::forward<Args>(args)...);
    }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a.m_kind != b.m_kind) return false;
        switch (a.m_kind) {
            case Kind::Empty: return true;
            case Kind::Function:
            case Kind::Member:
                return a.m_object == b.m_object && *a.m_type == *b.m_type &&
                       std::memcmp(a.m_bytes, b.m_bytes, sizeof a.m_bytes) == 0;
            case Kind::Keyed: return *a.m_key == *b.m_key;
            case Kind::Callable: return a.m_callable == b.m_callable;
        }
        return false;
    }

private:
    enum class Kind : std::uint8_t { Empty, Function, Member, Keyed, Callable };
    using Invoker = R (*)(const Delegate&, Args...);

    // Room for a function or member-function pointer, compared byte by byte for identity.
    static constexpr std::size_t kBytes = 2 * sizeof(void*);

    template <class P>
    void StoreBytes(P pointer) {
        static_assert(sizeof(P) <= kBytes && std::is_trivially_copyable_v<P>);
        std::memcpy(m_bytes, &pointer, sizeof(P));
    }
    template <class P>
    static P LoadBytes(const Delegate& self) {
        P pointer;
        std::memcpy(&pointer, self.m_bytes, sizeof(P));
        return pointer;
    }

    template <class C, class M>
    void BindMember(C* object, M method) {
        if (!object || !method) return;
        m_kind = Kind::Member;
        m_object = object;
        StoreBytes(method);
        m_type = &typeid(M);
        m_invoke = [](const Delegate& self, Args... args) -> R {
            auto* target = static_cast<C*>(const_cast<void*>(self.m_object));
            return (target->*LoadBytes<M>(self))(std::forward<Args>(args)...);
        };
    }

    template <class F>
    void BindCallable(F&& callable) {
        using Stored = std::decay_t<F>;
        m_callable = std::make_shared<Stored>(std::forward<F>(callable));
        m_invoke = [](const Delegate& self, Args... args) -> R {
            return std::invoke(*static_cast<Stored*>(self.m_callable.get()),
                               std::forward<Args>(args)...);
        };
    }

    Kind m_kind = Kind::Empty;
    Invoker m_invoke = nullptr;
    // Function and member delegates: the object (null for a function), the pointer's bytes and
    // its type, which together name the callback.
    const void* m_object = nullptr;
    alignas(void*) unsigned char m_bytes[kBytes] = {};
    const std::type_info* m_type = nullptr;
    // Callable delegates: the shared callable (its address is the identity of an unkeyed one).
    std::shared_ptr<void> m_callable;
    std::shared_ptr<const DelegateKey> m_key;
};

template <class Signature>
class Event;

namespace detail {
// What a connection needs to find its listener again: the listener's id in its event.
class EventStateBase {
public:
    virtual ~EventStateBase() = default;
    virtual bool RemoveById(std::uint64_t id) = 0;
    virtual bool ContainsId(std::uint64_t id) const = 0;
};
}  // namespace detail

// A handle on one subscription. Copyable; does not end the subscription when dropped.
// `Disconnect` removes that listener if it is still listed (an `Add` of an equal delegate, a
// `Remove` or a `Clear` may have removed it already) and is harmless after the event is gone.
class Connection {
public:
    Connection() = default;

    bool Connected() const {
        auto state = m_state.lock();
        return state && state->ContainsId(m_id);
    }
    void Disconnect() {
        if (auto state = m_state.lock()) state->RemoveById(m_id);
        m_state.reset();
    }

private:
    template <class Signature>
    friend class Event;
    Connection(std::weak_ptr<detail::EventStateBase> state, std::uint64_t id)
        : m_state(std::move(state)), m_id(id) {}

    std::weak_ptr<detail::EventStateBase> m_state;
    std::uint64_t m_id = 0;
};

// Ends its subscription when it goes out of scope (or is assigned another one).
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : m_connection(std::move(c)) {}  // NOLINT: implicit on purpose
    ScopedConnection(ScopedConnection&& other) noexcept
        : m_connection(std::exchange(other.m_connection, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            m_connection.Disconnect();
            m_connection = std::exchange(other.m_connection, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { m_connection.Disconnect(); }

    bool Connected() const { return m_connection.Connected(); }
    void Disconnect() { m_connection.Disconnect(); }
    // Gives up ownership without disconnecting.
    Connection Release() { return std::exchange(m_connection, {}); }

private:
    Connection m_connection;
};

// Logs a listener's exception at error level; the usual handler for `RaiseCatching`.
inline void LogListenerException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in event listener: ") + e.what());
    } catch (...) {
        Log::Error("Exception in event listener: unknown exception");
    }
}

template <class... Args>
class Event<void(Args...)> {
public:
    using DelegateType = Delegate<void(Args...)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    Event() : m_state(std::make_shared<State>()) {}
    Event(Event&&) noexcept = default;
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            m_state->ClearAll();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Listeners removed here are not called again, even by a raise that is under way.
    ~Event() {
        if (m_state) m_state->ClearAll();
    }

    // Adds `listener` at the end, first removing an equal one. An empty delegate is ignored.
    Connection Add(DelegateType listener) {
        if (!listener) return {};
        State& s = Alive();
        s.RemoveEqual(listener);
        const std::uint64_t id = ++s.lastId;
        s.entries.push_back({id, std::move(listener)});
        ++s.count;
        return Connection(m_state, id);
    }

    // Removes the listener equal to `listener`; false when none is listed.
    bool Remove(const DelegateType& listener) { return Alive().RemoveEqual(listener); }

    void Clear() { Alive().ClearAll(); }

    std::size_t Count() const { return m_state ? m_state->count : 0; }

    // Calls every listener in order; the first exception stops the raise and propagates.
    void Raise(Args... args) { RaiseWith(nullptr, args...); }

    // Calls every listener in order; each exception goes to `onError` (to the log when it is
    // empty) and the raise goes on.
    void RaiseCatching(const ErrorHandler& onError, Args... args) {
        const ErrorHandler& handler = onError ? onError : DefaultHandler();
        RaiseWith(&handler, args...);
    }

private:
    struct Entry {
        std::uint64_t id;
        DelegateType listener;  // empty once removed during a raise
    };

    struct State final : detail::EventStateBase {
        std::vector<Entry> entries;
        std::size_t count = 0;  // live entries
        std::uint64_t lastId = 0;
        int raising = 0;  // nesting depth of raises under way: while > 0, removals
                          // only empty entries, so that indices stay valid

        void RemoveAt(std::size_t i) {
            if (raising > 0) {
                entries[i].listener = DelegateType();
            } else {
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            --count;
        }
        bool RemoveEqual(const DelegateType& listener) {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].listener && entries[i].listener == listener) {
                    RemoveAt(i);
                    return true;
                }
            }
            return false;
        }
        bool RemoveById(std::uint64_t id) override {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].id == id && entries[i].listener) {
                    RemoveAt(i);
                    return true;
                }
            }
            return false;
        }
        bool ContainsId(std::uint64_t id) const override {
            return std::any_of(entries.begin(), entries.end(),
                               [id](const Entry& e) { return e.id == id && e.listener; });
        }
        void ClearAll() {
            if (raising > 0) {
                for (auto& e : entries) e.listener = DelegateType();
            } else {
                entries.clear();
            }
            count = 0;
        }
        void Compact() {
            std::erase_if(entries, [](const Entry& e) { return !e.listener; });
        }
    };

    // A moved-from event starts afresh when used again.
    State& Alive() {
        if (!m_state) m_state = std::make_shared<State>();
        return *m_state;
    }

    static const ErrorHandler& DefaultHandler() {
        static const ErrorHandler handler = LogListenerException;
        return handler;
    }

    void RaiseWith(const ErrorHandler* onError, Args&... args) {
        if (!m_state) return;
        // Keeps the listener list alive even if a listener destroys this event.
        const std::shared_ptr<State> state = m_state;
        struct RaiseScope {
            State& s;
            explicit RaiseScope(State& st) : s(st) { ++s.raising; }
            ~RaiseScope() {
                if (--s.raising == 0) s.Compact();
            }
        } scope(*state);

        const std::size_t end = state->entries.size();  // later additions wait for the next raise
        for (std::size_t i = 0; i < end; ++i) {
            // A copy: the listener may remove itself (emptying its entry) while it runs.
            DelegateType listener = state->entries[i].listener;
            if (!listener) continue;
            if (!onError) {
                listener(args...);
                continue;
            }
            try {
                listener(args...);
            } catch (...) {
                (*onError)(std::current_exception());
            }
        }
    }

    std::shared_ptr<State> m_state;
};

}  // namespace engine
