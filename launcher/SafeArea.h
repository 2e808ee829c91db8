#pragma once
// SafeArea: the safe area of the screen, with the notched phones of two well-known models
// simulated when the game runs in the engine's editor (a desktop has no notch to measure).
//
// Anchoring to the safe area is UIScaler's work; this component only answers. It needs a rect
// transform: on a plain object it logs an error and destroys its object. Main thread only.

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

class SafeArea : public engine::Component {
public:
    enum class SimDevice : std::int32_t { None = 0, iPhoneX = 1, iPhoneXsMax = 2 };

    // The simulated device while in the editor; iPhoneXsMax unless set.
    static SimDevice Sim;

    SafeArea();

    // The screen's safe area in pixels; in the editor with a simulated device, that device's safe
    // area (portrait when the screen is taller than wide, else landscape) scaled to the screen.
    engine::Rect GetSafeArea() const;
    // The screen's height in whole multiples of its width (integer division; 0 for a width of 0)
    // is above 1: at least twice as tall as wide.
    static bool isFullScene();
    // True when the program runs as the engine's editor (an editor platform).
    static bool RunsInEditor();

    void Awake() override;

    // Safe areas in fractions of the screen: portrait at index 0, landscape at index 1.
    std::array<engine::Rect, 2> NSA_iPhoneX;
    std::array<engine::Rect, 2> NSA_iPhoneXsMax;

    engine::Ref<engine::RectTransform> Panel;
    engine::Rect LastSafeArea;
};
