/*
 * Runs a program frame by frame. A Player owns one World, and Step takes that World through the
 * stages in the order of kFrameStages; each stage does its own work, then its facility's, then its
 * hooks'. The World holds the shared state: clock, frame time, scenes, hooks and the flags
 * running, inFrame and quitRequested. The clock is read in the first stage, so the rest of the
 * frame works from one reading. A quit during a frame only sets a flag and is delivered once the
 * frame is over. Current players are kept per thread.
 */
#include "engine/core/Player.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Startup.h"
#include "engine/core/detail/Facility.h"
#include "engine/core/detail/LifeCycle.h"
#include "engine/core/detail/World.h"

namespace engine {
namespace detail {
namespace {

// Both mirror the back of t_players, so that asking for the current player or world is a plain
// read. The constructor and destructor of Player change them together with the list.
thread_local Player* t_currentPlayer = nullptr;
thread_local World* t_currentWorld = nullptr;
// The players of this thread in the order they began; the last is current. Players may end in
// any order, so each one leaves the list rather than handing back a player that may be gone.
thread_local std::vector<Player*> t_players;

// The texts that name a stage's places in an exception line, as constants: they are used every
// frame, and naming the place must not cost a string each time.
struct StageTexts {
    std::string_view name;
    std::string_view hook;
    std::string_view facility;
};
// Indexed by the enumerator's number, so the rows must stand in the order of FrameStage. A row
// left out at the end would still compile and leave that stage with empty texts.
constexpr StageTexts kStageTexts[kFrameStageCount] = {
    {"Time", "a frame hook (Time)", "the facility of the Time stage"},
    {"PostedWork", "a frame hook (PostedWork)", "the facility of the PostedWork stage"},
    {"Assets", "a frame hook (Assets)", "the facility of the Assets stage"},
    {"FixedSteps", "a frame hook (FixedSteps)", "the facility of the FixedSteps stage"},
    {"Update", "a frame hook (Update)", "the facility of the Update stage"},
    {"Tasks", "a frame hook (Tasks)", "the facility of the Tasks stage"},
    {"Tweens", "a frame hook (Tweens)", "the facility of the Tweens stage"},
    {"LateUpdate", "a frame hook (LateUpdate)", "the facility of the LateUpdate stage"},
    {"UI", "a frame hook (UI)", "the facility of the UI stage"},
    {"Rendering", "a frame hook (Rendering)", "the facility of the Rendering stage"},
    {"Destroys", "a frame hook (Destroys)", "the facility of the Destroys stage"},
    {"EndOfFrame", "a frame hook (EndOfFrame)", "the facility of the EndOfFrame stage"},
};

// The index is not checked here, so the stage must be a declared enumerator. FrameStageName does
// its own check and answers "?" for other numbers.
const StageTexts& TextsOf(FrameStage stage) {
    return kStageTexts[static_cast<std::size_t>(stage)];
}

// Keeps one failing callback from ending the frame: the exception stops here as a log line and the
// caller goes on with its next piece of work. The message is put together only after a throw.
template <class F>
void LogExceptions(std::string_view where, F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ").append(where).append(": ").append(e.what()));
    } catch (...) {
        Log::Error(std::string("Exception in ").append(where).append(": unknown exception"));
    }
}

}  // namespace

World* CurrentWorld() {
    return t_currentWorld;
}

void ReportFacilityClash(FrameStage stage) {
    Log::Error(
        std::string("Player: the ")
            .append(TextsOf(stage).name)
            .append(" stage already has a facility of another kind; the new one is refused"));
}

World::World(Player& owner, std::unique_ptr<Clock> frameClock)
    : player(owner), environment(BeginEnvironment(owner)), clock(std::move(frameClock)) {
    // A null clock means a virtual one. This must come before the lines below, which use the
    // clock.
    if (clock == nullptr) clock = std::make_unique<VirtualClock>();
    // Null when the clock is of another kind; StepFrames and AdvanceSeconds test this pointer to
    // refuse such clocks.
    virtualClock = dynamic_cast<VirtualClock*>(clock.get());
    // Starting both at the present reading makes the first frame's delta count from the World's
    // construction, not from the clock's zero.
    time.clockAtStart = time.clockAtLastFrame = clock->Now();
    persistentScene.reset(new Scene("Persistent", *this, true));
}

World::~World() = default;

// Replaces the active scene at once. The Time stage calls it for a load that was asked for, and
// Player's constructor calls it for the first scene, with no build function.
void World::LoadSceneNow(std::string name, const std::function<void(Scene&)>& build) {
    if (activeScene != nullptr) {
        // The objects go while activeScene still points at their scene, so their OnDestroy code
        // can still reach it. The scene itself is freed only afterwards.
        LifeCycle::DestroyAllIn(*activeScene);
        activeScene.reset();
    }
    activeScene.reset(new Scene(name, *this, false));
    // The new scene is already active while build runs. If build throws, the exception is logged,
    // what was built so far stays, and sceneLoaded is still raised.
    if (build) LogExceptions("building scene \"" + name + "\"", [&] { build(*activeScene); });
    sceneLoaded.RaiseCatching({}, *activeScene);
}

void World::RunStage(FrameStage stage) {
    TimeState& t = time;
    switch (stage) {
        case FrameStage::Time: {
            const double now = clock->Now();
            // A clock that went backwards gives a delta of 0, so unscaledTime does not shrink.
            t.unscaledDeltaTime = std::max(0.0, now - t.clockAtLastFrame);
            t.clockAtLastFrame = now;
            t.unscaledTime += t.unscaledDeltaTime;
            // The cap comes before the scale. With a maximum of 0.1, a scale of 2 and a frame that
            // took 0.5 s, deltaTime is min(0.5, 0.1) * 2 = 0.2, while unscaledDeltaTime stays 0.5.
            t.deltaTime = std::min(t.unscaledDeltaTime, static_cast<double>(t.maximumDeltaTime)) *
                          static_cast<double>(t.timeScale);
            t.time += t.deltaTime;
            ++t.frameCount;
            if (pendingLoad) {
                // The request is taken out and cleared before loading, so that another load asked
                // for during this one is not wiped by the reset and waits for the next frame.
                PendingLoad load = std::move(*pendingLoad);
                pendingLoad.reset();
                LoadSceneNow(std::move(load.name), load.build);
            }
            // Compares counts instead of keeping a flag, so several changes since the last frame
            // lead to one notification. It comes after the load, so a scene loaded in this frame
            // is told too.
            if (const std::uint64_t changes = ScreenChangeCount(); changes != screenChangesSeen) {
                screenChangesSeen = changes;
                LifeCycle::NotifyAll(*this, LifeCycle::Hook::OnScreenChanged);
            }
            break;
        }
        case FrameStage::PostedWork:
            // The queues' lock is taken only when something waits there.
            if (HasQueuedWork()) {
                for (auto& work : TakePostedWork()) {
                    if (work) LogExceptions("posted work", work);
                }
                // Messages follow all the posted work taken in this frame, whichever of the two
                // was queued first.
                for (const QueuedMessage& message : TakeQueuedMessages()) {
                    DeliverMessage(message.objectName, message.methodName, message.text);
                }
            }
            break;
        case FrameStage::FixedSteps: {
            LifeCycle::RunStarts(*this);
            // Read once, so a FixedUpdate that changes the step length affects the next frame, not
            // this loop.
            const double fixedStep = t.fixedDeltaTime;
            // Steps run until fixedTime has caught up with the scaled time. With a step of 0.02
            // and time at 0.05, steps end at 0.02 and 0.04, and the remaining 0.01 waits for a
            // later frame. The 1e-9 keeps rounding in the sums from putting off a step that is due
            // exactly now.
            while (t.fixedTime + fixedStep <= t.time + 1e-9) {
                t.fixedTime += fixedStep;
                t.inFixedStep = true;
                LifeCycle::RunPhase(*this, Phase::FixedUpdate);
                t.inFixedStep = false;
            }
            break;
        }
        case FrameStage::Update:
            LifeCycle::RunStarts(*this);
            LifeCycle::RunPhase(*this, Phase::Update);
            break;
        case FrameStage::LateUpdate: LifeCycle::RunPhase(*this, Phase::LateUpdate); break;
        case FrameStage::Destroys: LifeCycle::DestroyQueued(*this); break;
        case FrameStage::Assets:
        case FrameStage::Tasks:
        case FrameStage::Tweens:
        case FrameStage::UI:
        case FrameStage::Rendering:
        case FrameStage::EndOfFrame: break;  // the facility's and the hooks' alone
    }
    // Looked up after the stage's own work, so a facility that this work first brought into being
    // already runs in this frame. An empty state means that the stage has none.
    const FacilityPlace& place = facilities[static_cast<std::size_t>(stage)];
    if (place.state != nullptr) {
        void* facility = place.state.get();
        LogExceptions(TextsOf(stage).facility, [&] { place.run(facility); });
    }
    RunHooks(stage);
}

void World::RunHooks(FrameStage stage) {
    auto& list = hooks[static_cast<std::size_t>(stage)];
    if (list.empty()) return;
    // Counts the walks in progress, since a hook may cause another walk. While it is above zero,
    // RemoveFrameHook only marks entries, which keeps the indexes valid and keeps a hook that
    // removes itself from destroying the function it is running in.
    ++hookWalks;
    const std::size_t count = list.size();  // hooks added now first run next frame
    for (std::size_t i = 0; i < count; ++i) {
        // The reference stays good when a hook adds others: the list may move its pointers, but
        // the FrameHook each one owns stays where it is.
        FrameHook& hook = *list[i];
        if (hook.removed) continue;
        LogExceptions(TextsOf(stage).hook, [&] { hook.run(); });
    }
    if (--hookWalks == 0) {
        // Every stage's list is swept, because a hook may have removed one that belongs to another
        // stage.
        for (auto& each : hooks) {
            std::erase_if(each, [](const std::unique_ptr<FrameHook>& h) { return h->removed; });
        }
    }
}

void World::EndFacilities() {
    facilitiesEnding = true;
    // Later stages first; the task loop last of all, because what the others end (a killed
    // tween, a failed load) resumes tasks, which the loop then unwinds.
    auto end = [this](FrameStage stage) {
        // The place is emptied before the facility is destroyed, so code that runs during its
        // destruction finds no half-destroyed facility there.
        std::shared_ptr<void> state = std::move(facilities[static_cast<std::size_t>(stage)].state);
        state.reset();
    };
    for (auto stage = kFrameStages.rbegin(); stage != kFrameStages.rend(); ++stage) {
        if (*stage != FrameStage::Tasks) end(*stage);
    }
    end(FrameStage::Tasks);
}

// Runs the quit once: later calls return at the first line. The components are told while running
// is still true, and only then does the player stop.
void World::DeliverQuit() {
    if (!running) return;
    LifeCycle::DeliverQuit(*this);
    running = false;
    quitRequested = false;
}

}  // namespace detail

