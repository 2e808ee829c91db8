#pragma once
// The device screen: size in pixels, orientation, safe area, density and sleep time-out.
//
// Headless, so these are settings: the launcher sets them from its settings, tests set them
// directly. They belong to the running Player, as Application's values do (Application.h). The safe
// area follows the full screen until it is set; a later `SetResolution` keeps an explicit safe area
// as it is. A change of the size, the orientation or the safe area is told to the components in the
// next frame, once however many changes were made (OnScreenChanged, LifeCycle.h). Safe from any
// thread.

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

// The engine's orientation numbers.
enum class ScreenOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

// Special values of `Screen::sleepTimeout()`; other values are seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    Screen() = delete;

    static int width();
    static int height();
    static void SetResolution(int width, int height);

    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);

    // In pixels, origin at the bottom-left corner; the full screen unless set.
    static Rect safeArea();
    static void SetSafeArea(const Rect& area);
    // Back to following the full screen.
    static void ResetSafeArea();

    // Dots per inch; 0 when unknown, as on the engine.
    static float dpi();
    static void SetDpi(float dpi);

    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
};

namespace detail {
// Counts the changes of the size, orientation and safe area; the frame loop compares it.
std::uint64_t ScreenChangeCount();
}  // namespace detail

}  // namespace engine
