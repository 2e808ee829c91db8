/*
 * Combines the engine's playing state with the singleton manager's quitting state; the runtime
 * check inverts that answer, so true there means not playing.
 */
#include "foundation/UIOperationHelper.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "foundation/Singleton.h"

namespace LumoFramework {

bool UIOperationHelper::IsPlaying() {
    return engine::Application::isPlaying() && !SingletonMgr::IsQuitting();
}

bool UIOperationHelper::RunTimeCheckIsPlaying(bool log) {
    if (!IsPlaying()) return true;
    if (log) engine::Log::Error("当前正在运行时 请不要在运行时使用");
    return false;
}

}  // namespace LumoFramework
