#pragma once
// Files packaged inside the application, read through the current activity's asset manager over
// the Java native interface. Main thread only.
//
// On first use the activity is read from the engine player's static field "currentActivity" and
// its asset manager kept; "Can not get method: currentActivity" or "Can not get assetManager." is
// logged when either is missing, and every later call that needs the manager then fails (logged)
// with an empty result. A failing Java call (no such file) is logged by the native layer and gives
// an empty result too. Directory listings are asked of the Java side once per directory for the
// life of the process.

#include <string>
#include <string_view>
#include <unordered_set>

namespace LumoFramework {

class StreamingAssets {
public:
    StreamingAssets() = delete;

    // The packaged file's text, read in one read of the size the stream reports and decoded as
    // ASCII: every byte above 127 becomes '?'. Empty when the file cannot be read.
    static std::string ReadAllText(std::string_view filePath);
    // Whether the packaged directory of `filePath` (the root for a bare file name) lists its file
    // name.
    static bool Existed(std::string_view filePath);
    // The names in one packaged directory, listed once and cached; empty (and not cached) when
    // the listing fails.
    static const std::unordered_set<std::string>& GetFilesInDir(std::string_view dir);
};

}  // namespace LumoFramework
