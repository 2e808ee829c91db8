#pragma once
// The play-state guard of the framework.

namespace LumoFramework {

class UIOperationHelper {
public:
    UIOperationHelper() = delete;

    // True while the game runs (not merely loaded in an editor) and the application is not
    // quitting. The component singletons refuse to work otherwise.
    static bool IsPlaying();
    // True when not playing. While playing it answers false, first logging
    // "当前正在运行时 请不要在运行时使用" when `log` is set.
    static bool RunTimeCheckIsPlaying(bool log);
};

}  // namespace LumoFramework