std::string_view FrameStageName(FrameStage stage) {
    const auto index = static_cast<std::size_t>(stage);
    return index < kFrameStageCount ? detail::kStageTexts[index].name : std::string_view("?");
}

using detail::LifeCycle;
using detail::World;

Player::Player() : Player(std::make_unique<VirtualClock>()) {}

Player::Player(std::unique_ptr<Clock> clock, std::string firstSceneName)
    : m_world(std::make_unique<World>(*this, std::move(clock))) {
    World& world = *m_world;
    if (detail::t_currentPlayer != nullptr) {
        Log::Error(
            "Player: another Player already runs on this thread; the new one takes over "
            "until it ends");
    }
    // The player becomes current before the start-up hooks and the first scene, so that code run
    // by either can find it through Player::Current and CurrentWorld.
    detail::t_players.push_back(this);
    detail::t_currentPlayer = this;
    detail::t_currentWorld = &world;
    // Changes counted before this point are taken as seen, so the first frame does not report
    // them.
    world.screenChangesSeen = detail::ScreenChangeCount();  // of this player's own screen
    world.quitConnection = Application::quitting().Add(Delegate<void()>(this, &Player::OnQuitting));
    detail::RunStartupHooks();
    world.LoadSceneNow(std::move(firstSceneName), {});
}

