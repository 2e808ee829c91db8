/*
 * Answers which part of the screen content can use: the engine's own rect on a device, or in the
 * editor a simulated phone's fractions scaled to the current screen size. The platform check and
 * the static Sim choose between the two at every call, so a change of Sim takes effect at the next
 * query. Awake only makes sure that a RectTransform is present; no computed rect is applied to it
 * here.
 */
#include "launcher/SafeArea.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"

SafeArea::SimDevice SafeArea::Sim = SafeArea::SimDevice::iPhoneXsMax;

SafeArea::SafeArea()
    : NSA_iPhoneX{engine::Rect(0.0f, 0.04187192f, 1.0f, 0.9039409f),
                  engine::Rect(0.05418719f, 0.056f, 0.8916256f, 0.944f)},
      NSA_iPhoneXsMax{engine::Rect(0.0f, 0.03794643f, 1.0f, 0.9129464f),
                      engine::Rect(0.04910714f, 0.05072464f, 0.9017857f, 0.9492754f)} {}

bool SafeArea::RunsInEditor() {
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::OSXEditor:
        case engine::RuntimePlatform::WindowsEditor:
        case engine::RuntimePlatform::LinuxEditor: return true;
        default: return false;
    }
}

engine::Rect SafeArea::GetSafeArea() const {
    engine::Rect r = engine::Screen::safeArea();
    if (!RunsInEditor() || Sim == SimDevice::None) return r;
    const auto& device = Sim == SimDevice::iPhoneX ? NSA_iPhoneX : NSA_iPhoneXsMax;
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    // A square screen counts as landscape. With iPhoneX on a 1125 x 2436 screen index 0 is taken,
    // so y is 2436 * 0.04187192, about 102, and the height 2436 * 0.9039409, about 2202.
    const engine::Rect& nsa = device[height > width ? 0 : 1];
    return {width * nsa.x, height * nsa.y, width * nsa.width, height * nsa.height};
}

bool SafeArea::isFullScene() {
    const int width = engine::Screen::width();
    if (width == 0) return false;
    // Both operands are integers, so the quotient is cut: 2436 / 1125 gives 2 and true, 1920 /
    // 1080 gives 1 and false.
    return engine::Screen::height() / width > 1;
}

void SafeArea::Awake() {
    Panel = GetComponent<engine::RectTransform>();
    if (Panel.Get() == nullptr) {
        engine::Log::Error(
            "SafeArea: cannot apply a safe area, the object has no RectTransform: " + name(), this);
        engine::Object::Destroy(sceneObject());
    }
}

STG_REGISTER_TYPE(SafeArea, engine::Component, "SafeArea");
