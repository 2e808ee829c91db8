#pragma once
// Singletons and their registry. Main thread only.
//
// A singleton is created on first access and registered, in creation order, with SingletonMgr,
// which also gates creation: singletons may be created only between SingletonMgr::Initialize()
// and SingletonMgr::Dispose(). Until Initialize() every first access logs
// " <Type> 单例管理器已释放或未初始化 禁止使用" and yields none. Disposal is explicit and
// once-only; SingletonMgr::Dispose() disposes everything still registered, first created first.
//
// Singleton<T> is the base of plain singletons, held by a std::shared_ptr: Inst() hands out a
// shared pointer, so an instance stays usable by whoever holds it after it was disposed (it then
// reports Disposed()). The component singletons are in MonoSingleton.h.
//
//     class Bag : public LumoFramework::Singleton<Bag> {
//     protected:
//         void OnDispose() override { m_items.clear(); }
//     };
//     LumoFramework::SingletonMgr::Initialize();
//     if (auto bag = Bag::Inst()) bag->Add(item);
//     Bag::DisposeInst();

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "foundation/Disposer.h"
#include "foundation/TypeName.h"

namespace LumoFramework {

class ISingleton : public virtual IDisposer {
public:
    // How holders keep a singleton without a dangling pointer (SingletonRef): a plain singleton
    // answers its shared owner, a component singleton its component. Both default to none.
    virtual std::shared_ptr<ISingleton> SharedSingleton() { return nullptr; }
    virtual engine::Component* SingletonComponent() { return nullptr; }
};

// A reference to a singleton that never dangles: it shares a plain singleton, and reads as none
// once a component singleton's component has been destroyed. A singleton that answers neither
// (a class implementing ISingleton by hand) is kept by pointer: its owner keeps it alive.
template <class I = ISingleton>
class SingletonRef {
public:
    SingletonRef() = default;
    explicit SingletonRef(I* single) : m_single(single) {
        if (single == nullptr) return;
        ISingleton& base = *single;
        m_identity = &base;
        if (engine::Component* component = base.SingletonComponent()) {
            m_component = engine::Ref<engine::Component>(component);
            m_isComponent = true;
        } else {
            m_shared = base.SharedSingleton();
        }
    }

    I* Get() const { return m_isComponent && !m_component ? nullptr : m_single; }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // The singleton's identity, also once it is gone (compare, never dereference).
    const ISingleton* Address() const { return m_identity; }

private:
    std::shared_ptr<ISingleton> m_shared;
    engine::Ref<engine::Component> m_component;
    I* m_single = nullptr;
    const ISingleton* m_identity = nullptr;
    bool m_isComponent = false;
};

class SingletonMgr {
public:
    SingletonMgr() = delete;

    // Opens the registry for creation. While the application quits it logs
    // "正在退出游戏 禁止初始化" and changes nothing. May be called again after Dispose().
    static void Initialize();
    // Closes the registry and disposes every registered singleton that is not disposed yet, in
    // creation order; then forgets them. Does nothing while the application quits.
    static void Dispose();

    // Creation is refused while true: from the start until Initialize(), and after Dispose().
    static bool Disposing();
    // Set once when the application quits; never cleared.
    static bool IsQuitting();
    static int Count();

    // For the singleton bases: append, or remove the first occurrence; no duplicate check.
    static void Add(ISingleton* single);
    static void Remove(ISingleton* single);

    // Forgets a quit and disposes every entry, leaving the registry closed as at the start; for
    // tests, which run many lives in one process.
    static void ResetForTests();
};

namespace detail {
// " <typeName> 单例管理器已释放或未初始化 禁止使用"
void LogSingletonRefused(const std::string& typeName);
}  // namespace detail

template <class T>
class Singleton : public virtual ISingleton, public std::enable_shared_from_this<T> {
public:
    // The instance, created and registered on the first access while the registry is open;
    // none (logged) when it is closed. OnUseSingleton() runs on every access that yields one.
    static std::shared_ptr<T> Inst() {
        std::shared_ptr<T>& slot = Slot();
        if (!slot) {
            if (SingletonMgr::Disposing()) {
                detail::LogSingletonRefused(detail::SimpleTypeName<T>());
                return nullptr;
            }
            slot = std::shared_ptr<T>(new T());
            Base(*slot).OnInitSingleton();
            SingletonMgr::Add(slot.get());
        }
        std::shared_ptr<T> inst = slot;
        Base(*inst).OnUseSingleton();
        return inst;
    }
    static bool Exist() { return Slot() != nullptr; }
    // True when there is no instance; otherwise what the instance's Dispose() answers.
    static bool DisposeInst() {
        std::shared_ptr<T> inst = Slot();
        return inst ? inst->Dispose() : true;
    }

    bool Disposed() const final { return m_Disposed; }
    // False when already disposed. Otherwise unregisters and clears the held instance when this
    // is it (a second object of the class, made by hand, leaves the live instance alone), then
    // runs OnDispose() and answers true.
    bool Dispose() final {
        if (m_Disposed) return false;
        // The hooks may drop the last owner; this object lives until Dispose() returns.
        std::shared_ptr<T> keep = this->weak_from_this().lock();
        std::shared_ptr<T>& slot = Slot();
        if (slot && static_cast<Singleton*>(slot.get()) == this) {
            SingletonMgr::Remove(this);
            slot.reset();
        }
        m_Disposed = true;
        OnDispose();
        return true;
    }

    std::shared_ptr<ISingleton> SharedSingleton() override {
        std::shared_ptr<T> self = this->weak_from_this().lock();
        return self ? std::shared_ptr<ISingleton>(self, static_cast<ISingleton*>(this)) : nullptr;
    }

protected:
    Singleton() = default;

    virtual void OnDispose() {}
    // Runs once, after construction and before registration.
    virtual void OnInitSingleton() {}
    virtual void OnUseSingleton() {}

private:
    static Singleton& Base(T& inst) { return inst; }
    // Never destroyed, so that no instance is torn down among the other statics at exit.
    static std::shared_ptr<T>& Slot() {
        static auto* g_Inst = new std::shared_ptr<T>();
        return *g_Inst;
    }

    bool m_Disposed = false;
};

}  // namespace LumoFramework
