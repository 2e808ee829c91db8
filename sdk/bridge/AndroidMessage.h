#pragma once
// The Android transport: hands each text to the native SDK plug-in over JNI.
//
// The plug-in is the Java class "com.zenko.sdk.nebo.plugin.NeboManager": on the first send one
// plug-in object is made with its no-argument constructor and kept for the life of the process,
// then every send calls its static method "sendNative" with the one text and returns the text it
// gives back. A send that fails (no JVM, no plug-in class, a Java exception, which the JNI layer
// logs with its class and message) throws TransportError.
//
// The message manager creates it by its qualified type name
// "NeboZenkoSDK_Common.AndroidMessage, NeboAndroidMessage". Main thread only.

#include <string>
#include <string_view>

#include "sdk/bridge/IMessage.h"

namespace NeboZenkoSDK_Common {

class AndroidMessage : public NeboZenkoSDK::ZenkoSDK::Message::Interface::IMessage {
public:
    static constexpr std::string_view PACKAGE_NAME = "com.zenko.sdk.nebo.plugin.NeboManager";
    static constexpr std::string_view METHOD_NAME = "sendNative";

    void InitOnce() override {}
    void DisInit() override {}
    void Update() override {}
    std::string OnSendMessage(std::string_view data) override;
};

}  // namespace NeboZenkoSDK_Common
