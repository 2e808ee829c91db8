#pragma once
// UIScaler: keeps a canvas's rectangle inside the screen's safe area (clear of notches and rounded
// corners), and tells the game when the orientation or the resolution changes.
//
// Put it on an object with a canvas. When it starts it anchors its own rect transform to the safe
// area, in fractions of the canvas's pixel rectangle (offsets stay as they are). In landscape the
// bottom inset is given back to the UI (a phone's home bar there covers little). Only the first
// live instance watches the screen: when the engine tells of a screen change (once in a frame at
// most, OnScreenChanged), it compares the screen with the record; when the safe area changed,
// every instance is re-anchored. The shared state (the instances, the recorded screen, the
// landscape flag) belongs to the running Player, as the screen does: within one run the first
// instance created records the screen it started on and the change handlers keep that record; a
// new Player starts afresh. The two events are kept across Players: their listeners belong to
// their subscribers.
//
// Watching follows the platform: on a phone, orientation and safe-area changes; elsewhere,
// resolution changes. The events are raised after the record has been updated.
//
// Main thread only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Screen.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

class UIScaler : public engine::Component {
public:
    // ---- Shared state offered to the game -----------------------------------------------------
    static engine::Listeners<void()>& onOrientationChange() { return s_onOrientationChange; }
    static engine::Listeners<void()>& onResolutionChange() { return s_onResolutionChange; }
    // Set by the last orientation or resolution change; false until one.
    static bool isLandscape();

    // The size delta of the first live instance's rect transform; zero when there is none.
    static engine::Vector2 GetCanvasSize();
    // The size of the rectangle of the first live instance that has one; else GetCanvasSize().
    static engine::Vector2 GetSafeAreaSize();

    // ---- One instance -------------------------------------------------------------------------
    // The safe area in pixels, as this instance applies it (see the header comment).
    engine::Rect GetSafeArea() const;
    // Anchors the rect transform to GetSafeArea(). Nothing without a rect transform; a missing
    // canvas, or one whose pixel rectangle is empty, is logged and changes nothing.
    void ApplySafeArea();

    void Awake() override;
    void Start() override { ApplySafeArea(); }
    void OnScreenChanged() override;
    void OnDestroy() override;

    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> safeAreaTransform;

private:
    static void OrientationChanged();
    static void ResolutionChanged();
    static void SafeAreaChanged();
    // The live instances in creation order (the first is the one that watches the screen).
    static std::vector<UIScaler*> LiveHelpers();
    // The first of them, the one that watches the screen; none when there is no live instance.
    static UIScaler* FirstLiveHelper();

    struct Shared;
    static Shared& State();

    static engine::Event<void()> s_onOrientationChange;
    static engine::Event<void()> s_onResolutionChange;
};
