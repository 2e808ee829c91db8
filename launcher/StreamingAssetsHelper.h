#pragma once
// Whether the application package holds a packaged file, asked of the Java activity
// (com.stg.engine.StgPlayer.currentActivity, method "CheckAssetExist").
//
// The first answer for each path is kept for the life of the process, a false one as well as a
// true one: a later call with the same path answers from the cache even if the package changed.
// A call that gets no answer (no JVM, no activity, a Java exception) is logged, reads as false and
// is not cached, so that the next call asks again. Safe from any thread.

#include <string_view>

class StreamingAssetsHelper {
public:
    StreamingAssetsHelper() = delete;

    static bool FileExists(std::string_view filePath);
};
