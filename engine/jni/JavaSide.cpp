/*
 * Calls static Java methods by name and signature, passing native values in and converting the
 * results back. Each class handle is a function-local static, filled by the first call that needs
 * it and kept on the heap until the process ends. A failed lookup is kept too and not tried again,
 * so the class path must be right before the first call here.
 */
#include "engine/jni/JavaSide.h"

#include "engine/jni/Call.h"
#include "engine/jni/Values.h"

namespace engine::jni {
namespace {

constexpr std::string_view kScriptClass = "com.stg.standin.PluginScript";

const JClass& Script() {
    static const auto* cls = new JClass(JClass::Find(kScriptClass));
    return *cls;
}

}  // namespace

std::optional<JLocal> CurrentActivity() {
    static const auto* player = new JClass(JClass::Find(names::kPlayer));
    if (!*player) return std::nullopt;
    return GetStaticObjectField(*player, names::kCurrentActivity, names::kCurrentActivitySignature);
}

bool NeboPluginStandIn::Reset() {
    return CallStatic<void>(Script(), "reset", "()V");
}

std::optional<std::vector<std::string>> NeboPluginStandIn::Received() {
    std::optional<JLocal> texts = CallStatic<JLocal>(Script(), "received", "()[Ljava/lang/String;");
    if (!texts) return std::nullopt;
    // `texts` still owns the array's local reference while the strings are read, and deletes it on
    // return.
    return ToStrings(texts->get());
}

std::optional<std::int32_t> NeboPluginStandIn::ConstructedCount() {
    return CallStatic<std::int32_t>(Script(), "constructedCount", "()I");
}

bool NeboPluginStandIn::ScriptAnswer(std::string_view text,
                                     std::span<const std::string> asyncAnswers) {
    // Built first and held until the Java call is over; if the array can't be made, nothing is
    // scripted.
    JLocal later = NewStringArray(asyncAnswers);
    if (!later) return false;
    return CallStatic<void>(Script(), "scriptAnswer", "(Ljava/lang/String;[Ljava/lang/String;)V",
                            text, later);
}

bool NeboPluginStandIn::ScriptGarbage() {
    return CallStatic<void>(Script(), "scriptGarbage", "()V");
}

bool NeboPluginStandIn::ScriptThrow(std::string_view message) {
    return CallStatic<void>(Script(), "scriptThrow", "(Ljava/lang/String;)V", message);
}

std::optional<std::int32_t> NeboPluginStandIn::FlushAsyncAnswers() {
    return CallStatic<std::int32_t>(Script(), "flushAsyncAnswers", "()I");
}

bool SetPackagedFilesFolder(const std::filesystem::path& folder) {
    static const auto* assets = new JClass(JClass::Find("com.stg.engine.StgAssetManager"));
    return CallStatic<void>(*assets, "setRoot", "(Ljava/lang/String;)V", folder.string());
}

}  // namespace engine::jni
