#pragma once
// The manager centre: starts managers asynchronously and ticks them. Main thread only.
//
// Register(manager) awaits the manager's start-up (IManagerAsyncInit), logs how long it took and,
// on success, keeps the manager and ticks it every frame, late frame or fixed step as its tick
// interfaces ask (IManager.h), while it is enabled and not disposed. A registration that yields
// false queues the manager for the caller to inspect (GetFailInitedMgr...). Disposing the centre
// disposes its managers, last registered first, and stops all ticking.
//
// MgrCenter is itself a component singleton (MonoSingleton.h): MgrCenter::Inst() creates it on
// a hidden, persistent object "[Singleton]MgrCenter". Component singletons may be registered for
// their start-up, but get their ticks from the engine, never from the centre.
//
//     LumoFramework::SingletonMgr::Initialize();
//     auto panels = PanelMgr::Inst();
//     panels->SetEnabled(true);
//     if (!co_await MgrCenter::Inst()->Register(panels.get())) { ... }

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/async/Task.h"
#include "foundation/IManager.h"
#include "foundation/MonoSingleton.h"
#include "foundation/Singleton.h"

namespace LumoFramework {

// GetFailInitedMgr() on an empty failure queue.
class FailInitedQueueEmptyError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class MgrCenter final : public MonoSingleton<MgrCenter> {
public:
    // The working part: the registered managers and their tick lists.
    class MgrCore : public std::enable_shared_from_this<MgrCore> {
    public:
        // Starts the manager (see MgrCenter::Register) and lists it; false when it is listed or
        // starting already, or its start-up failed.
        engine::Task<bool> Add(IManager* manager);
        // One pass over the managers of each tick; the every-frame pass then removes the
        // managers disposed meanwhile.
        void TickUpdate();
        void TickLateUpdate();
        void TickFixedUpdate();
        // Disposes every listed manager, last first; the core is dropped afterwards.
        void Dispose();

        std::size_t Count() const { return m_MgrList.size(); }

    private:
        template <class I>
        struct Entry {
            SingletonRef<I> manager;
            std::string typeName;  // kept, for the lines about a manager that is already gone
        };
        template <class I>
        using List = std::vector<Entry<I>>;

        template <class I, class Tick>
        void TickPass(List<I>& list, Tick tick);
        void CheckDisposed();
        void Remove(std::size_t index);

        List<IManager> m_MgrList;  // in the order their start-up completed
        List<IManagerUpdate> m_MgrUpdateList;
        List<IManagerLateUpdate> m_MgrLateUpdateList;
        List<IManagerFixedUpdate> m_MgrFixedUpdateList;
        std::unordered_set<const IManager*> m_CacheInitMgr;  // start-up running
        bool m_Disposed = false;
    };

    // Awaits the manager's start-up and lists it for its ticks. False, with the manager queued
    // for GetFailInitedMgr(), when it is registered or starting already or its start-up failed;
    // an exception of the start-up reaches the caller and queues nothing. False and logged,
    // queuing nothing, for none and when the centre has been disposed.
    engine::Task<bool> Register(IManager* manager);

    // The oldest manager whose registration yielded false, taken out of the queue; throws
    // FailInitedQueueEmptyError when there is none.
    SingletonRef<IManager> GetFailInitedMgr();
    int GetFailInitedCount() const { return static_cast<int>(m_FailInited.size()); }
    // Every queued manager, oldest first; the queue is left empty.
    std::vector<SingletonRef<IManager>> GetFailInitedMgrList();

    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

protected:
    void OnInitSingleton() override;
    void OnDispose() override;

private:
    // The working part of the live instance; none before it is made and after its disposal.
    // Shared, so that a pass or a start-up in flight keeps it while it is dropped.
    static std::shared_ptr<MgrCore> g_MgrCore;
    // The core, for the instance only: a second MgrCenter made by hand has none.
    std::shared_ptr<MgrCore> Core() const;

    std::deque<SingletonRef<IManager>> m_FailInited;
};

}  // namespace LumoFramework
