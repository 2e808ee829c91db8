#include "sdk/bridge/AndroidMessage.h"

#include <optional>

#include "engine/core/TypeInfo.h"
#include "engine/jni/Call.h"
#include "engine/jni/JavaSide.h"

namespace NeboZenkoSDK_Common {
namespace {

using NeboZenkoSDK::ZenkoSDK::Message::Interface::IMessage;
using NeboZenkoSDK::ZenkoSDK::Message::Interface::TransportError;

// The plug-in's class and its one object, kept for the life of the process once made.
struct Plugin {
    engine::jni::JClass cls;
    engine::jni::JObject _jojo;
};

Plugin& ThePlugin() {
    static Plugin* plugin = new Plugin();  // never released, like the Java object it holds
    return *plugin;
}

}  // namespace

STG_REGISTER_TYPE(AndroidMessage, IMessage, "NeboZenkoSDK_Common.AndroidMessage");

std::string AndroidMessage::OnSendMessage(std::string_view data) {
    Plugin& plugin = ThePlugin();
    if (!plugin._jojo) {
        if (!plugin.cls) plugin.cls = engine::jni::JClass::Find(PACKAGE_NAME);
        if (!plugin.cls) throw TransportError("the SDK plug-in class is not available");
        plugin._jojo = engine::jni::NewObject(plugin.cls);
        if (!plugin._jojo) throw TransportError("the SDK plug-in object could not be made");
    }
    std::optional<std::string> answer = engine::jni::CallStatic<std::string>(
        plugin.cls, METHOD_NAME, engine::jni::names::kSendNativeSignature, data);
    if (!answer) throw TransportError("the SDK plug-in's sendNative failed");
    return std::move(*answer);
}

}  // namespace NeboZenkoSDK_Common
