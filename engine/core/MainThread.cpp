/*
 * Collects callbacks and text messages from other threads in two vectors behind one mutex, for the
 * frame loop to swap out. One flag covers both queues: each post sets it, and each take works it
 * out from the queue left behind. The queues keep no order relative to each other.
 */
#include "engine/core/MainThread.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {

struct Queues {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
    std::vector<QueuedMessage> messages;
    std::atomic<bool> pending{false};
};

Queues& TheQueues() {
    static auto* queues = new Queues();  // outlives static destruction; threads may still post
    return *queues;
}

}  // namespace

void PostToMainThread(std::function<void()> work) {
    Queues& q = TheQueues();
    std::lock_guard lock(q.mutex);
    q.work.push_back(std::move(work));
    q.pending.store(true, std::memory_order_release);
}

void SendMessageToObject(std::string objectName, std::string methodName, std::string text) {
    Queues& q = TheQueues();
    std::lock_guard lock(q.mutex);
    q.messages.push_back({std::move(objectName), std::move(methodName), std::move(text)});
    q.pending.store(true, std::memory_order_release);
}

namespace detail {

std::vector<std::function<void()>> TakePostedWork() {
    Queues& q = TheQueues();
    std::lock_guard lock(q.mutex);
    std::vector<std::function<void()>> out;
    // The caller runs the work after the lock is released, so a callback may post again without
    // deadlock.
    out.swap(q.work);
    // Messages may still wait; storing false here would hide them from HasQueuedWork.
    q.pending.store(!q.messages.empty(), std::memory_order_release);
    return out;
}

std::vector<QueuedMessage> TakeQueuedMessages() {
    Queues& q = TheQueues();
    std::lock_guard lock(q.mutex);
    std::vector<QueuedMessage> out;
    out.swap(q.messages);
    q.pending.store(!q.work.empty(), std::memory_order_release);
    return out;
}

bool HasQueuedWork() {
    return TheQueues().pending.load(std::memory_order_acquire);
}

}  // namespace detail
}  // namespace engine
