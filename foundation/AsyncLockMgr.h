#pragma once
// Keyed asynchronous locks: asynchronous operations on the same thing (two opens of one panel, an
// open and a close of one view) run one after the other; operations on different keys do not
// wait for each other. These are not thread locks: everything runs on the main thread and the
// waits are asynchronous.
//
//     AsyncLockHandle handle = co_await AsyncLockMgr::Inst()->Wait(key);
//     ...                  // work that must not interleave with other holders of `key`
//     handle.Dispose();    // passes the lock to the next caller of `key`
//
// The first caller of a free key gets the lock at once, without yielding to the frame loop;
// later callers queue, first in, first out, and resume on the main thread in the update phase.
// All callers of a key share one AsyncLockComponent, taken from RefPool while the key is in use
// and handed back when its last caller is done. Each caller gets its own AsyncLockHandle: its
// Dispose() passes the lock on only if this caller holds it (a wait that timed out holds
// nothing) and counts only once, so a second Dispose() cannot release the lock of the next
// holder. A handle that is destroyed undisposed disposes itself, so an exception in the work
// cannot leave the key locked for good.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/async/Semaphore.h"
#include "engine/async/Task.h"
#include "foundation/Disposer.h"
#include "foundation/MgrSingleton.h"
#include "foundation/RefPool.h"

namespace LumoFramework {

class AsyncLockMgr;

// The lock of one key, shared by every caller of that key.
class AsyncLockComponent final : public IRefPool {
public:
    void Reset(std::int64_t key, std::int32_t millisecondsTimeout = -1);
    // Waits for the lock with this object's time-out (-1: no limit); true once the caller holds
    // it, false when the time-out ran out first.
    engine::Task<bool> WaitAsync();
    // Key 0 and no time-out; the lock itself is free by then.
    void Recycle() override;

    std::int64_t Key() const { return m_Key; }
    std::int32_t MillisecondsTimeout() const { return m_MillisecondsTimeout; }
    // Nobody holds the lock.
    bool IsFree() const { return m_Semaphore.IsFree(); }

private:
    friend class AsyncLockHandle;

    engine::AsyncSemaphore m_Semaphore;
    std::int64_t m_Key = 0;
    std::int32_t m_MillisecondsTimeout = -1;
};

// One caller's share of a key's lock.
class AsyncLockHandle final : public IDisposer {
public:
    // No lock: disposed already.
    AsyncLockHandle() = default;
    AsyncLockHandle(AsyncLockHandle&& other) noexcept;
    AsyncLockHandle& operator=(AsyncLockHandle&& other) noexcept;
    AsyncLockHandle(const AsyncLockHandle&) = delete;
    AsyncLockHandle& operator=(const AsyncLockHandle&) = delete;
    ~AsyncLockHandle() override;

    // This caller holds the key's lock (false after a wait that timed out, and once disposed).
    bool Held() const { return m_Held; }
    // The key's shared lock object; none once disposed.
    AsyncLockComponent* Lock() const { return m_Lock; }

    bool Disposed() const override { return m_Lock == nullptr; }
    // Passes the lock on if this caller holds it and drops this caller from the key; the last
    // caller of a key removes the key and pools its lock object. True only for the first call.
    // Once the manager has been disposed, only the lock is passed on (the refusal of the
    // disposed singleton is logged): the key's entries stay with the disposed manager.
    bool Dispose() override;

private:
    friend class AsyncLockMgr;
    AsyncLockHandle(AsyncLockMgr& mgr, AsyncLockComponent* lock);

    AsyncLockMgr* m_Mgr = nullptr;
    // Keeps the manager, and so the lock objects, alive while a caller has one (none for a
    // manager that is not shared: its owner keeps it).
    std::shared_ptr<AsyncLockMgr> m_Keep;
    AsyncLockComponent* m_Lock = nullptr;
    bool m_Held = false;
};

class AsyncLockMgr : public MgrSingleton<AsyncLockMgr> {
public:
    // Completes when the caller holds the lock of `key`, or when `millisecondsTimeout` (real
    // time; -1 waits without limit) ran out first (the handle then says !Held()). The time-out
    // of a key's first caller serves every caller until the key is free again.
    engine::Task<AsyncLockHandle> Wait(std::int64_t key, std::int32_t millisecondsTimeout = -1);

    // The number of keys in use, and of callers of `key` that have not disposed their handle.
    std::size_t KeyCount() const { return m_KeyLocks.size(); }
    std::int32_t KeyLockRefCount(std::int64_t key) const;

private:
    friend class AsyncLockHandle;

    // Drops one caller of `key`; true when it was the last one and the key was removed (its lock
    // object pooled).
    bool Release(std::int64_t key);

    std::unordered_map<std::int64_t, std::unique_ptr<AsyncLockComponent>> m_KeyLocks;
    std::unordered_map<std::int64_t, std::int32_t> m_KeyLockRefCount;
};

}  // namespace LumoFramework
