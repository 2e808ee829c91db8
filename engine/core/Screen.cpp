#include "engine/core/Screen.h"

#include <mutex>
#include <optional>

namespace engine {

namespace {

struct State {
    int width = 1080;
    int height = 1920;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    std::optional<Rect> safeArea;  // none: the full screen
    float dpi = 0.0f;
    int sleepTimeout = SleepTimeout::SystemSetting;
};

std::mutex g_mutex;
State g_state;

template <class F>
auto Locked(F&& f) {
    std::lock_guard lock(g_mutex);
    return f(g_state);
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
        s.width = width;
        s.height = height;
    });
}

ScreenOrientation Screen::orientation() {
    return Locked([](State& s) { return s.orientation; });
}
void Screen::SetOrientation(ScreenOrientation orientation) {
    Locked([&](State& s) { s.orientation = orientation; });
}

Rect Screen::safeArea() {
    return Locked([](State& s) {
        return s.safeArea.value_or(
            Rect(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)));
    });
}
void Screen::SetSafeArea(const Rect& area) {
    Locked([&](State& s) { s.safeArea = area; });
}
void Screen::ResetSafeArea() {
    Locked([](State& s) { s.safeArea.reset(); });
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

void Screen::ResetForTests() {
    Locked([](State& s) { s = State{}; });
}

}  // namespace engine