// The order matters: scenes go first, while facilities and environment still exist for OnDestroy
// code, then the facilities, then the environment. The World itself is freed after this body, when
// the thread's pointers no longer lead to it.
Player::~Player() {
    World& world = *m_world;
    // Disconnected first, so that a quit raised during the teardown no longer calls into this
    // player.
    world.quitConnection.Disconnect();
    world.running = false;
    // OnDestroy hooks may create or keep objects in the other scene; a few rounds take those too.
    for (int round = 0; round < 4; ++round) {
        LifeCycle::DestroyAllIn(*world.activeScene);
        LifeCycle::DestroyAllIn(*world.persistentScene);
        if (world.activeScene->rootCount() == 0) break;
    }
    world.EndFacilities();
    detail::EndEnvironment(*this);
    // Ending a player on the wrong thread leaves that thread's players alone.
    auto& players = detail::t_players;
    const auto self = std::find(players.begin(), players.end(), this);
    if (self != players.end()) {
        players.erase(self);
        // If A began before B and A ends first, B stays current. If B ends first, A becomes
        // current again.
        detail::t_currentPlayer = players.empty() ? nullptr : players.back();
        detail::t_currentWorld = players.empty() ? nullptr : detail::t_currentPlayer->m_world.get();
    }
}

Player* Player::Current() {
    return detail::t_currentPlayer;
}

