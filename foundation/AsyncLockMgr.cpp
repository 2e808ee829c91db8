/*
 * Gives out one lock per key and counts the callers that share it. Wait finds or creates the key's
 * lock, counts the caller and suspends on the semaphore; the handle it returns undoes both steps
 * in Dispose, which releases the semaphore if held and then drops the count through Release. The
 * two maps gain and lose a key together, and the count is what keeps the lock object in place
 * while callers still point to it.
 */
#include "foundation/AsyncLockMgr.h"

#include <utility>

namespace LumoFramework {

// ---- AsyncLockComponent -----------------------------------------------------------------------

void AsyncLockComponent::Reset(std::int64_t key, std::int32_t millisecondsTimeout) {
    m_Key = key;
    m_MillisecondsTimeout = millisecondsTimeout;
}

engine::Task<bool> AsyncLockComponent::WaitAsync() {
    return m_Semaphore.WaitAsync(m_MillisecondsTimeout);
}

void AsyncLockComponent::Recycle() {
    m_Key = 0;
    m_MillisecondsTimeout = -1;
}

// ---- AsyncLockHandle --------------------------------------------------------------------------

AsyncLockHandle::AsyncLockHandle(AsyncLockMgr& mgr, AsyncLockComponent* lock)
    : m_Mgr(&mgr), m_Keep(mgr.weak_from_this().lock()), m_Lock(lock) {}

// The source ends without a lock, so its destructor does nothing and the share is dropped once.
AsyncLockHandle::AsyncLockHandle(AsyncLockHandle&& other) noexcept
    : m_Mgr(std::exchange(other.m_Mgr, nullptr)),
      m_Keep(std::move(other.m_Keep)),
      m_Lock(std::exchange(other.m_Lock, nullptr)),
      m_Held(std::exchange(other.m_Held, false)) {}

AsyncLockHandle& AsyncLockHandle::operator=(AsyncLockHandle&& other) noexcept {
    if (this != &other) {
        // Gives up the share held so far; overwriting it would leave its key counted, and perhaps
        // locked, for good.
        Dispose();
        m_Mgr = std::exchange(other.m_Mgr, nullptr);
        m_Keep = std::move(other.m_Keep);
        m_Lock = std::exchange(other.m_Lock, nullptr);
        m_Held = std::exchange(other.m_Held, false);
    }
    return *this;
}

AsyncLockHandle::~AsyncLockHandle() {
    Dispose();
}

bool AsyncLockHandle::Dispose() {
    AsyncLockComponent* lock = std::exchange(m_Lock, nullptr);
    if (lock == nullptr) return false;
    AsyncLockMgr* const mgr = std::exchange(m_Mgr, nullptr);
    // This may be the last reference to the manager, which owns `lock`; the local keeps both alive
    // until the return.
    const std::shared_ptr<AsyncLockMgr> keep = std::move(m_Keep);
    // The next waiter resumes in the update phase, never inside this call.
    if (std::exchange(m_Held, false)) lock->m_Semaphore.Release();
    // The manager this handle came from, never a newer instance: its counts are another's.
    if (mgr->Disposed()) {
        detail::LogSingletonRefused(detail::SimpleTypeName<AsyncLockMgr>());
        return true;
    }
    // A caller that timed out gets here too, since it was counted as well. The key can still be
    // read because this caller's count has not been dropped yet.
    mgr->Release(lock->Key());
    return true;
}

// ---- AsyncLockMgr -----------------------------------------------------------------------------

engine::Task<AsyncLockHandle> AsyncLockMgr::Wait(std::int64_t key,
                                                 std::int32_t millisecondsTimeout) {
    std::unique_ptr<AsyncLockComponent>& slot = m_KeyLocks[key];
    if (!slot) {
        slot = RefPool::Get<AsyncLockComponent>();
        slot->Reset(key, millisecondsTimeout);
        m_KeyLockRefCount[key] = 0;
    }
    AsyncLockComponent* const lock = slot.get();
    // Counted before suspending, so a holder that finishes meanwhile cannot remove the lock under
    // a waiter. With A holding and B waiting the count is 2; A's Dispose makes it 1 and the lock
    // stays, B's makes it 0 and the key goes.
    ++m_KeyLockRefCount[key];
    // Made before the wait, so that a wait that ends in an exception still drops this caller.
    AsyncLockHandle handle(*this, lock);
    const bool held = co_await lock->WaitAsync();
    handle.m_Held = held;
    co_return std::move(handle);
}

std::int32_t AsyncLockMgr::KeyLockRefCount(std::int64_t key) const {
    const auto found = m_KeyLockRefCount.find(key);
    return found != m_KeyLockRefCount.end() ? found->second : 0;
}

bool AsyncLockMgr::Release(std::int64_t key) {
    const auto count = m_KeyLockRefCount.find(key);
    if (count == m_KeyLockRefCount.end()) return false;
    if (--count->second > 0) return false;
    m_KeyLockRefCount.erase(count);
    const auto found = m_KeyLocks.find(key);
    if (found == m_KeyLocks.end()) return true;
    // Taken out before the erase, which would otherwise destroy the object instead of leaving it
    // for the pool.
    std::unique_ptr<AsyncLockComponent> lock = std::move(found->second);
    m_KeyLocks.erase(found);
    RefPool::Put(std::move(lock));
    return true;
}

}  // namespace LumoFramework
