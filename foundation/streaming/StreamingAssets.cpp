/*
 * Reads packaged files and directory listings through Java calls on the activity's asset manager.
 * Both entry points to Java go through Init, which obtains the manager once and keeps it with the
 * listing cache in one State. ReadAllText opens, sizes, reads and closes a stream on each call and
 * caches nothing, while Existed is answered from the listing that GetFilesInDir caches.
 */
#include "foundation/streaming/StreamingAssets.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/jni/Call.h"
#include "engine/jni/JavaSide.h"
#include "engine/jni/Values.h"

namespace LumoFramework {

namespace {

namespace jni = engine::jni;

struct State {
    jni::JObject assetManager;
    // Directory path inside the package -> the names it holds; entries are never removed.
    std::unordered_map<std::string, std::unordered_set<std::string>> folderLookup;
};

State& Init() {
    // The initialiser runs once, and a State without a manager is kept just the same, so a failed
    // first use is not retried. The object is never deleted, so no destructor touches Java
    // references at process exit.
    static State* g_state = [] {
        auto* state = new State();
        std::optional<jni::JLocal> activity = jni::CurrentActivity();
        if (!activity || !*activity) {
            engine::Log::Error("Can not get method: currentActivity");
            return state;
        }
        std::optional<jni::JLocal> assets =
            jni::CallMethod<jni::JLocal>(*activity, "getAssets", jni::names::kGetAssetsSignature);
        if (!assets || !*assets) {
            engine::Log::Error("Can not get assetManager.");
            return state;
        }
        // A JNI local reference is valid only during the native call that created it, so the
        // long-lived state holds a JObject instead of the JLocal.
        state->assetManager = jni::JObject(*assets);
        return state;
    }();
    return *g_state;
}

}  // namespace

std::string StreamingAssets::ReadAllText(std::string_view filePath) {
    State& state = Init();
    std::optional<jni::JLocal> stream = jni::CallMethod<jni::JLocal>(
        state.assetManager, "open", jni::names::kOpenSignature, filePath);
    if (!stream || !*stream) return {};
    std::optional<std::int32_t> available =
        jni::CallMethod<std::int32_t>(*stream, "available", "()I");
    std::optional<std::int32_t> read;
    std::optional<std::vector<std::uint8_t>> bytes;
    // A negative size must not reach the cast below, where it would turn into a huge unsigned
    // length.
    if (available && *available >= 0) {
        jni::JLocal buffer = jni::NewByteArray(static_cast<std::size_t>(*available));
        if (buffer) {
            read = jni::CallMethod<std::int32_t>(*stream, "read", "([B)I", buffer);
            if (read) bytes = jni::ToBytes(buffer.get());
        }
    }
    // Closed whatever happened above, so that a failed read leaves no stream open.
    jni::CallMethod<void>(*stream, "close", "()V");
    stream->Reset();
    if (!bytes) return {};
    // A stream at its end reads -1: nothing was read.
    const std::size_t count =
        read && *read > 0 ? std::min(static_cast<std::size_t>(*read), bytes->size()) : 0;
    std::string text(count, '?');
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t byte = (*bytes)[i];
        if (byte <= 127) text[i] = static_cast<char>(byte);
    }
    return text;
}

const std::unordered_set<std::string>& StreamingAssets::GetFilesInDir(std::string_view dir) {
    State& state = Init();
    const std::string key(dir);
    if (auto found = state.folderLookup.find(key); found != state.folderLookup.end()) {
        return found->second;
    }
    std::optional<jni::JLocal> listed =
        jni::CallMethod<jni::JLocal>(state.assetManager, "list", jni::names::kListSignature, dir);
    std::optional<std::vector<std::string>> names =
        listed ? jni::ToStrings(listed->get()) : std::nullopt;
    if (!names) {
        // Static, because the function returns a reference that must outlive the call.
        static const std::unordered_set<std::string> kNone;
        return kNone;
    }
    // The returned reference stays valid as the cache grows, since std::unordered_map does not
    // move its elements when it rehashes.
    return state.folderLookup
        .emplace(key, std::unordered_set<std::string>(names->begin(), names->end()))
        .first->second;
}

bool StreamingAssets::Existed(std::string_view filePath) {
    // Splits at the last slash: "a/b/c.txt" looks for "c.txt" in the listing of "a/b".
    const std::size_t slash = filePath.rfind('/');
    const std::string_view dir =
        slash == std::string_view::npos ? std::string_view() : filePath.substr(0, slash);
    const std::string_view name =
        slash == std::string_view::npos ? filePath : filePath.substr(slash + 1);
    return GetFilesInDir(dir).contains(std::string(name));
}

}  // namespace LumoFramework
