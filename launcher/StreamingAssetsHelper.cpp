#include "launcher/StreamingAssetsHelper.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/jni/Call.h"
#include "engine/jni/JavaSide.h"

namespace {

namespace names = engine::jni::names;

struct Cache {
    std::mutex mutex;
    // `_cacheData`: the first answer per path.
    std::map<std::string, bool, std::less<>> _cacheData;
};

// Never destroyed, so that a call from another static object's destructor is safe.
Cache& GetCache() {
    static auto* cache = new Cache;
    return *cache;
}

std::optional<bool> AskActivity(std::string_view filePath) {
    std::optional<engine::jni::JLocal> activity = engine::jni::CurrentActivity();
    if (!activity) return std::nullopt;
    if (!*activity) {
        engine::Log::Error("StreamingAssetsHelper.FileExists: there is no current activity");
        return std::nullopt;
    }
    // The local reference is released when `activity` goes.
    return engine::jni::CallMethod<bool>(*activity, "CheckAssetExist",
                                         names::kCheckAssetExistSignature, filePath);
}

}  // namespace

bool StreamingAssetsHelper::FileExists(std::string_view filePath) {
    Cache& cache = GetCache();
    {
        std::lock_guard lock(cache.mutex);
        const auto found = cache._cacheData.find(filePath);
        if (found != cache._cacheData.end()) return found->second;
    }
    // Asked outside the lock: a Java call may take long. Two threads asking for the same path
    // at once both ask; the first answer stored is the one kept.
    const std::optional<bool> answer = AskActivity(filePath);
    if (!answer) {
        engine::Log::Error("StreamingAssetsHelper.FileExists: no answer for '" +
                           std::string(filePath) + "'");
        return false;
    }
    std::lock_guard lock(cache.mutex);
    return cache._cacheData.try_emplace(std::string(filePath), *answer).first->second;
}
