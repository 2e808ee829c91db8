#include "foundation/Singleton.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Delegate.h"
#include "engine/core/Log.h"

namespace LumoFramework {

namespace {

struct Registry {
    std::vector<SingletonRef<>> singles;  // g_Singles: live singletons in creation order
    bool disposing = true;
    bool isQuitting = false;
};

void OnQuitting();

// Made on first use, like a static constructor: that is when the quit notification is subscribed.
// A quit that happened before counts too.
Registry& State() {
    static Registry* g_registry = [] {
        auto* registry = new Registry();
        engine::Application::quitting().Add(engine::Delegate<void()>(&OnQuitting));
        registry->isQuitting = engine::Application::isQuitting();
        return registry;
    }();
    return *g_registry;
}

void OnQuitting() {
    State().isQuitting = true;
}

}  // namespace

void SingletonMgr::Initialize() {
    Registry& state = State();
    if (state.isQuitting) {
        engine::Log::Info("正在退出游戏 禁止初始化");
        return;
    }
    state.disposing = false;
}

void SingletonMgr::Dispose() {
    Registry& state = State();
    if (state.isQuitting) return;
    state.disposing = true;
    // A copy, since every Dispose() removes its own entry and hooks may dispose others.
    const std::vector<SingletonRef<>> singles = state.singles;
    for (const SingletonRef<>& entry : singles) {
        ISingleton* single = entry.Get();
        if (single != nullptr && !single->Disposed()) single->Dispose();
    }
    State().singles.clear();
}

bool SingletonMgr::Disposing() {
    return State().disposing;
}

bool SingletonMgr::IsQuitting() {
    return State().isQuitting;
}

int SingletonMgr::Count() {
    return static_cast<int>(State().singles.size());
}

void SingletonMgr::Add(ISingleton* single) {
    State().singles.emplace_back(single);
}

void SingletonMgr::Remove(ISingleton* single) {
    std::vector<SingletonRef<>>& singles = State().singles;
    const auto found =
        std::find_if(singles.begin(), singles.end(),
                     [single](const SingletonRef<>& e) { return e.Address() == single; });
    if (found != singles.end()) singles.erase(found);
}

void SingletonMgr::ResetForTests() {
    State().isQuitting = false;
    Dispose();
}

namespace detail {

void LogSingletonRefused(const std::string& typeName) {
    engine::Log::Error(" " + typeName + " 单例管理器已释放或未初始化 禁止使用");
}

}  // namespace detail

}  // namespace LumoFramework
