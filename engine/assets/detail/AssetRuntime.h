#pragma once
// Internal: the asset system of one Player: its running operations and the time slice they
// share, its packages and the default package. The facility of the Assets stage (right after
// posted work; engine/core/detail/Facility.h), made on first use; it ends with its Player.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Player.h"

namespace engine {
class AsyncOperationBase;
class AssetPackage;
}  // namespace engine

namespace engine::detail {

class AssetRuntime {
public:
    static constexpr FrameStage kStage = FrameStage::Assets;
    using SliceClock = std::function<std::chrono::nanoseconds()>;

    AssetRuntime();
    ~AssetRuntime();
    AssetRuntime(const AssetRuntime&) = delete;
    AssetRuntime& operator=(const AssetRuntime&) = delete;

    // The runtime of this thread's Player, made on first use; none without a Player, and none
    // once its runtime is ending.
    static AssetRuntime* Current();

    // Calls the operation's OnStart and updates it from the next frame on.
    void Start(std::shared_ptr<AsyncOperationBase> operation);
    void RunFrame();

    // True while operations are being updated and the frame's slice is used up.
    bool IsBusy() const;
    void SetMaxTimeSlice(std::chrono::nanoseconds slice) { m_slice = slice; }
    std::chrono::nanoseconds MaxTimeSlice() const { return m_slice; }
    // The clock the slice is measured with (tests count steps with their own); none restores
    // the steady clock.
    void SetSliceClock(SliceClock clock);

    bool initialized = false;
    std::vector<std::shared_ptr<AssetPackage>> packages;
    std::shared_ptr<AssetPackage> defaultPackage;

private:
    std::chrono::nanoseconds Now() const;

    std::vector<std::shared_ptr<AsyncOperationBase>> m_running;
    std::vector<std::shared_ptr<AsyncOperationBase>> m_started;  // joins m_running next frame
    std::chrono::nanoseconds m_slice{std::chrono::milliseconds(30)};
    SliceClock m_clock;
    std::chrono::nanoseconds m_frameStart{0};
    bool m_updating = false;
};

}  // namespace engine::detail
