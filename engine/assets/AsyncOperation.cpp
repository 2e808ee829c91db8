/*
 * Carries an operation from its start to its single end. StartOperation hands it to the thread's
 * AssetRuntime, and Succeed, Fail and Abort all lead to Finish, which fixes the status, completes
 * the task and then runs the callbacks.
 */
#include "engine/assets/AsyncOperation.h"

#include "engine/assets/detail/AssetRuntime.h"
#include "engine/core/Log.h"

namespace engine {

AsyncOperationBase::~AsyncOperationBase() = default;

void AsyncOperationBase::Completed(std::function<void()> callback) {
    if (!callback) return;
    if (IsDone()) {
        try {
            callback();
        } catch (...) {
            Log::Error("Asset operation callback failed: " +
                       detail::ExceptionText(std::current_exception()));
        }
        return;
    }
    m_callbacks.push_back(std::move(callback));
}

void AsyncOperationBase::StartOperation() {
    // A second start does nothing, nor does starting an operation that was aborted beforehand.
    if (m_status != EOperationStatus::None) return;
    detail::AssetRuntime* runtime = detail::AssetRuntime::Current();
    if (runtime == nullptr) {
        Fail("no asset system runs on this thread (it needs a Player)");
        return;
    }
    // Needs a shared_ptr that already owns the operation, so this cannot be called from a
    // constructor.
    runtime->Start(shared_from_this());
}

void AsyncOperationBase::Abort(std::string reason) {
    if (IsDone()) return;
    // Runs before Fail, so what the operation held is released by the time callbacks hear of the
    // end.
    OnAbort();
    Fail(std::move(reason));
}

void AsyncOperationBase::Succeed() {
    Finish(EOperationStatus::Succeed, {});
}

void AsyncOperationBase::Fail(std::string error) {
    Finish(EOperationStatus::Failed, std::move(error));
}

bool AsyncOperationBase::IsBusy() {
    const detail::AssetRuntime* runtime = detail::AssetRuntime::Current();
    return runtime != nullptr && runtime->IsBusy();
}

void AsyncOperationBase::Finish(EOperationStatus status, std::string error, bool notify) {
    if (IsDone()) return;
    m_status = status;
    m_error = std::move(error);
    if (status == EOperationStatus::Succeed) m_progress = 1.0f;
    // Moved out because the status is already final: a Completed call from inside a callback runs
    // at once and does not touch this list. It also breaks the cycle of a callback that captures
    // its own operation.
    std::vector<std::function<void()>> callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    // Kept alive while its callbacks run, which may drop the last other reference.
    const std::shared_ptr<AsyncOperationBase> self = weak_from_this().lock();
    m_done.SetResult();
    if (!notify) return;
    for (const auto& callback : callbacks) {
        try {
            callback();
        } catch (...) {
            Log::Error("Asset operation callback failed: " +
                       detail::ExceptionText(std::current_exception()));
        }
    }
}

}  // namespace engine
