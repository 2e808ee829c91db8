#pragma once
// Player: the engine's frame loop, and the owner of its scenes.
//
// Constructing a Player makes it the current one of its thread (one per thread; tests make a
// fresh one per test), runs the start-up hooks (Startup.h), then loads the first scene. Each
// `Step()` runs one frame, in this order:
//
//   1. the frame's time is read from the clock (Time.h); a scene load asked for is carried out
//   2. posted work and queued engine messages (MainThread.h), oldest first
//   3. hooks of FramePhase::AfterPostedWork
//   4. fixed steps: as many as the scaled time since the last one asks for, each running
//      FixedUpdate; the real frame time counts at most Time::maximumDeltaTime, which caps them
//   5. Update, then hooks of FramePhase::AfterUpdate (where tasks and routines resume)
//   6. LateUpdate, then hooks of FramePhase::AfterLateUpdate
//   7. the destroys asked for during the frame
//   8. hooks of FramePhase::EndOfFrame
//
// Components start (Start) before the fixed steps and before Update. When Application::Quit()
// is called, every live component gets OnApplicationQuit and the player stops: `isRunning()`
// turns false and `Step()` does nothing more.
//
//     engine::Player player;                       // a virtual clock, first scene "Main"
//     auto* object = engine::SceneObject::Create("Launcher");
//     player.StepFrames(3);                        // three frames of 1/60 s
//     player.AdvanceSeconds(2.0);                  // frames of 1/60 s until 2 s have passed

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Clock.h"

namespace engine {

namespace detail {
struct World;
}

enum class FramePhase : std::uint8_t {
    AfterPostedWork = 0,
    AfterUpdate = 1,
    AfterLateUpdate = 2,
    EndOfFrame = 3,
};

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
    // Runs `hook` at `phase` of every frame, in the order added, until removed. Hooks may add and
    // remove hooks while they run; an added one first runs in the next frame. Exceptions are
    // logged.
    FrameHookId AddFrameHook(FramePhase phase, std::function<void()> hook);
    // False when no hook has this id (any more).
    bool RemoveFrameHook(FrameHookId id);

private:
    friend struct detail::World;

    void OnQuitting();

    std::unique_ptr<detail::World> m_world;
};

}  // namespace engine
