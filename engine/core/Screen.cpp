/*
 * Keeps the screen settings of the running Player and counts the changes that components are told
 * about. Each accessor hands a lambda to `Locked`, which finds the current State, holds its mutex
 * while the lambda runs and returns the result by value. The setters of size, orientation and safe
 * area raise the counter only when the value differs; density and sleep time-out leave it alone.
 */
#include "engine/core/Screen.h"

#include <mutex>
#include <optional>

#include "engine/core/detail/Environment.h"

namespace engine {

namespace {

// The screen as one Player's environment holds it (detail/Environment.h).
struct State {
    std::mutex mutex;
    int width = 1080;
    int height = 1920;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    std::optional<Rect> safeArea;  // none: the full screen
    float dpi = 0.0f;
    int sleepTimeout = SleepTimeout::SystemSetting;
    std::uint64_t changes = 0;  // of what the components are told about
};

// `f` must not call another Screen function, since the mutex is not recursive.
template <class F>
auto Locked(F&& f) {
    // Declared before the lock, so the mutex is released before the State can be freed.
    const std::shared_ptr<State> state = detail::CurrentPart<State>();
    std::lock_guard lock(state->mutex);
    return f(*state);
}

}  // namespace

int Screen::width() {
    return Locked([](State& s) { return s.width; });
}
int Screen::height() {
    return Locked([](State& s) { return s.height; });
}
void Screen::SetResolution(int width, int height) {
    Locked([&](State& s) {
        if (s.width == width && s.height == height) return;
        s.width = width;
        s.height = height;
        ++s.changes;
    });
}

ScreenOrientation Screen::orientation() {
    return Locked([](State& s) { return s.orientation; });
}
void Screen::SetOrientation(ScreenOrientation orientation) {
    Locked([&](State& s) {
        if (s.orientation == orientation) return;
        s.orientation = orientation;
        ++s.changes;
    });
}

Rect Screen::safeArea() {
    return Locked([](State& s) {
        return s.safeArea.value_or(
            Rect(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)));
    });
}
void Screen::SetSafeArea(const Rect& area) {
    Locked([&](State& s) {
        // An unset area equals no Rect, so the first set counts even when it matches the full
        // screen: Rect(0, 0, 1080, 1920) on the default size takes `changes` from 0 to 1.
        if (s.safeArea == area) return;
        s.safeArea = area;
        ++s.changes;
    });
}
void Screen::ResetSafeArea() {
    Locked([](State& s) {
        if (!s.safeArea) return;
        s.safeArea.reset();
        ++s.changes;
    });
}

float Screen::dpi() {
    return Locked([](State& s) { return s.dpi; });
}
void Screen::SetDpi(float dpi) {
    Locked([&](State& s) { s.dpi = dpi; });
}

int Screen::sleepTimeout() {
    return Locked([](State& s) { return s.sleepTimeout; });
}
void Screen::SetSleepTimeout(int timeout) {
    Locked([&](State& s) { s.sleepTimeout = timeout; });
}

std::uint64_t detail::ScreenChangeCount() {
    return Locked([](State& s) { return s.changes; });
}

}  // namespace engine
