#pragma once
// Internal: the state of one Player, shared by the engine core's source files.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/Environment.h"

namespace engine::detail {

// The per-frame passes, in the index order of Component::m_phaseSlot.
enum class Phase : std::uint8_t { Update = 0, LateUpdate = 1, FixedUpdate = 2 };
constexpr std::size_t kPhaseCount = 3;
constexpr std::uint8_t kPhaseHook[kPhaseCount] = {kHookUpdate, kHookLateUpdate, kHookFixedUpdate};

// The components one pass calls. Removal leaves a hole (so that a pass under way keeps its
// indices); the holes are closed after the pass.
struct PhaseList {
    std::vector<Component*> entries;
    std::size_t holes = 0;
};

struct FrameHook {
    FrameHookId id = 0;
    std::function<void()> run;
    bool removed = false;
};

// The facility place of one stage (Facility.h).
struct FacilityPlace {
    const void* owner = nullptr;  // the class holding the place; kept after it ends
    std::shared_ptr<void> state;  // none before first use and once ended
    void (*run)(void*) = nullptr;
};

struct TimeState {
    double clockAtStart = 0.0;
    double clockAtLastFrame = 0.0;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedStep = false;
};

struct World {
    World(Player& owner, std::unique_ptr<Clock> frameClock);
    ~World();

    // The world a scene belongs to; none for none.
    static World* Of(const Scene* scene) { return scene != nullptr ? scene->m_world : nullptr; }

    Player& player;
    // What Application, Screen and Prefs act on while this player runs.
    std::shared_ptr<Environment> environment;
    std::unique_ptr<Clock> clock;
    VirtualClock* virtualClock = nullptr;  // the clock, when it is virtual

    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> persistentScene;
    struct PendingLoad {
        std::string name;
        std::function<void(Scene&)> build;
    };
    std::optional<PendingLoad> pendingLoad;
    Event<void(Scene&)> sceneLoaded;

    std::array<PhaseList, kPhaseCount> phases;
    std::vector<ObjectHandle> pendingStarts;  // components waiting for Start
    std::vector<ObjectHandle> destroyQueue;   // objects to destroy at the end of the frame

    std::array<FacilityPlace, kFrameStageCount> facilities;
    bool facilitiesEnding = false;  // set once the Player has begun to end them
    // Held by pointer so that a hook running from the list survives the list growing.
    std::array<std::vector<std::unique_ptr<FrameHook>>, kFrameStageCount> hooks;
    FrameHookId lastHookId = 0;
    int hookWalks = 0;  // while > 0, removed hooks stay in place (indices are being walked)

    TimeState time;
    std::uint64_t screenChangesSeen = 0;  // Screen's change count when last told
    bool running = true;
    bool inFrame = false;
    bool quitRequested = false;
    Connection quitConnection;

    // Loads `name` in place of the active scene now (destroying the old one's objects).
    void LoadSceneNow(std::string name, const std::function<void(Scene&)>& build);
    // Runs one stage of the frame: its own work, its facility, its hooks.
    void RunStage(FrameStage stage);
    void RunHooks(FrameStage stage);
    // Ends the facilities, the task loop's last.
    void EndFacilities();
    void DeliverQuit();
};

// The world of this thread's Player, or none.
World* CurrentWorld();

}  // namespace engine::detail
