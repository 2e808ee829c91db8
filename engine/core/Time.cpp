#include "engine/core/Time.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/detail/World.h"

namespace engine {
namespace {

const detail::TimeState* State() {
    const detail::World* world = detail::CurrentWorld();
    return world != nullptr ? &world->time : nullptr;
}

// Refuses a setting that would stop or reverse time in a way the frame loop cannot run with.
void SetPositive(float& target, float value, const char* what) {
    if (!std::isfinite(value) || value <= 0.0f) {
        Log::Error(std::string("Time: ") + what + " must be a positive number, not " +
                   std::to_string(value));
        return;
    }
    target = value;
}

}  // namespace

float Time::deltaTime() {
    const auto* s = State();
    if (s == nullptr) return 0.0f;
    return static_cast<float>(s->inFixedStep ? s->fixedDeltaTime : s->deltaTime);
}

float Time::unscaledDeltaTime() {
    const auto* s = State();
    return s ? static_cast<float>(s->unscaledDeltaTime) : 0.0f;
}

double Time::timeAsDouble() {
    const auto* s = State();
    if (s == nullptr) return 0.0;
    return s->inFixedStep ? s->fixedTime : s->time;
}

float Time::time() {
    return static_cast<float>(timeAsDouble());
}

double Time::unscaledTimeAsDouble() {
    const auto* s = State();
    return s ? s->unscaledTime : 0.0;
}

float Time::unscaledTime() {
    return static_cast<float>(unscaledTimeAsDouble());
}

double Time::realtimeSinceStartupAsDouble() {
    const detail::World* world = detail::CurrentWorld();
    return world ? world->clock->Now() - world->time.clockAtStart : 0.0;
}

float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}

int Time::frameCount() {
    const auto* s = State();
    return s ? s->frameCount : 0;
}

float Time::timeScale() {
    const auto* s = State();
    return s ? s->timeScale : 0.0f;
}

void Time::SetTimeScale(float scale) {
    detail::World* world = detail::CurrentWorld();
    if (world == nullptr) return;
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::Error("Time: the time scale must be 0 or more, not " + std::to_string(scale));
        return;
    }
    world->time.timeScale = scale;
}

float Time::fixedDeltaTime() {
    const auto* s = State();
    return s ? s->fixedDeltaTime : 0.0f;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (detail::World* world = detail::CurrentWorld()) {
        SetPositive(world->time.fixedDeltaTime, seconds, "the fixed step");
    }
}

float Time::maximumDeltaTime() {
    const auto* s = State();
    return s ? s->maximumDeltaTime : 0.0f;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (detail::World* world = detail::CurrentWorld()) {
        SetPositive(world->time.maximumDeltaTime, seconds, "the maximum frame time");
    }
}

float Time::fixedTime() {
    const auto* s = State();
    return s ? static_cast<float>(s->fixedTime) : 0.0f;
}

bool Time::inFixedTimeStep() {
    const auto* s = State();
    return s && s->inFixedStep;
}

}  // namespace engine
