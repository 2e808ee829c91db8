/*
 * Advances a player's asset operations inside a time slice they share each frame. Start calls an
 * operation once and parks it in m_started; RunFrame moves it to m_running, sorts by priority and
 * updates until the slice is used up. Operations the slice did not reach stay in m_running for the
 * next frame. The destructor fails what is still unfinished.
 */
#include "engine/assets/detail/AssetRuntime.h"

#include <algorithm>

#include "engine/assets/AssetPackage.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/core/detail/Facility.h"

namespace engine::detail {
AssetRuntime::AssetRuntime() = default;

AssetRuntime::~AssetRuntime() {
    // Both lists go into a local one first, so a callback that reaches this object cannot change
    // the list being walked.
    std::vector<std::shared_ptr<AsyncOperationBase>> operations = std::move(m_running);
    operations.insert(operations.end(), m_started.begin(), m_started.end());
    m_started.clear();
    for (const auto& operation : operations) {
        if (operation->IsDone()) continue;
        operation->OnAbort();
        operation->Finish(EOperationStatus::Failed, "the asset system ended with its player",
                          false);
    }
    operations.clear();
    defaultPackage.reset();
    packages.clear();
}

AssetRuntime* AssetRuntime::Current() {
    return Facility<AssetRuntime>::Get();
}

void AssetRuntime::Start(std::shared_ptr<AsyncOperationBase> operation) {
    operation->m_status = EOperationStatus::Processing;
    m_started.push_back(operation);
    try {
        operation->OnStart();
    } catch (...) {
        operation->Fail("the operation failed to start: " +
                        ExceptionText(std::current_exception()));
    }
}

void AssetRuntime::RunFrame() {
    std::erase_if(m_running, [](const auto& op) { return op->IsDone(); });
    for (auto& operation : m_started) {
        // An operation that ended before this frame is dropped here and never updated.
        if (!operation->IsDone()) m_running.push_back(std::move(operation));
    }
    m_started.clear();
    // Stable, so that equal priorities keep the order they were started in.
    std::stable_sort(m_running.begin(), m_running.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
    m_frameStart = Now();
    m_updating = true;
    // By index and on a copy of each pointer: an update may start operations (they wait in
    // m_started) or end others.
    for (std::size_t i = 0; i < m_running.size(); ++i) {
        const std::shared_ptr<AsyncOperationBase> operation = m_running[i];
        if (operation->IsDone()) continue;
        try {
            operation->OnUpdate();
        } catch (...) {
            operation->OnAbort();
            operation->Fail("the operation failed: " + ExceptionText(std::current_exception()));
        }
        // Asked after the update, so one unfinished operation advances even with a slice of zero.
        // With 30 ms and updates of 20 ms each, two run (20, then 40) and the third waits.
        if (IsBusy()) break;
    }
    m_updating = false;
    std::erase_if(m_running, [](const auto& op) { return op->IsDone(); });
}

bool AssetRuntime::IsBusy() const {
    // Outside the update loop this is false, whatever the clock says.
    return m_updating && Now() - m_frameStart >= m_slice;
}

void AssetRuntime::SetSliceClock(SliceClock clock) {
    m_clock = std::move(clock);
}

std::chrono::nanoseconds AssetRuntime::Now() const {
    if (m_clock) return m_clock();
    return std::chrono::steady_clock::now().time_since_epoch();
}

}  // namespace engine::detail
