#pragma once
// Player: the engine's frame loop, and the owner of its scenes.
//
// Constructing a Player makes it the current one of its thread (one per thread; tests make a
// fresh one per test), runs the start-up hooks (Startup.h), then loads the first scene. Each
// `Step()` runs one frame: the stages of `FrameStage` below, in their declared order. Each stage
// runs its own work first, then the engine facility that belongs to it (the task loop, the tween
// manager, the asset system, the canvases, the cameras), then the frame hooks added to it, in
// the order they were added. A facility runs in its stage however late it was first used, so the
// order of a frame never depends on what a program touched first. docs/engine-core.md gives the
// reason for each place.
//
// Components start (Start) before the fixed steps and before Update. When Application::Quit()
// is called, every live component gets OnApplicationQuit and the player stops: `isRunning()`
// turns false and `Step()` does nothing more.
//
//     engine::Player player;                       // a virtual clock, first scene "Main"
//     auto* object = engine::SceneObject::Create("Launcher");
//     player.StepFrames(3);                        // three frames of 1/60 s
//     player.AdvanceSeconds(2.0);                  // frames of 1/60 s until 2 s have passed

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"

namespace engine {

namespace detail {
struct World;
}

// The stages of one frame, in the order Player::Step runs them. This list is the reference.
enum class FrameStage : std::uint8_t {
    // The frame's time is read from the clock (Time.h; the real frame time counts at most
    // Time::maximumDeltaTime); a scene load asked for is carried out; a change of the screen
    // since the last frame is told to the components (OnScreenChanged, LifeCycle.h).
    Time,
    // Work posted from other threads and queued engine messages (MainThread.h), oldest first.
    PostedWork,
    // The asset system's operations, within the frame's time slice (engine/assets).
    Assets,
    // Start for what was enabled since; then as many fixed steps as the scaled time since the
    // last one asks for, each running FixedUpdate.
    FixedSteps,
    // Start for what was enabled since; then Update.
    Update,
    // Tasks, routines and invocations by name resume (engine/async).
    Tasks,
    // Tweens advance by this frame's time (engine/tween).
    Tweens,
    // LateUpdate.
    LateUpdate,
    // Canvases size themselves again where the screen, their scale or their place changed, then
    // rectangles marked for a layout rebuild are laid out (engine/ui).
    UI,
    // Cameras render (engine/ui), each image through the image effects of its camera
    // (engine/render).
    Rendering,
    // The destroys asked for during the frame: scene objects, then render objects
    // (engine/render).
    Destroys,
    // Nothing of the engine's own: hooks that want the finished frame.
    EndOfFrame,
};

inline constexpr std::size_t kFrameStageCount = 12;
inline constexpr std::array<FrameStage, kFrameStageCount> kFrameStages = {
    FrameStage::Time,   FrameStage::PostedWork, FrameStage::Assets,   FrameStage::FixedSteps,
    FrameStage::Update, FrameStage::Tasks,      FrameStage::Tweens,   FrameStage::LateUpdate,
    FrameStage::UI,     FrameStage::Rendering,  FrameStage::Destroys, FrameStage::EndOfFrame,
};

// The enumerator's name ("PostedWork").
std::string_view FrameStageName(FrameStage stage);

using FrameHookId = std::uint64_t;

class Player {
public:
    static constexpr double kDefaultFrameSeconds = 1.0 / 60.0;

    // A player on a virtual clock.
    Player();
    explicit Player(std::unique_ptr<Clock> clock, std::string firstSceneName = "Main");
    // Destroys every scene (their objects get OnDisable and OnDestroy) and stops being current.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The player of this thread, or none.
    static Player* Current();

    // ---- Frames -------------------------------------------------------------------------------
    // Runs one frame. Nothing happens once the player has stopped, or when called from inside a
    // frame (logged).
    void Step();
    bool isRunning() const;

    // ---- Virtual time -------------------------------------------------------------------------
    // The clock when it is virtual, else none.
    VirtualClock* virtualClock() const;
    // Advances the virtual clock by `frameSeconds` and steps, `frames` times.
    void StepFrames(int frames, double frameSeconds = kDefaultFrameSeconds);
    // Steps frames of `frameSeconds` (the last one shorter) until exactly `seconds` of virtual
    // time have passed.
    void AdvanceSeconds(double seconds, double frameSeconds = kDefaultFrameSeconds);

    // ---- Frame hooks --------------------------------------------------------------------------
    // Runs `hook` in `stage` of every frame, after the stage's own work and its facility, in the
    // order added, until removed. Hooks may add and remove hooks while they run; one added to the
    // stage that is running first runs in the next frame. Exceptions are logged. (An engine
    // facility takes its stage's facility place instead: engine/core/detail/Facility.h.)
    FrameHookId AddFrameHook(FrameStage stage, std::function<void()> hook);
    // False when no hook has this id (any more).
    bool RemoveFrameHook(FrameHookId id);

private:
    friend struct detail::World;

    void OnQuitting();

    std::unique_ptr<detail::World> m_world;
};

}  // namespace engine
