#pragma once
// The base of plain managers: a singleton (Singleton.h) with the once-only asynchronous start-up
// that MgrCenter awaits, and the switch that lets MgrCenter tick it. Main thread only.
//
// A manager provides a public parameterless constructor, its start-up as an override of
// MgrAsyncInit() answering whether it succeeded, its clean-up as an override of OnDispose(), and,
// when it wants ticks, one or more of the tick interfaces of IManager.h:
//
//     class ShopMgr : public LumoFramework::MgrSingleton<ShopMgr>,
//                     public LumoFramework::IManagerUpdate {
//     public:
//         void ManagerUpdate() override { ... }
//     protected:
//         engine::Task<bool> MgrAsyncInit() override { co_return co_await LoadCatalogue(); }
//     };
//
//     auto shop = ShopMgr::Inst();
//     shop->SetEnabled(true);
//     bool started = co_await LumoFramework::MgrCenter::Inst()->Register(shop.get());

#include <memory>
#include <string>

#include "engine/async/Task.h"
#include "foundation/IManager.h"
#include "foundation/Singleton.h"
#include "foundation/TypeName.h"

namespace LumoFramework {

template <class T>
class MgrSingleton : public Singleton<T>, public virtual IManagerAsyncInit {
public:
    bool Enabled() const final { return m_Enabled; }
    bool InitedSucceed() const final { return m_InitedSucceed; }
    // A manager must be enabled to be ticked.
    void SetEnabled(bool value) { m_Enabled = value; }

    // The once-only start-up: runs MgrAsyncInit() until it has succeeded once. A second call
    // after success logs "<T>已成功初始化过 请勿重复初始化" and answers true; a failure logs
    // "<T> 初始化失败" and answers false; an exception passes to the awaiting caller.
    engine::Task<bool> ManagerAsyncInit() final {
        const std::string name = detail::SimpleTypeName<T>();
        if (m_InitedSucceed) {
            detail::LogAlreadyInited(name);
            co_return true;
        }
        // The manager lives through its start-up even if it is disposed meanwhile.
        const std::shared_ptr<T> keep = this->weak_from_this().lock();
        engine::Task<bool> init = MgrAsyncInit();
        const bool succeeded = co_await init;
        if (!succeeded) {
            detail::LogInitFailed(name);
            co_return false;
        }
        m_InitedSucceed = true;
        co_return true;
    }

protected:
    // Managers set up in their constructor and in MgrAsyncInit().
    void OnInitSingleton() final {}
    // The manager's own start-up; succeeds at once unless overridden.
    virtual engine::Task<bool> MgrAsyncInit() { co_return true; }

private:
    bool m_Enabled = false;
    bool m_InitedSucceed = false;
};

}  // namespace LumoFramework
