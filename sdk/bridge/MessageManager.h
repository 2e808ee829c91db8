#pragma once
// The message manager: the bridge's post office between the adapter and the native SDK.
//
// It owns the one platform transport of the process, chosen by platform when the adapter is set
// up, and the formatters and receive handlers of both paths. Outgoing, it encodes an envelope and
// hands the text to the transport, whose answer is the call's synchronous answer. Incoming, the
// listener component on the scene object "ZenkoSDK" passes each answer text to OnRecevice, which
// decodes it by the adapter's transfer type and dispatches it to its callback; a text that does
// not decode is logged and dropped. Each frame the transport gets a tick.
//
//     MessageManager* manager = MonoSingleton<MessageManager>::Instance();
//     manager->InitPlatform(EPlatform::Android);          // the Android transport over JNI
//     std::string answer = manager->OnSendMessage(envelope);
//
// Transports are found by qualified type name ("Full.Name, Module") in the engine's type
// registry; a name that is not registered (of this system only the Android transport is) logs
// "Class Not Found : <name>" and the fallback DefaultMessage, which sends nothing, takes its place.
//
// Main thread only. Lines carry the tag "MessageManager" unless they say otherwise.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "sdk/bridge/IMessage.h"
#include "sdk/bridge/MonoSingleton.h"
#include "sdk/bridge/TransEntity.h"
#include "sdk/bridge/ZenkoEnums.h"
#include "sdk/schema/NeboMessageBase.pb.h"

namespace NeboZenkoSDK::ZenkoSDK::Message {

namespace Platform {

// The fallback transport: refuses every send with a warning and answers "".
class DefaultMessage : public Interface::IMessage {
public:
    void InitOnce() override {}
    void DisInit() override {}
    void Update() override {}
    std::string OnSendMessage(std::string_view data) override;
};

}  // namespace Platform

class MessageManager : public NeboZenkoSDK_Common::MonoSingleton<MessageManager> {
public:
    static constexpr std::string_view TAG = "MessageManager";
    static constexpr std::string_view CLASSNAME_ANDROID =
        "NeboZenkoSDK_Common.AndroidMessage, NeboAndroidMessage";
    static constexpr std::string_view CLASSNAME_IOS =
        "NeboZenkoSDK_Common.IOSMessage, NeboIOSMessage";
    static constexpr std::string_view CLASSNAME_MINIGAME =
        "NeboZenkoSDK_Common.MiniGameMessage, NeboMiniGameMessage";
    static constexpr std::string_view CLASSNAME_WINDOWS =
        "NeboZenkoSDK_Common.WindowsMessage, NeboWindowsMessage";
    static constexpr std::string_view CLASSNAME_OPENHARMONEY =
        "NeboZenkoSDK_Common.OpenHarmonyMessage, NeboOpenHarmonyMessage";

    // Chooses the transport of `platform` and runs its InitOnce. Common (and any number that
    // names no platform) keeps the transport there is; with none, the fallback is taken.
    void InitPlatform(NeboZenkoSDK_Common::EPlatform platform);

    // Protobuf path: the envelope as Base64 text through the transport; "" without a transport.
    // Throws what the encoder or the transport throws (TransportError for a failed send).
    std::string OnSendMessage(const BaseObj& data);
    // JSON path: the record as JSON text through the transport; "" without a transport, and ""
    // without sending anything when the formatter refuses the record.
    std::string OnSendMessage(const NeboZenkoSDK_Common::TransEntity& data);

    // An answer text of the native side. Empty text is refused with a warning; text that does
    // not decode is logged and dropped; callbacks run inside, synchronously.
    void OnRecevice(std::string_view data);

    // The transport in use; none before the first InitPlatform.
    static Interface::IMessage* Transport();

protected:
    // A new transport of the class named "Full.Name, Module"; none (logged) when the class is
    // not registered, cannot be created, or is not a transport.
    static std::unique_ptr<Interface::IMessage> InvokeMessage(std::string_view className);

    void Init() override;
    void DisInit() override;
    // The transport's tick; a warning every frame while there is none.
    void Update() override;
};

}  // namespace NeboZenkoSDK::ZenkoSDK::Message

namespace NeboZenkoSDK_Common {

// The entry of every answer of the native side: lives on the persistent scene object
// "ZenkoSDK" and hands the text of the messages ZenkoToNebo and OHToOsprey (OpenHarmony's name)
// to the message manager.
class ZenkoSDKListener : public engine::Component {
public:
    void ZenkoToNebo(const std::string& para);
    void OHToOsprey(const std::string& para);
};

}  // namespace NeboZenkoSDK_Common
