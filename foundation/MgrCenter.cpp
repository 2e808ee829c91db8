#include "foundation/MgrCenter.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/Logger.h"
#include "foundation/TypeName.h"

namespace LumoFramework {

namespace {

std::string TypeNameOf(const IManager& manager) {
    return detail::SimpleTypeName(typeid(manager));
}

void LogRemoved(const std::string& typeName) {
    engine::Log::Info("<color=navy>MgrCenter: 管理器[<color=Brown>" + typeName +
                      "</color>]移除</color>");
}

// The tick interface of a manager, when it has it; component singletons are ticked by the
// engine instead.
template <class I>
SingletonRef<I> TickOf(IManager* manager) {
    if (dynamic_cast<DisposerMonoSingleton*>(manager) != nullptr) return {};
    return SingletonRef<I>(dynamic_cast<I*>(manager));
}

}  // namespace

// ---- MgrCore ------------------------------------------------------------------------------------

engine::Task<bool> MgrCenter::MgrCore::Add(IManager* manager) {
    // The core lives through the start-up even if the centre is disposed meanwhile.
    const std::shared_ptr<MgrCore> keep = shared_from_this();
    const SingletonRef<IManager> held(manager);
    const std::string typeName = TypeNameOf(*manager);
    for (const Entry<IManager>& entry : m_MgrList) {
        if (entry.manager.Address() == held.Address()) {
            engine::Log::Error("已存在Mgr " + typeName + " 请勿重复注册");
            co_return false;
        }
    }
    if (m_CacheInitMgr.contains(manager)) {
        engine::Log::Error(typeName + " 请等待异步初始化中的管理器  请检查是否调用错误");
        co_return false;
    }
    m_CacheInitMgr.insert(manager);
    if (auto* async = dynamic_cast<IManagerAsyncInit*>(manager)) {
        const double start = engine::Time::realtimeSinceStartupAsDouble();
        bool succeeded = false;
        try {
            engine::Task<bool> init = async->ManagerAsyncInit();
            succeeded = co_await init;
        } catch (...) {
            m_CacheInitMgr.erase(manager);
            throw;
        }
        const auto elapsed = static_cast<std::int64_t>(
            (engine::Time::realtimeSinceStartupAsDouble() - start) * 1000.0);
        Logger::Log(
            "<color=green>MgrCenter: 管理器[<color=Brown>{0}</color>]初始化耗时 {1} 毫秒</color>",
            typeName, elapsed);
        m_CacheInitMgr.erase(manager);
        if (!succeeded || !held) {
            engine::Log::Info("<color=red>MgrCenter: 管理器[<color=Brown>" + typeName +
                              "</color>]初始化失败</color>");
            co_return false;
        }
        // A centre disposed while the manager started lists nothing more: the manager would
        // never be ticked nor disposed by it.
        if (m_Disposed) co_return false;
    } else {
        m_CacheInitMgr.erase(manager);
    }
    engine::Log::Info("<color=navy>MgrCenter: 管理器[<color=Brown>" + typeName +
                      "</color>]启动完毕</color>");
    m_MgrList.push_back({held, typeName});
    if (SingletonRef<IManagerUpdate> tick = TickOf<IManagerUpdate>(manager); tick.Address()) {
        m_MgrUpdateList.push_back({std::move(tick), typeName});
    }
    if (SingletonRef<IManagerLateUpdate> tick = TickOf<IManagerLateUpdate>(manager);
        tick.Address()) {
        m_MgrLateUpdateList.push_back({std::move(tick), typeName});
    }
    if (SingletonRef<IManagerFixedUpdate> tick = TickOf<IManagerFixedUpdate>(manager);
        tick.Address()) {
        m_MgrFixedUpdateList.push_back({std::move(tick), typeName});
    }
    co_return true;
}

template <class I, class Tick>
void MgrCenter::MgrCore::TickPass(List<I>& list, Tick tick) {
    // The count is read at every step: managers listed during the pass are ticked in it too.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The entry shares a plain manager, so it lives through its tick even if it disposes
        // itself: entries are removed only after the every-frame pass, and one moved by the list
        // growing still shares it.
        I* manager = list[i].manager.Get();
        if (manager == nullptr || manager->Disposed() || !manager->Enabled()) continue;
        try {
            tick(*manager);
        } catch (const std::exception& error) {
            engine::Log::Error("管理器=" + list[i].typeName + ", err=" + error.what());
        } catch (...) {
            engine::Log::Error("管理器=" + list[i].typeName + ", err=unknown exception");
        }
    }
}

void MgrCenter::MgrCore::TickUpdate() {
    const std::shared_ptr<MgrCore> keep = shared_from_this();
    TickPass(m_MgrUpdateList, [](IManagerUpdate& manager) { manager.ManagerUpdate(); });
    CheckDisposed();
}

