/*
 * Holds the registered start-up functions in one process-wide list guarded by a mutex. A
 * StartupHook adds its function on construction and takes it out on destruction, and
 * `RunStartupHooks` calls a copy of the list.
 */
#include "engine/core/Startup.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct StartupHooks {
    std::mutex mutex;
    std::vector<void (*)()> hooks;
};

// Never destroyed: registrations end during static destruction.
StartupHooks& Hooks() {
    static auto* hooks = new StartupHooks();
    return *hooks;
}

}  // namespace

StartupHook::StartupHook(void (*hook)()) : m_hook(hook) {
    std::lock_guard lock(Hooks().mutex);
    Hooks().hooks.push_back(hook);
}

StartupHook::~StartupHook() {
    std::lock_guard lock(Hooks().mutex);
    auto& hooks = Hooks().hooks;
    // Erases one entry only, so a function registered twice stays listed once.
    if (auto it = std::find(hooks.begin(), hooks.end(), m_hook); it != hooks.end()) hooks.erase(it);
}

namespace detail {

void RunStartupHooks() {
    std::vector<void (*)()> hooks;
    {
        // Copied so that hooks run without the lock: one may register another, which then waits
        // for the next run.
        std::lock_guard lock(Hooks().mutex);
        hooks = Hooks().hooks;
    }
    for (auto* hook : hooks) {
        try {
            hook();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a start-up hook: ") + e.what());
        } catch (...) {
            Log::Error("Exception in a start-up hook: unknown exception");
        }
    }
}

}  // namespace detail
}  // namespace engine
