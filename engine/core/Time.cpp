/*
 * Answers time queries from the TimeState of the current World and checks new settings before
 * storing them there. Most getters go through `Read`, which gives zero without a world; the
 * realtime pair asks the world's clock instead. The functions here change only the three settings,
 * never the running times or the frame count.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/detail/World.h"

namespace engine {
namespace {

using detail::TimeState;

// What `read` gives for the current player's time, or zero without a player.
template <class F>
auto Read(F read) {
    const detail::World* world = detail::CurrentWorld();
    using Result = decltype(read(std::declval<const TimeState&>()));
    // `Result{}` is zero or false, in whatever type `read` returns.
    return world != nullptr ? read(world->time) : Result{};
}

// Refuses a setting that would stop or reverse time in a way the frame loop cannot run with.
void SetPositive(float TimeState::*setting, float value, const char* what) {
    detail::World* world = detail::CurrentWorld();
    if (world == nullptr) return;
    // NaN needs the isfinite test, since `value <= 0.0f` is false for it. After a refusal the old
    // setting stays.
    if (!std::isfinite(value) || value <= 0.0f) {
        Log::Error(std::string("Time: ") + what + " must be a positive number, not " +
                   std::to_string(value));
        return;
    }
    world->time.*setting = value;
}

}  // namespace

float Time::deltaTime() {
    return Read([](const TimeState& s) {
        // Switches on the same flag as `timeAsDouble`, so step and time match: with a fixed step
        // of 0.02 and a frame of 0.05, this gives 0.02 inside the fixed step and 0.05 outside.
        return static_cast<float>(s.inFixedStep ? s.fixedDeltaTime : s.deltaTime);
    });
}

float Time::unscaledDeltaTime() {
    return Read([](const TimeState& s) { return static_cast<float>(s.unscaledDeltaTime); });
}

double Time::timeAsDouble() {
    return Read([](const TimeState& s) { return s.inFixedStep ? s.fixedTime : s.time; });
}

float Time::time() {
    // Near 100000 s neighbouring floats lie 1/128 s apart, so long runs need the double for fine
    // differences.
    return static_cast<float>(timeAsDouble());
}

double Time::unscaledTimeAsDouble() {
    return Read([](const TimeState& s) { return s.unscaledTime; });
}

float Time::unscaledTime() {
    return static_cast<float>(unscaledTimeAsDouble());
}

double Time::realtimeSinceStartupAsDouble() {
    const detail::World* world = detail::CurrentWorld();
    // Subtracts the clock's reading at the start, so two calls within one frame can differ.
    return world != nullptr ? world->clock->Now() - world->time.clockAtStart : 0.0;
}

float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}

int Time::frameCount() {
    return Read([](const TimeState& s) { return s.frameCount; });
}

float Time::timeScale() {
    return Read([](const TimeState& s) { return s.timeScale; });
}

void Time::SetTimeScale(float scale) {
    detail::World* world = detail::CurrentWorld();
    if (world == nullptr) return;
    // Zero is accepted here, unlike in `SetPositive`, because it is the pause value.
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::Error("Time: the time scale must be 0 or more, not " + std::to_string(scale));
        return;
    }
    world->time.timeScale = scale;
}

float Time::fixedDeltaTime() {
    return Read([](const TimeState& s) { return s.fixedDeltaTime; });
}

void Time::SetFixedDeltaTime(float seconds) {
    SetPositive(&TimeState::fixedDeltaTime, seconds, "the fixed step");
}

float Time::maximumDeltaTime() {
    return Read([](const TimeState& s) { return s.maximumDeltaTime; });
}

void Time::SetMaximumDeltaTime(float seconds) {
    SetPositive(&TimeState::maximumDeltaTime, seconds, "the maximum frame time");
}

float Time::fixedTime() {
    return Read([](const TimeState& s) { return static_cast<float>(s.fixedTime); });
}

bool Time::inFixedTimeStep() {
    return Read([](const TimeState& s) { return s.inFixedStep; });
}

}  // namespace engine
