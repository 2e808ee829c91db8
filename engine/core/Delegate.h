#pragma once
// Delegates: callables with an identity.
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
// Storage: a member or function delegate keeps its two pointers in place. A callable of up to
// three pointers' size that moves without throwing (a lambda capturing `this` and a reference or
// two) is stored inside the delegate too; a larger one lives on the heap. Copying a delegate
// copies its callable; a moved-from delegate is empty.
//
// Events and their connections are in Event.h and Connection.h.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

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

namespace detail {
// A number that no other delegate made from a plain callable has; its copies share it.
std::uint64_t NextDelegateId() noexcept;
}  // namespace detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    // An empty delegate: false in a test, throws std::bad_function_call when called.
    Delegate() noexcept = default;

    Delegate(R (*function)(Args...)) {  // NOLINT: implicit on purpose
        if (!function) return;
        m_kind = Kind::Function;
        StorePointer(function);
        m_type = &typeid(function);
        m_invoke = [](const Delegate& self, Args&&... args) -> R {
            return self.LoadPointer<R (*)(Args...)>()(std::forward<Args>(args)...);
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
        m_id = detail::NextDelegateId();
    }

    // A callable with an explicit identity: equal to every delegate made with an equal key.
    template <class F>
    requires std::is_invocable_r_v < R, std::decay_t<F>
    &, Args... > static Delegate FromKey(DelegateKey key, F&& callable) {
        Delegate d;
        d.BindCallable(std::forward<F>(callable));
        d.m_kind = Kind::Keyed;
        d.m_key = std::move(key);
        return d;
    }

    Delegate(const Delegate& other) : m_key(other.m_key) { CopyFrom(other); }
    Delegate(Delegate&& other) noexcept : m_key(std::move(other.m_key)) { MoveFrom(other); }
    Delegate& operator=(const Delegate& other) {
        if (this != &other) *this = Delegate(other);
        return *this;
    }
    Delegate& operator=(Delegate&& other) noexcept {
        if (this != &other) {
            DestroyCallable();
            m_key = std::move(other.m_key);
            MoveFrom(other);
        }
        return *this;
    }
    ~Delegate() { DestroyCallable(); }

    explicit operator bool() const noexcept { return m_kind != Kind::Empty; }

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
                return std::memcmp(a.m_storage, b.m_storage, sizeof a.m_storage) == 0 &&
                       (a.m_type == b.m_type || *a.m_type == *b.m_type);
            case Kind::Keyed: return a.m_key == b.m_key;
            case Kind::Callable: return a.m_id == b.m_id;
        }
        return false;
    }

