#pragma once
// Asynchronous operations of the asset system: the common base of package initialisation,
// version and manifest requests, downloads, cache clearing, asset and bundle loads.
//
// An operation is started by whoever creates it and advanced by the asset system once per frame
// (in the frame phase after posted work, so HTTP results that arrived are seen at once), within
// the asset system's time slice: operations take their steps in order of priority, higher first,
// until the frame's slice is used up; the rest go on in the next frame. A step is never cut short,
// so one long step can overrun the slice.
//
// Two ways to hear the end, both on the main thread:
//
//     auto op = package->UpdatePackageManifestAsync(version, 60);
//     op->Completed([op] { if (op->Status() == engine::EOperationStatus::Succeed) ... });
//     engine::Task<void> done = op->ToTask();   // co_await it, or co_yield it in a routine
//
// A failure is a status with an error text, never an exception: the task of a failed operation
// completes normally. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"

namespace engine {

class AssetPackage;
namespace detail {
class AssetRuntime;
}

enum class EOperationStatus { None, Processing, Succeed, Failed };

class AsyncOperationBase : public std::enable_shared_from_this<AsyncOperationBase> {
public:
    virtual ~AsyncOperationBase();
    AsyncOperationBase(const AsyncOperationBase&) = delete;
    AsyncOperationBase& operator=(const AsyncOperationBase&) = delete;

    EOperationStatus Status() const { return m_status; }
    // Why it failed; empty otherwise.
    const std::string& Error() const { return m_error; }
    // From 0 to 1.
    float Progress() const { return m_progress; }
    bool IsDone() const {
        return m_status == EOperationStatus::Succeed || m_status == EOperationStatus::Failed;
    }

    // Higher goes first within a frame; 0 by default.
    std::uint32_t Priority() const { return m_priority; }
    void SetPriority(std::uint32_t priority) { m_priority = priority; }

    // Runs `callback` once the operation is done, or at once when it is done already. Callbacks
    // run in the order added; an exception from one is logged and the others still run.
    void Completed(std::function<void()> callback);
    // Completes (normally, whatever the status) once the operation is done.
    Task<void> ToTask() const { return m_done.GetTask(); }

    // Ends a running operation as failed with `reason` (its package was destroyed, say); an
    // operation that is done already stays as it is.
    void Abort(std::string reason);

protected:
    AsyncOperationBase() = default;

    // Hands the operation to the asset system of this thread's Player, which calls OnStart at
    // once and OnUpdate once per frame until it is done. Without a Player it fails at once.
    void StartOperation();
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    // Releases what a running operation holds when it is ended from outside (Abort, or the end
    // of the Player).
    virtual void OnAbort() {}

    // Ends the operation; only the first call counts.
    void Succeed();
    void Fail(std::string error);
    void SetProgress(float progress) { m_progress = progress; }

    // True when this frame's time slice is used up; a step that loops over many items checks it
    // and leaves the rest for the next frame.
    static bool IsBusy();

private:
    friend class detail::AssetRuntime;
    friend class AssetPackage;
    // `notify`: run the callbacks (not when the Player ends: what they would touch is going).
    void Finish(EOperationStatus status, std::string error, bool notify = true);

    EOperationStatus m_status = EOperationStatus::None;
    std::string m_error;
    float m_progress = 0.0f;
    std::uint32_t m_priority = 0;
    std::vector<std::function<void()>> m_callbacks;
    CompletionSource<void> m_done;
};

}  // namespace engine
