/*
 * Carries a component singleton from becoming the instance, through its awaited start-up, to
 * disposal and destruction by the engine. BecomeInstance() registers the component before its own
 * set-up hook runs, and ManagerAsyncInit() may be awaited afterwards. Two flags hold the state:
 * one makes a successful start-up final, the other makes disposal final and tells OnDestroy() that
 * the destruction was asked for.
 */
#include "foundation/MonoSingleton.h"

#include "foundation/SceneObjectExtensions.h"

namespace LumoFramework {

engine::Task<bool> DisposerMonoSingleton::ManagerAsyncInit() {
    // Copied before the await, so the failure line needs nothing from the component after it
    // resumes.
    const std::string objectName = name();
    if (m_InitedSucceed) {
        detail::LogAlreadyInited(objectName);
        co_return true;
    }
    // The component may be destroyed while it starts; then it is not touched again.
    const engine::Ref<DisposerMonoSingleton> self(this);
    engine::Task<bool> init = MgrAsyncInit();
    const bool succeeded = co_await init;
    if (self.Get() == nullptr) co_return false;
    if (!succeeded) {
        detail::LogInitFailed(objectName);
        co_return false;
    }
    // Set only on success, so a failed start-up can be tried again.
    m_InitedSucceed = true;
    co_return true;
}

engine::Task<bool> DisposerMonoSingleton::MgrAsyncInit() {
    co_return true;
}

bool DisposerMonoSingleton::Dispose() {
    if (m_Disposed) return false;
    // Set before OnDispose(), so a nested Dispose() from that hook returns false instead of
    // recursing, and the later OnDestroy() logs nothing.
    m_Disposed = true;
    OnDispose();
    NeboObjectExtensions::SafeDestroySelf(sceneObject());
    return true;
}

void DisposerMonoSingleton::OnDestroy() {
    // Singletons that don't survive scene loads are exempt, since unloading their scene destroys
    // them normally.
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

void LogAlreadyInited(const std::string& name) {
    engine::Log::Error(name + "已成功初始化过 请勿重复初始化");
}

void LogInitFailed(const std::string& name) {
    engine::Log::Error(name + " 初始化失败");
}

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
