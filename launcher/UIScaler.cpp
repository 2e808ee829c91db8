/*
 * Anchors UI rectangles to the screen's safe area and turns screen changes into events. Awake
 * lists the instance in the shared state and finds its canvas and rect transform, which Start
 * needs to anchor it. Later OnScreenChanged may run on every instance, but the first live one
 * alone compares the screen with the shared record and calls the static handlers. OnDestroy takes
 * an instance off the list, which hands the watch to the next one.
 */
#include "launcher/UIScaler.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/detail/Environment.h"
#include "engine/ui/Canvas.h"
#include "launcher/SafeArea.h"

engine::Event<void()> UIScaler::s_onOrientationChange;
engine::Event<void()> UIScaler::s_onResolutionChange;

// The state the instances share, in the running Player's environment: a new Player (a new run of
// the program) starts without instances and without a recorded screen.
struct UIScaler::Shared {
    bool isLandscape = false;
    std::vector<engine::Ref<UIScaler>> helpers;
    bool screenChangeVarsInitialized = false;
    engine::ScreenOrientation lastOrientation = engine::ScreenOrientation::Portrait;
    engine::Vector2 lastResolution{0.0f, 0.0f};
    engine::Rect lastSafeArea{};
};

UIScaler::Shared& UIScaler::State() {
    // Held by the environment for the whole run; the main thread alone uses it.
    return *engine::detail::CurrentPart<Shared>();
}

bool UIScaler::isLandscape() {
    return State().isLandscape;
}

namespace {

using engine::Screen;
using engine::ScreenOrientation;

// A float holds whole numbers exactly up to 16,777,216, so sizes of real screens can be compared
// with == without rounding trouble.
engine::Vector2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

bool IsLandscapeOrientation(ScreenOrientation orientation) {
    return orientation == ScreenOrientation::LandscapeLeft ||
           orientation == ScreenOrientation::LandscapeRight;
}

// The two screen sizes of the simulated phones (either way up).
bool IsSimulatedPhoneScreen() {
    const int w = Screen::width();
    const int h = Screen::height();
    return (w == 1242 && h == 2688) || (w == 2688 && h == 1242);
}

}  // namespace

// Returns a snapshot without the dead references, so a caller's loop survives changes to the
// shared list. The plain pointers keep nothing alive and are meant for use at once.
std::vector<UIScaler*> UIScaler::LiveHelpers() {
    const std::vector<engine::Ref<UIScaler>>& helpers = State().helpers;
    std::vector<UIScaler*> live;
    live.reserve(helpers.size());
    for (const auto& helper : helpers) {
        if (UIScaler* scaler = helper.Get()) live.push_back(scaler);
    }
    return live;
}

UIScaler* UIScaler::FirstLiveHelper() {
    for (const auto& helper : State().helpers) {
        if (UIScaler* scaler = helper.Get()) return scaler;
    }
    return nullptr;
}

engine::Vector2 UIScaler::GetCanvasSize() {
    // Only the first live instance counts here: if it has no rect transform the answer is zero,
    // even when a later one has. GetSafeAreaSize goes on to the later ones before it falls back to
    // this.
    const UIScaler* first = FirstLiveHelper();
    const engine::RectTransform* rect = first != nullptr ? first->safeAreaTransform.Get() : nullptr;
    return rect != nullptr ? rect->sizeDelta() : engine::Vector2{0.0f, 0.0f};
}

engine::Vector2 UIScaler::GetSafeAreaSize() {
    for (const UIScaler* scaler : LiveHelpers()) {
        if (const engine::RectTransform* rect = scaler->safeAreaTransform.Get()) {
            return rect->rect().size();
        }
    }
    return GetCanvasSize();
}

engine::Rect UIScaler::GetSafeArea() const {
    engine::Rect r = Screen::safeArea();
    if (SafeArea::RunsInEditor() && IsSimulatedPhoneScreen()) {
        if (const auto* simulated = GetComponent<SafeArea>()) r = simulated->GetSafeArea();
    }
    // Upright screens keep their bottom inset. A LandscapeRight screen gets past this test by
    // being wider than high; a square one counts as upright unless it reports LandscapeLeft.
    if (Screen::orientation() != ScreenOrientation::LandscapeLeft &&
        Screen::height() >= Screen::width()) {
        return r;
    }
    // Moves the bottom edge to 0 and leaves the top where it was: y 63 with height 1062 becomes y
    // 0 with height 1125, both ending at 1125.
    if (r.y > 0.0f) {
        r.height += r.y;
        r.y = 0.0f;
    }
    return r;
}

