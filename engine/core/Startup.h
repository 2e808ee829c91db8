#pragma once
// Start-up hooks: code that runs once when a Player starts, before its first scene is loaded
// (for example to subscribe to scene loads before the first one happens).
//
//     static void RegisterSceneHandler() { ... }
//     STG_ON_STARTUP(RegisterSceneHandler);
//
// Hooks run in registration order, once per Player (a program has one). A hook registered by a
// hot-loaded module after the player started waits for the next player; its registration ends
// when the module is unloaded. Exceptions are logged.

#include "engine/core/TypeInfo.h"

namespace engine {

class StartupHook {
public:
    explicit StartupHook(void (*hook)());
    ~StartupHook();
    StartupHook(const StartupHook&) = delete;
    StartupHook& operator=(const StartupHook&) = delete;

private:
    void (*m_hook)();
};

namespace detail {
// For the Player: runs every registered hook.
void RunStartupHooks();
}  // namespace detail

}  // namespace engine

// Registers `fn` (a function `void()`) as a start-up hook; use at namespace scope.
#define STG_ON_STARTUP(fn)                                                             \
    static const ::engine::StartupHook STG_TYPE_CONCAT(stgStartupHook_, __COUNTER__) { \
        fn                                                                             \
    }
