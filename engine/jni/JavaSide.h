#pragma once
// The project's Java side (java/): the names native code calls it by, and the hooks through
// which tests drive its stand-ins.
//
// The engine player class `StgPlayer` holds the activity in its static field "currentActivity";
// the activity answers "CheckAssetExist" and hands out its asset manager with "getAssets", which
// serves the packaged files from a folder of this machine ("open" gives a java.io.InputStream,
// "list" the names in a directory). The SDK plug-in stand-in `NeboManager` records what
// "sendNative" is sent and answers from a script. Asynchronous answers of the script go to the
// scene object "ZenkoSDK", method "ZenkoToNebo", through the engine's send-message facility, but
// only when `NeboPluginStandIn::FlushAsyncAnswers()` is called: never from inside "sendNative".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/jni/Refs.h"

namespace engine::jni {

namespace names {
inline constexpr std::string_view kNeboManager = "com.zenko.sdk.nebo.plugin.NeboManager";
inline constexpr std::string_view kSendNative = "sendNative";
inline constexpr std::string_view kSendNativeSignature = "(Ljava/lang/String;)Ljava/lang/String;";

inline constexpr std::string_view kPlayer = "com.stg.engine.StgPlayer";
inline constexpr std::string_view kCurrentActivity = "currentActivity";
inline constexpr std::string_view kCurrentActivitySignature = "Lcom/stg/engine/StgActivity;";
inline constexpr std::string_view kCheckAssetExistSignature = "(Ljava/lang/String;)Z";
inline constexpr std::string_view kGetAssetsSignature = "()Lcom/stg/engine/StgAssetManager;";
inline constexpr std::string_view kOpenSignature = "(Ljava/lang/String;)Ljava/io/InputStream;";
inline constexpr std::string_view kListSignature = "(Ljava/lang/String;)[Ljava/lang/String;";
}  // namespace names

// The activity held in the engine player's static field "currentActivity": a null reference when
// the field is null, none when the player class or the field cannot be read (logged by the native
// layer). The player class is looked up by the first call and kept.
std::optional<JLocal> CurrentActivity();

// Test hooks of the SDK plug-in stand-in. Each returns false or no value (logged) when the Java
// side cannot be reached.
class NeboPluginStandIn {
public:
    // Forgets what was recorded, scripted and queued, and the constructor count.
    static bool Reset();
    // Every text "sendNative" was sent, oldest first.
    static std::optional<std::vector<std::string>> Received();
    // How many plug-in objects were constructed since the last reset.
    static std::optional<std::int32_t> ConstructedCount();

    // The next "sendNative" returns `text` (empty for an empty answer) and queues
    // `asyncAnswers` for the next flush. Steps are played in the order they were scripted; once
    // they run out, every answer is empty.
    static bool ScriptAnswer(std::string_view text, std::span<const std::string> asyncAnswers = {});
    // The next "sendNative" returns a text that is neither Base64 nor an envelope.
    static bool ScriptGarbage();
    // The next "sendNative" throws java.lang.IllegalStateException with `message`.
    static bool ScriptThrow(std::string_view message);

    // Sends every queued asynchronous answer to "ZenkoSDK"/"ZenkoToNebo" on the calling thread;
    // gives how many were sent.
    static std::optional<std::int32_t> FlushAsyncAnswers();
};

// The folder whose files the asset manager stand-in serves as the application's packaged files;
// an empty path: there are none (the start).
bool SetPackagedFilesFolder(const std::filesystem::path& folder);

}  // namespace engine::jni
