#include "foundation/MonoSingleton.h"

#include "foundation/SceneObjectExtensions.h"

namespace LumoFramework {

bool DisposerMonoSingleton::Dispose() {
    if (m_Disposed) return false;
    m_Disposed = true;
    OnDispose();
    NeboObjectExtensions::SafeDestroySelf(sceneObject());
    return true;
}

void DisposerMonoSingleton::OnDestroy() {
    if (m_Disposed || !GetKeepOnSceneLoad() || !UIOperationHelper::IsPlaying()) return;
    engine::Log::Error(name() + " 是单例组件 请调用Dispose或DisposeInst移除 不要直接销毁它的对象",
                       this);
}

void DisposerMonoSingleton::BecomeInstance(const std::string& typeName) {
    engine::SceneObject* holder = sceneObject();
    holder->SetName("[Singleton]" + typeName);
    if (GetKeepOnSceneLoad()) engine::Object::DontDestroyOnLoad(holder);
    if (GetHideAndDontSave()) holder->SetHideFlags(engine::HideFlags::HideAndDontSave);
    SingletonMgr::Add(this);
    OnInitSingleton();
}

namespace detail {

void LogNotPlaying() {
    engine::Log::Error("非运行时 禁止调用");
}

void LogNoSceneInstance(const std::string& typeName) {
    if (UIOperationHelper::IsPlaying()) {
        engine::Log::Error(" " + typeName +
                           " g_inst == null 这个是MonoSceneSingleton 需要自己创建对象的单例 "
                           "不会自动创建");
    } else {
        LogNotPlaying();
    }
}

void LogDuplicateSceneInstance(const std::string& typeName) {
    engine::Log::Error(typeName + "是单例组件，不能在场景中存在多个");
}

}  // namespace detail

}  // namespace LumoFramework
