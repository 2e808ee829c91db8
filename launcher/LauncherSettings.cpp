#include "launcher/LauncherSettings.h"

#include <mutex>

#include "launcher/BuiltinUtils.h"
#include "launcher/HotfixHelper.h"

namespace {

struct Held {
    std::mutex mutex;
    engine::Settings settings;
};

// Never destroyed, so that a call from another static object's destructor is safe.
Held& GetHeld() {
    static auto* held = new Held;
    return *held;
}

}  // namespace

void LauncherSettings::Apply(const engine::Settings& settings) {
    BuiltinUtils::SetUpdateBaseUrls(settings.debugVersionUrl, settings.releaseVersionUrl);
    HotfixHelper::Configure(settings.keySeed, settings.ivSeed);
    Held& held = GetHeld();
    std::lock_guard lock(held.mutex);
    held.settings = settings;
}

engine::Settings LauncherSettings::Current() {
    Held& held = GetHeld();
    std::lock_guard lock(held.mutex);
    return held.settings;
}
