#pragma once
// Ref<T>: a weak handle to an engine object.
//
// A Ref keeps the object's handle (slot and generation), never a pointer, so after the object is
// destroyed it reads as none instead of dangling. Resolving it is an index into the object table
// and one compare, cheap enough to check on every resume of a coroutine or callback:
//
//     engine::Ref<Panel> self{this};
//     loader.Load(path, [self](Asset* asset) {
//         if (Panel* panel = self.Get()) panel->Show(asset);   // the panel may be gone by now
//     });
//
// A Ref<Derived> converts to a Ref<Base>; the other way is RefCast<Derived>(ref), which checks the
// type. Resolve on the main thread (where objects are destroyed).

#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_handle(object ? Handle(object) : ObjectHandle{}) {}

    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : m_handle(other.handle()) {}

    // The object, or none once it has been destroyed.
    T* Get() const { return static_cast<T*>(detail::ResolveHandle(m_handle)); }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    ObjectHandle handle() const { return m_handle; }
    void Reset() { m_handle = {}; }

    // Two refs are equal when they were made from the same object (so they can key a hash map);
    // `ref == nullptr` asks whether the object is gone.
    friend bool operator==(const Ref& a, const Ref& b) { return a.m_handle == b.m_handle; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    static ObjectHandle Handle(const Object* object) { return object->handle(); }

    ObjectHandle m_handle;
};

// The same object seen as a `T`, or none when it is not one (or is gone).
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& ref) const noexcept {
        const engine::ObjectHandle h = ref.handle();
        return std::hash<std::uint64_t>{}((std::uint64_t{h.index} << 32) | h.generation);
    }
};
