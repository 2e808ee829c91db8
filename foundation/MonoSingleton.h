#pragma once
// Component singletons: engine components that are the one instance of their class. Main thread
// only.
//
// MonoSingleton<T> is created on first access of Inst(), on a new scene object named
// "[Singleton]<T>" that survives scene loads and is hidden from the hierarchy. A
// MonoSceneSingleton<T> is placed in a scene by hand and becomes the instance when it is created;
// Inst() never creates one. Both register with SingletonMgr (Singleton.h) and are refused while
// it is closed.
//
// Dispose() runs OnDispose() and destroys the singleton's scene object; the component stays the
// instance (Inst() still yields it) until the engine destroys it at the end of the frame, which
// unregisters it. A second component of the class (placed twice, or added by hand) is never the
// instance, and disposing or destroying it leaves the live instance and its registration alone.
//
//     class Sound : public LumoFramework::MonoSingleton<Sound> {
//     protected:
//         void OnInitSingleton() override { ... }   // once, when it becomes the instance
//     };
//     if (Sound* sound = Sound::Inst()) sound->Play("click");

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "foundation/IManager.h"
#include "foundation/Singleton.h"
#include "foundation/TypeName.h"
#include "foundation/UIOperationHelper.h"

namespace LumoFramework {

// The base of both: once-only disposal and the manager start-up protocol.
class DisposerMonoSingleton : public engine::Component, public virtual IManagerAsyncInit {
public:
    // The once-only start-up, as for plain managers (MgrSingleton.h), with the scene object's
    // name in its lines.
    engine::Task<bool> ManagerAsyncInit() final;
    bool InitedSucceed() const final { return m_InitedSucceed; }
    // A component singleton always wants its engine callbacks.
    bool Enabled() const final { return true; }
    bool Disposed() const final { return m_Disposed; }
    // False when already disposed; otherwise runs OnDispose(), asks the engine to destroy the
    // scene object and answers true.
    bool Dispose() final;

    engine::Component* SingletonComponent() final { return this; }

    // Destroying a singleton's object without disposing it is a mistake worth a line: the
    // singleton's OnDispose() never runs.
    void OnDestroy() override;

protected:
    virtual bool GetKeepOnSceneLoad() { return true; }
    virtual bool GetHideAndDontSave() { return false; }
    virtual void OnDispose() {}
    // Runs once, when the component becomes the instance (after its registration).
    virtual void OnInitSingleton() {}
    virtual void OnUseSingleton() {}
    // The component's own start-up; succeeds at once unless overridden.
    virtual engine::Task<bool> MgrAsyncInit();

    // Makes this component the registered instance: names its object "[Singleton]<typeName>",
    // keeps it across scene loads and hides it as the class asks, registers it, runs
    // OnInitSingleton().
    void BecomeInstance(const std::string& typeName);

private:
    bool m_Disposed = false;
    bool m_InitedSucceed = false;
};

namespace detail {

// "非运行时 禁止调用"
void LogNotPlaying();
// The error of a scene singleton's Inst() without an instance.
void LogNoSceneInstance(const std::string& typeName);
// "<typeName>是单例组件，不能在场景中存在多个"
void LogDuplicateSceneInstance(const std::string& typeName);

// What both component singletons of class T share: the held instance, and its release when its
// component is destroyed.
template <class T>
class MonoSingletonOf : public DisposerMonoSingleton {
public:
    // An instance whose component the engine has destroyed counts as none.
    static bool Exist() { return Slot().Get() != nullptr; }
    // True when there is no instance; otherwise what the instance's Dispose() answers.
    static bool DisposeInst() {
        T* inst = Slot().Get();
        return inst != nullptr ? inst->Dispose() : true;
    }

    // Unregisters and clears the instance when this component is it; a second component of the
    // class leaves the instance alone.
    void OnDestroy() final {
        DisposerMonoSingleton::OnDestroy();
        if (Slot().handle() == handle()) {
            SingletonMgr::Remove(this);
            Slot().Reset();
        }
    }

protected:
    static T* Held() { return Slot().Get(); }
    static void Hold(T& inst) {
        Slot() = engine::Ref<T>(&inst);
        Base(inst).BecomeInstance(SimpleTypeName<T>());
    }
    static T* Use(T& inst) {
        Base(inst).OnUseSingleton();
        return &inst;
    }

private:
    static MonoSingletonOf& Base(T& inst) { return inst; }
    static engine::Ref<T>& Slot() {
        static auto* g_Inst = new engine::Ref<T>();
        return *g_Inst;
    }
};

}  // namespace detail

template <class T>
class MonoSingleton : public detail::MonoSingletonOf<T> {
public:
    // The instance; created on the first access while playing and while the registry is open,
    // else none (logged). OnUseSingleton() runs on every access that yields one.
    static T* Inst() {
        if (T* inst = MonoSingleton::Held()) return MonoSingleton::Use(*inst);
        if (!UIOperationHelper::IsPlaying()) {
            detail::LogNotPlaying();
            return nullptr;
        }
        if (SingletonMgr::Disposing()) {
            detail::LogSingletonRefused(detail::SimpleTypeName<T>());
            return nullptr;
        }
        engine::SceneObject* holder = engine::SceneObject::Create();
        if (holder == nullptr) return nullptr;  // no player runs: logged by the engine
        T* inst = holder->AddComponent<T>();
        if (inst == nullptr) {  // it destroyed itself at creation
            engine::Object::Destroy(holder);
            return nullptr;
        }
        MonoSingleton::Hold(*inst);
        return MonoSingleton::Use(*inst);
    }

protected:
    bool GetHideAndDontSave() override { return true; }
};

template <class T>
class MonoSceneSingleton : public detail::MonoSingletonOf<T> {
public:
    // The instance placed in a scene; never creates one. None (logged) without one.
    static T* Inst() {
        if (T* inst = MonoSceneSingleton::Held()) return MonoSceneSingleton::Use(*inst);
        detail::LogNoSceneInstance(detail::SimpleTypeName<T>());
        return nullptr;
    }

    // Becomes the instance unless the registry is closed (the component stays, but is not the
    // instance) or there is one already (this component's object is destroyed). Creation work of
    // the class goes into OnInitSingleton().
    void Awake() final {
        if (SingletonMgr::Disposing()) {
            detail::LogSingletonRefused(detail::SimpleTypeName<T>());
            return;
        }
        if (MonoSceneSingleton::Held() != nullptr) {
            detail::LogDuplicateSceneInstance(detail::SimpleTypeName<T>());
            engine::Object::Destroy(this->sceneObject());
            return;
        }
        MonoSceneSingleton::Hold(static_cast<T&>(*this));
    }
};

}  // namespace LumoFramework