bool Player::isRunning() const {
    return m_world->running;
}

VirtualClock* Player::virtualClock() const {
    return m_world->virtualClock;
}

// Called when Application is quitting. A quit asked for in Update lets LateUpdate and the stages
// after it finish, and Step then delivers it; outside a frame it is delivered here at once.
void Player::OnQuitting() {
    World& world = *m_world;
    world.quitRequested = true;
    if (!world.inFrame) world.DeliverQuit();
}

void Player::Step() {
    World& world = *m_world;
    if (!world.running) return;
    if (world.inFrame) {
        Log::Error("Player::Step: called from inside a frame; ignored");
        return;
    }
    world.inFrame = true;
    for (const FrameStage stage : kFrameStages) world.RunStage(stage);
    world.inFrame = false;
    if (world.quitRequested) world.DeliverQuit();
}

void Player::StepFrames(int frames, double frameSeconds) {
    if (m_world->virtualClock == nullptr) {
        Log::Error("Player::StepFrames: the clock is not virtual");
        return;
    }
    for (int i = 0; i < frames && m_world->running; ++i) {
        // The clock moves before the step, so the Time stage of that frame sees the advance. A
        // quit ends the loop early.
        m_world->virtualClock->Advance(frameSeconds);
        Step();
    }
}

void Player::AdvanceSeconds(double seconds, double frameSeconds) {
    VirtualClock* clock = m_world->virtualClock;
    if (clock == nullptr) {
        Log::Error("Player::AdvanceSeconds: the clock is not virtual");
        return;
    }
    // Written as a negation so that a NaN frame length is refused along with zero and negative
    // ones; any of them would keep the loop from reaching its target. A negative `seconds` passes,
    // but then the loop does not run.
    if (!(frameSeconds > 0.0) || !std::isfinite(seconds)) return;
    const double target = clock->Now() + seconds;
    while (m_world->running && clock->Now() < target) {
        // The last frame takes exactly what is left, so the time lands on the target.
        const double left = target - clock->Now();
        // For 0.05 s in frames of 0.02 s, the frames take 0.02, 0.02 and 0.01. The small tolerance
        // lets a remainder that rounding left just above one frame be taken whole, instead of
        // adding a tiny extra frame.
        if (left <= frameSeconds * (1.0 + 1e-9)) {
            clock->AdvanceTo(target);
        } else {
            clock->Advance(frameSeconds);
        }
        Step();
    }
}

FrameHookId Player::AddFrameHook(FrameStage stage, std::function<void()> hook) {
    World& world = *m_world;
    auto entry = std::make_unique<detail::FrameHook>();
    // Ids come from one counter for all stages, so an id alone is enough for RemoveFrameHook.
    entry->id = ++world.lastHookId;
    entry->run = std::move(hook);
    const FrameHookId id = entry->id;
    world.hooks[static_cast<std::size_t>(stage)].push_back(std::move(entry));
    return id;
}

bool Player::RemoveFrameHook(FrameHookId id) {
    World& world = *m_world;
    for (auto& list : world.hooks) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            // A hook that is marked but not yet swept counts as gone, so removing it a second time
            // returns false.
            if ((*it)->id != id || (*it)->removed) continue;
            if (world.hookWalks > 0) {
                (*it)->removed = true;
            } else {
                list.erase(it);
            }
            return true;
        }
    }
    return false;
}

}  // namespace engine
