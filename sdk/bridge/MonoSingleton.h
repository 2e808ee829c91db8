#pragma once
// The bridge's component singleton: makes a component class a process-wide singleton on a
// persistent scene object. It needs no start-up call (it is independent of the foundation's
// singletons) and belongs to the main thread.
//
//     class MessageManager : public MonoSingleton<MessageManager> {
//     protected:
//         void Init() override;      // run when the instance is first obtained
//         void DisInit() override;   // run at application quit
//     };
//     MessageManager* manager = MonoSingleton<MessageManager>::Instance();
//
// Instance() keeps the instance it found or made; a destroyed one counts as none. When there is
// none it takes the first loaded component of class T (or of a subclass); failing that it warns
// "对象实例：<T> 未放置到场景中" and creates a scene object named s_name (empty) carrying a new
// T. Either way the object is kept across scene loads and Init runs. Creating the component
// also runs its creation hook, which, unless a subclass replaces it, makes the new component the
// instance and runs Init as well: a class that keeps the base hook runs Init twice on a first
// access that has to create it, and once (from the hook) when placed in a scene.
//
// A second component of the class that keeps the base hook logs
// "[Singleton] <T> should never be more than 1 in scene!Owner is “<object>”." and removes
// itself (its scene object stays). At application quit the instance is dropped and DisInit runs,
// so the next access finds or makes a new one.

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace NeboZenkoSDK_Common {

namespace detail {
// The registered simple name of the type, else its C++ name without namespaces.
std::string SingletonTypeName(const std::type_info& type);
void LogSingletonNotPlaced(std::string_view typeName);
void LogSingletonNotCreatable(std::string_view typeName);
void LogSingletonDuplicate(std::string_view typeName, std::string_view ownerName);
}  // namespace detail

template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance();

    // Name of the scene object created for T. Nothing sets it, so the object has no name.
    static inline std::string s_name;

protected:
    MonoSingleton() = default;

    // Creation hook: the first component becomes the instance (Init runs, its object is kept
    // across scene loads); a later one logs the duplicate error and removes itself.
    void Awake() override;
    virtual void Init() = 0;
    virtual void DisInit() = 0;
    virtual void OnResume() {}

    // Application quit: drops the instance (when this component may hold it) and runs DisInit.
    void OnApplicationQuit() final;

    // True from construction; false once this component removed itself as a duplicate.
    bool m_isDestroy = true;

private:
    static inline engine::Ref<T> m_Instance;
};

template <class T>
T* MonoSingleton<T>::Instance() {
    if (T* instance = m_Instance.Get()) return instance;
    T* found = engine::FindFirstComponent<T>();
    if (found == nullptr) {
        const std::string typeName = detail::SingletonTypeName(typeid(T));
        detail::LogSingletonNotPlaced(typeName);
        if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
            detail::LogSingletonNotCreatable(typeName);
            return nullptr;
        } else {
            engine::SceneObject* object = engine::SceneObject::Create(s_name);
            if (object == nullptr) return nullptr;  // no frame loop runs: logged there
            found = object->AddComponent<T>();
            if (found == nullptr) return nullptr;
        }
    }
    m_Instance = found;
    engine::Object::DontDestroyOnLoad(found);
    // Through the base, where Init is declared, whatever access the subclass gives it.
    static_cast<MonoSingleton<T>*>(found)->Init();
    return m_Instance.Get();
}

template <class T>
void MonoSingleton<T>::Awake() {
    m_isDestroy = true;
    if (m_Instance.Get() == nullptr) {
        m_Instance = static_cast<T*>(this);
        Init();
        engine::Object::DontDestroyOnLoad(this);
        return;
    }
    detail::LogSingletonDuplicate(detail::SingletonTypeName(typeid(T)), sceneObject()->name());
    m_isDestroy = false;
    engine::Object::Destroy(this);
}

template <class T>
void MonoSingleton<T>::OnApplicationQuit() {
    if (m_Instance.Get() == nullptr) return;
    if (m_isDestroy) m_Instance.Reset();
    DisInit();
}

}  // namespace NeboZenkoSDK_Common