private:
    enum class Kind : std::uint8_t { Empty, Function, Member, Keyed, Callable };
    enum class Op : std::uint8_t { Copy, Move, Destroy };
    // Arguments arrive as references, so that `operator()` copies a by-value argument once.
    using Invoker = R (*)(const Delegate&, Args&&...);
    // Copies or moves the callable of `from` into `to`'s storage, or destroys `to`'s.
    using Manager = void (*)(Op, Delegate& to, Delegate* from);

    // A member delegate's storage: the object, then the member-function pointer. Compared byte by
    // byte for identity, so it starts zeroed.
    static constexpr std::size_t kPointerBytes = 2 * sizeof(void*);
    static constexpr std::size_t kStorageBytes = sizeof(void*) + kPointerBytes;

    template <class F>
    static constexpr bool kStoredInPlace =
        sizeof(F) <= kStorageBytes &&
        alignof(F) <= alignof(void*) && std::is_nothrow_move_constructible_v<F>;

    template <class P>
    void StorePointer(P pointer, const void* object = nullptr) {
        static_assert(sizeof(P) <= kPointerBytes && std::is_trivially_copyable_v<P>);
        std::memcpy(m_storage, &object, sizeof object);
        std::memcpy(m_storage + sizeof(void*), &pointer, sizeof(P));
    }
    template <class P>
    P LoadPointer() const {
        P pointer;
        std::memcpy(&pointer, m_storage + sizeof(void*), sizeof(P));
        return pointer;
    }
    void* LoadObject() const {
        const void* object;
        std::memcpy(&object, m_storage, sizeof object);
        return const_cast<void*>(object);
    }

    template <class C, class M>
    void BindMember(C* object, M method) {
        if (!object || !method) return;
        m_kind = Kind::Member;
        StorePointer(method, object);
        m_type = &typeid(M);
        m_invoke = [](const Delegate& self, Args&&... args) -> R {
            auto* target = static_cast<C*>(self.LoadObject());
            return (target->*self.LoadPointer<M>())(std::forward<Args>(args)...);
        };
    }

    template <class F>
    static R Call(F& callable, Args&&... args) {
        if constexpr (std::is_void_v<R>) {
            std::invoke(callable, std::forward<Args>(args)...);
        } else {
            return std::invoke(callable, std::forward<Args>(args)...);
        }
    }

    template <class F>
    F* InPlace() const {
        return std::launder(reinterpret_cast<F*>(m_storage));
    }
    template <class F>
    F*& OnHeap() const {
        return *std::launder(reinterpret_cast<F**>(m_storage));
    }

    template <class F>
    void BindCallable(F&& callable) {
        using Stored = std::decay_t<F>;
        if constexpr (kStoredInPlace<Stored>) {
            ::new (static_cast<void*>(m_storage)) Stored(std::forward<F>(callable));
            m_invoke = [](const Delegate& self, Args&&... args) -> R {
                return Call(*self.InPlace<Stored>(), std::forward<Args>(args)...);
            };
            // A trivially copyable callable (captures of pointers and references) is copied
            // byte by byte and needs no manager.
            if constexpr (!std::is_trivially_copyable_v<Stored>) {
                m_manage = [](Op op, Delegate& to, Delegate* from) {
                    switch (op) {
                        case Op::Copy:
                            ::new (static_cast<void*>(to.m_storage))
                                Stored(*from->InPlace<Stored>());
                            break;
                        case Op::Move:
                            ::new (static_cast<void*>(to.m_storage))
                                Stored(std::move(*from->InPlace<Stored>()));
                            from->InPlace<Stored>()->~Stored();
                            break;
                        case Op::Destroy: to.InPlace<Stored>()->~Stored(); break;
                    }
                };
            }
        } else {
            OnHeap<Stored>() = new Stored(std::forward<F>(callable));
            m_invoke = [](const Delegate& self, Args&&... args) -> R {
                return Call(*self.OnHeap<Stored>(), std::forward<Args>(args)...);
            };
            m_manage = [](Op op, Delegate& to, Delegate* from) {
                switch (op) {
                    case Op::Copy: to.OnHeap<Stored>() = new Stored(*from->OnHeap<Stored>()); break;
                    case Op::Move:
                        to.OnHeap<Stored>() = std::exchange(from->OnHeap<Stored>(), nullptr);
                        break;
                    case Op::Destroy: delete to.OnHeap<Stored>(); break;
                }
            };
        }
    }

    void CopyFrom(const Delegate& other) {
        if (other.m_manage) {
            other.m_manage(Op::Copy, *this, const_cast<Delegate*>(&other));
        } else {
            std::memcpy(m_storage, other.m_storage, sizeof m_storage);
        }
        m_kind = other.m_kind;
        m_invoke = other.m_invoke;
        m_manage = other.m_manage;
        m_type = other.m_type;
        m_id = other.m_id;
    }
    void MoveFrom(Delegate& other) noexcept {
        if (other.m_manage) {
            other.m_manage(Op::Move, *this, &other);
        } else {
            std::memcpy(m_storage, other.m_storage, sizeof m_storage);
        }
        m_kind = std::exchange(other.m_kind, Kind::Empty);
        m_invoke = std::exchange(other.m_invoke, nullptr);
        m_manage = std::exchange(other.m_manage, nullptr);
        m_type = std::exchange(other.m_type, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    void DestroyCallable() noexcept {
        if (m_manage) m_manage(Op::Destroy, *this, nullptr);
    }

    Kind m_kind = Kind::Empty;
    Invoker m_invoke = nullptr;
    Manager m_manage = nullptr;  // none for pointers and trivially copyable callables
    // Member and function delegates: the object and the pointer. Callables: the callable itself,
    // or a pointer to it on the heap.
    alignas(void*) mutable unsigned char m_storage[kStorageBytes] = {};
    // Member and function delegates: the pointer's type, which with the storage names the
    // callback. Plain callables: the identity their copies share. Keyed callables: the key.
    const std::type_info* m_type = nullptr;
    std::uint64_t m_id = 0;
    DelegateKey m_key;
};

}  // namespace engine