void MgrCenter::MgrCore::TickLateUpdate() {
    const std::shared_ptr<MgrCore> keep = shared_from_this();
    TickPass(m_MgrLateUpdateList, [](IManagerLateUpdate& manager) { manager.ManagerLateUpdate(); });
}

void MgrCenter::MgrCore::TickFixedUpdate() {
    const std::shared_ptr<MgrCore> keep = shared_from_this();
    TickPass(m_MgrFixedUpdateList,
             [](IManagerFixedUpdate& manager) { manager.ManagerFixedUpdate(); });
}

void MgrCenter::MgrCore::CheckDisposed() {
    for (std::size_t i = m_MgrList.size(); i > 0; --i) {
        const IManager* manager = m_MgrList[i - 1].manager.Get();
        // A component destroyed without being disposed is gone all the same.
        if (manager == nullptr || manager->Disposed()) Remove(i - 1);
    }
}

void MgrCenter::MgrCore::Remove(std::size_t index) {
    const Entry<IManager> removed = std::move(m_MgrList[index]);
    m_MgrList.erase(m_MgrList.begin() + static_cast<std::ptrdiff_t>(index));
    LogRemoved(removed.typeName);
    const ISingleton* identity = removed.manager.Address();
    const auto drop = [identity](auto& list) {
        std::erase_if(list, [identity](const auto& e) { return e.manager.Address() == identity; });
    };
    drop(m_MgrUpdateList);
    drop(m_MgrLateUpdateList);
    drop(m_MgrFixedUpdateList);
}

void MgrCenter::MgrCore::Dispose() {
    m_Disposed = true;
    engine::Log::Info("<color=navy>MgrCenter: 关闭MgrCenter</color>");
    for (std::size_t i = m_MgrList.size(); i > 0; --i) {
        // A copy: the manager's hooks may change the list.
        const SingletonRef<IManager> entry = m_MgrList[i - 1].manager;
        if (IManager* manager = entry.Get()) manager->Dispose();
    }
}

// ---- MgrCenter ----------------------------------------------------------------------------------

std::shared_ptr<MgrCenter::MgrCore> MgrCenter::g_MgrCore;

std::shared_ptr<MgrCenter::MgrCore> MgrCenter::Core() const {
    return Held() == this ? g_MgrCore : nullptr;
}

engine::Task<bool> MgrCenter::Register(IManager* manager) {
    if (manager == nullptr) {
        engine::Log::Error("MgrCenter: 注册的管理器为空");
        co_return false;
    }
    const std::shared_ptr<MgrCore> core = Core();
    if (core == nullptr) {
        engine::Log::Error("MgrCenter: 管理器中心已释放或未创建 无法注册管理器[" +
                           TypeNameOf(*manager) + "]");
        co_return false;
    }
    // The centre may be destroyed while the manager starts.
    const engine::Ref<MgrCenter> self(this);
    const SingletonRef<IManager> held(manager);
    engine::Task<bool> adding = core->Add(manager);
    const bool added = co_await adding;
    if (!added) {
        if (MgrCenter* center = self.Get()) center->m_FailInited.push_back(held);
    }
    co_return added;
}

SingletonRef<IManager> MgrCenter::GetFailInitedMgr() {
    if (m_FailInited.empty())
        throw FailInitedQueueEmptyError("MgrCenter: the failure queue is empty");
    SingletonRef<IManager> oldest = std::move(m_FailInited.front());
    m_FailInited.pop_front();
    return oldest;
}

std::vector<SingletonRef<IManager>> MgrCenter::GetFailInitedMgrList() {
    std::vector<SingletonRef<IManager>> all(std::make_move_iterator(m_FailInited.begin()),
                                            std::make_move_iterator(m_FailInited.end()));
    m_FailInited.clear();
    return all;
}

void MgrCenter::Update() {
    if (const std::shared_ptr<MgrCore> core = Core()) core->TickUpdate();
}

void MgrCenter::LateUpdate() {
    if (const std::shared_ptr<MgrCore> core = Core()) core->TickLateUpdate();
}

void MgrCenter::FixedUpdate() {
    if (const std::shared_ptr<MgrCore> core = Core()) core->TickFixedUpdate();
}

void MgrCenter::OnInitSingleton() {
    g_MgrCore = std::make_shared<MgrCore>();
}

void MgrCenter::OnDispose() {
    // Only the instance owns the core: disposing a second MgrCenter made by hand changes nothing.
    std::shared_ptr<MgrCore> core = Core();
    if (core == nullptr) return;
    // Dropped first, so that nothing registers into the core while its managers are disposed.
    g_MgrCore.reset();
    core->Dispose();
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::MgrCenter, engine::Component, "LumoFramework.MgrCenter");
