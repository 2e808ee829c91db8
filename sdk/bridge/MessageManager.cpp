/*
 * Keeps one transport per process and routes text both ways through it. InitPlatform picks the
 * transport by class name from the engine's type registry and has to run before a send can go out.
 * Sending serializes the data with the formatter of its path and returns the transport's reply at
 * once. Answers enter through the listener component, which passes them to OnRecevice to be
 * decoded by the adapter's current transfer type. The state sits outside the component, so the
 * static Transport() works without an instance.
 */
#include "sdk/bridge/MessageManager.h"

#include "engine/core/TypeInfo.h"
#include "sdk/bridge/DataFormatter.h"
#include "sdk/bridge/ReceiveMessage.h"
#include "sdk/bridge/ZenkoLogger.h"
#include "sdk/bridge/ZenkoSDKAdapterBase.h"

namespace NeboZenkoSDK::ZenkoSDK::Message {
namespace {

using NeboZenkoSDK_Common::EPlatform;
using NeboZenkoSDK_Common::ZenkoLogger;

// The manager's state: one set per process, made on first use (the protobuf handler logs when it
// is made, so it must not be built before the log is).
struct Statics {
    // Sole owner of the transport; pointers given out by Transport() dangle once InitPlatform
    // replaces it.
    std::unique_ptr<Interface::IMessage> sMessage;
    NeboZenkoSDK_Common::JsonFormatter jsonFormatter;
    NeboZenkoSDK_Common::ProtobufFormatter protobufFormatter;
    NeboZenkoSDK_Common::JsonReceiveMessage jsonReceiveMessage;
    NeboZenkoSDK_Common::ProtobufReceiveMessage protobufReceiveMessage;
};

Statics& S() {
    static Statics* statics = new Statics();  // never destroyed: answers may log at exit
    return *statics;
}

// An empty result means "no class for this platform", which InitPlatform takes as keeping the
// present transport.
std::string_view ClassNameOf(EPlatform platform) {
    switch (platform) {
        case EPlatform::Android: return MessageManager::CLASSNAME_ANDROID;
        case EPlatform::iOS: return MessageManager::CLASSNAME_IOS;
        case EPlatform::Windows: return MessageManager::CLASSNAME_WINDOWS;
        case EPlatform::OpenHarmony: return MessageManager::CLASSNAME_OPENHARMONEY;
        case EPlatform::WxMiniGame: return MessageManager::CLASSNAME_MINIGAME;
        case EPlatform::Common: break;
    }
    return {};
}

}  // namespace

// InvokeMessage checks candidates against this registered base type; without the entry its lookup
// gives null and every transport is turned down.
STG_REGISTER_TYPE(Interface::IMessage, void, "NeboZenkoSDK.ZenkoSDK.Message.Interface.IMessage");
STG_REGISTER_TYPE(MessageManager, engine::Component,
                  "NeboZenkoSDK.ZenkoSDK.Message.MessageManager");

// Logs only the byte count of the data, not its content.
std::string Platform::DefaultMessage::OnSendMessage(std::string_view data) {
    ZenkoLogger::Warn("C# 消息发送失败, 与平台建立通信异常 ：" + std::to_string(data.size()));
    return {};
}

Interface::IMessage* MessageManager::Transport() {
    return S().sMessage.get();
}

void MessageManager::InitPlatform(EPlatform platform) {
    Statics& s = S();
    if (const std::string_view name = ClassNameOf(platform); !name.empty()) {
        // A named platform replaces the transport; the old one is dropped without DisInit.
        s.sMessage = InvokeMessage(name);
    }
    // Covers two cases: a named class that could not be created, which has just cleared the old
    // transport, and a first call that names no class. From here on sMessage is not null.
    if (s.sMessage == nullptr) s.sMessage = std::make_unique<Platform::DefaultMessage>();
    // Runs on every call, so a transport kept by a Common call gets InitOnce again.
    s.sMessage->InitOnce();
}

std::unique_ptr<Interface::IMessage> MessageManager::InvokeMessage(std::string_view className) {
    ZenkoLogger::Debug("InvokeMessage : " + std::string(className));
    // "Full.Name, Module": every module of the program shares the one type registry, so the full
    // name alone finds the class.
    const std::string_view fullName = className.substr(0, className.find(','));
    // For "NeboZenkoSDK_Common.AndroidMessage, NeboAndroidMessage" the lookup uses
    // "NeboZenkoSDK_Common.AndroidMessage". A name without a comma is used whole, since substr
    // accepts npos as its length.
    const engine::TypeInfo* type = engine::TypeInfo::Find(fullName);
    if (type == nullptr || type->qualifiedName() != fullName) {
        ZenkoLogger::Warn("Class Not Found : " + std::string(className));
        return nullptr;
    }
    const engine::TypeInfo* transport = engine::TypeInfo::Of<Interface::IMessage>();
    if (transport == nullptr || !type->Is(*transport)) {
        ZenkoLogger::Warn("发生异常: " + std::string(fullName) + " is not a transport");
        return nullptr;
    }
    if (!type->CanCreate()) {
        ZenkoLogger::Warn("发生异常: " + std::string(fullName) +
                          " has no public parameterless constructor");
        return nullptr;
    }
    // An exception while the transport is being created becomes a null result, so InitPlatform can
    // still install the fallback.
    try {
        return type->CreateAs<Interface::IMessage>();
    } catch (const std::exception& e) {
        ZenkoLogger::Warn(std::string("发生异常: ") + e.what());
        return nullptr;
    }
}

namespace {

// Both paths' send: the text that `formatter` makes of `data`, through the transport. With
// `refusedWhenEmpty`, an empty text is the formatter's (logged) refusal, and nothing is sent.
template <class Formatter, class T>
std::string SendThroughTransport(std::string_view missingLine, const Formatter& formatter,
                                 const T& data, bool refusedWhenEmpty) {
    ZenkoLogger::Debug(MessageManager::TAG, "OnSendMessage()");
    Statics& s = S();
    if (s.sMessage == nullptr) {
        ZenkoLogger::Warn(MessageManager::TAG, missingLine);
        return {};
    }
    // Serialized only after the transport check, so a call without a transport does no encoding.
    // Nothing is caught here: exceptions from the formatter or the transport reach the caller.
    const std::string text = formatter.Serialize(data);
    if (refusedWhenEmpty && text.empty()) return {};
    return s.sMessage->OnSendMessage(text);
}

}  // namespace

std::string MessageManager::OnSendMessage(const BaseObj& data) {
    // Passes false because a protobuf message with no fields set encodes to zero bytes, and so to
    // an empty Base64 text that is still a valid message to send.
    return SendThroughTransport("[OnSendMessage.PB] 发生异常,sMessage == null. ",
                                S().protobufFormatter, data, false);
}

std::string MessageManager::OnSendMessage(const NeboZenkoSDK_Common::TransEntity& data) {
    return SendThroughTransport("[OnSendMessage.JSON] 发生异常,sMessage == null. ",
                                S().jsonFormatter, data, true);
}

void MessageManager::OnRecevice(std::string_view data) {
    ZenkoLogger::Debug(TAG, "OnRecevice()");
    if (data.empty()) {
        ZenkoLogger::Warn(TAG, "[OnRecevice] 收到平台消息解析异常, data == null. ");
        return;
    }
    ZenkoLogger::Info(TAG, "[OnRecevice] data = " + std::to_string(data.size()));
    using NeboZenkoSDK_Common::ETransferType;
    using NeboZenkoSDK_Common::ZenkoSDKAdapterBase;
    // Asked anew for each answer, so a changed transfer type applies from the next text on.
    const ZenkoSDKAdapterBase* adapter = MonoSingleton<ZenkoSDKAdapterBase>::Instance();
    // Without a frame loop there is no adapter; its transfer type would be Protobuf.
    const ETransferType type = adapter ? adapter->GetTransferType() : ETransferType::Protobuf;
    Statics& s = S();
    switch (type) {
        case ETransferType::Protobuf:
            NeboZenkoSDK_Common::ReceiveAnswer(data, s.protobufFormatter, s.protobufReceiveMessage);
            return;
        case ETransferType::Json:
            NeboZenkoSDK_Common::ReceiveAnswer(data, s.jsonFormatter, s.jsonReceiveMessage);
            return;
    }
    // Reached only when the transfer type holds a number that matches neither case; the text is
    // then dropped.
    ZenkoLogger::Warn(TAG, "[OnRecevice] 收到平台消息解析异常, GetTransferType go on default. ");
}

void MessageManager::Init() {
    ZenkoLogger::Debug(TAG, "消息管理器开始初始化");
    // Called for its side effect: it builds the formatters and handlers now instead of at the
    // first message.
    S();
}

void MessageManager::DisInit() {
    ZenkoLogger::Debug(TAG, "DisInit()");
    if (Interface::IMessage* transport = Transport()) {
        // The transport is told to shut down but stays in sMessage, so Transport() still returns
        // it afterwards.
        transport->DisInit();
    } else {
        ZenkoLogger::Warn(TAG, "[DisInit] 发生异常,sMessage == null. ");
    }
}

void MessageManager::Update() {
    if (Interface::IMessage* transport = Transport()) {
        transport->Update();
    } else {
        ZenkoLogger::Warn(TAG, "[Update] 发生异常,sMessage == null. ");
    }
}

}  // namespace NeboZenkoSDK::ZenkoSDK::Message

namespace NeboZenkoSDK_Common {

// The message names are matched as text, so they must stay the same as those the sender uses, even
// if the methods are renamed.
STG_REGISTER_TYPE(ZenkoSDKListener, engine::Component, "NeboZenkoSDK_Common.ZenkoSDKListener",
                  .Message("ZenkoToNebo", &ZenkoSDKListener::ZenkoToNebo)
                      .Message("OHToOsprey", &ZenkoSDKListener::OHToOsprey));

void ZenkoSDKListener::ZenkoToNebo(const std::string& para) {
    using NeboZenkoSDK::ZenkoSDK::Message::MessageManager;
    // Without a manager instance the answer is dropped with no log line.
    if (MessageManager* manager = MonoSingleton<MessageManager>::Instance()) {
        manager->OnRecevice(para);
    }
}

void ZenkoSDKListener::OHToOsprey(const std::string& para) {
    ZenkoToNebo(para);
}

}  // namespace NeboZenkoSDK_Common