void UIScaler::ApplySafeArea() {
    engine::RectTransform* rect = safeAreaTransform.Get();
    if (rect == nullptr) return;
    const engine::Canvas* target = canvas.Get();
    if (target == nullptr) {
        engine::Log::Warning("UIScaler.ApplySafeArea: no canvas on " + name(), this);
        return;
    }
    const engine::Rect pixels = target->pixelRect();
    // Both sizes are divisors below. The negated form also refuses NaN, which a test for <= 0
    // would let through.
    if (!(pixels.width > 0.0f && pixels.height > 0.0f)) {
        engine::Log::Warning("UIScaler.ApplySafeArea: the canvas of " + name() + " has no pixels",
                             this);
        return;
    }
    const engine::Rect r = GetSafeArea();
    // On a canvas of 2436 by 1125 pixels, a rectangle at x 132, y 0, 2172 wide and 1125 high gives
    // anchors of about (0.054, 0) and (0.946, 1).
    rect->SetAnchorMin({r.x / pixels.width, r.y / pixels.height});
    rect->SetAnchorMax({(r.x + r.width) / pixels.width, (r.y + r.height) / pixels.height});
}

void UIScaler::Awake() {
    Shared& shared = State();
    const engine::Ref<UIScaler> self(this);
    if (std::find(shared.helpers.begin(), shared.helpers.end(), self) == shared.helpers.end()) {
        shared.helpers.push_back(self);
    }
    canvas = GetComponent<engine::Canvas>();
    safeAreaTransform = GetComponent<engine::RectTransform>();
    // Only the first Awake of a run fills the record; a later instance that refilled it could hide
    // a change not yet handled.
    if (!shared.screenChangeVarsInitialized) {
        shared.lastOrientation = Screen::orientation();
        shared.lastResolution = ScreenSize();
        shared.lastSafeArea = GetSafeArea();
        shared.screenChangeVarsInitialized = true;
    }
}

void UIScaler::OnScreenChanged() {
    // Told to every instance: only the first live one goes on.
    if (FirstLiveHelper() != this) return;
    const Shared& shared = State();
    if (!engine::Application::isMobilePlatform()) {
        if (ScreenSize() != shared.lastResolution) ResolutionChanged();
        return;
    }
    if (Screen::orientation() != shared.lastOrientation) OrientationChanged();
    if (GetSafeArea() != shared.lastSafeArea) SafeAreaChanged();
}

void UIScaler::OnDestroy() {
    const engine::Ref<UIScaler> self(this);
    // References that have died are swept out as well, not just this instance.
    std::erase_if(State().helpers, [&](const engine::Ref<UIScaler>& h) { return h == self || !h; });
}

void UIScaler::OrientationChanged() {
    Shared& shared = State();
    shared.lastOrientation = Screen::orientation();
    shared.lastResolution = ScreenSize();
    // On this path the reported orientation decides, whatever the size.
    shared.isLandscape = IsLandscapeOrientation(shared.lastOrientation);
    s_onOrientationChange.RaiseCatching(nullptr);
}

void UIScaler::ResolutionChanged() {
    Shared& shared = State();
    const engine::Vector2 resolution = ScreenSize();
    if (resolution == shared.lastResolution) return;
    shared.lastResolution = resolution;
    // Here the size decides: 1920 by 1080 is landscape, while 1080 by 1920 and a square are not.
    shared.isLandscape = resolution.x > resolution.y;
    s_onResolutionChange.RaiseCatching(nullptr);
}

void UIScaler::SafeAreaChanged() {
    Shared& shared = State();
    const engine::Rect safeArea = Screen::safeArea();
    if (safeArea == shared.lastSafeArea) return;
    shared.lastSafeArea = safeArea;
    for (UIScaler* scaler : LiveHelpers()) scaler->ApplySafeArea();
}

STG_REGISTER_TYPE(UIScaler, engine::Component, "UIScaler");
