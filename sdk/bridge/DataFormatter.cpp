/*
 * Turns envelopes into text and back, Base64 over protobuf for BaseObj and JSON for TransEntity.
 * Reading undoes the steps in reverse order and throws MalformedAnswerError at the first one that
 * fails. Writing differs between the two: the protobuf side throws when encoding fails, while the
 * JSON side returns an empty string for a record that ValidateParams rejects.
 */
#include "sdk/bridge/DataFormatter.h"

#include <cstdio>
#include <optional>

#include "sdk/bridge/JsonUtils.h"
#include "sdk/bridge/ZenkoLogger.h"
#include "sdk/schema/Base64.h"
#include "sdk/schema/MessageParse.h"

namespace NeboZenkoSDK_Common {

std::string ProtobufFormatter::Serialize(const BaseObj& data) const {
    std::string bytes;
    if (!data.SerializeToString(&bytes)) {
        throw std::length_error("the envelope is too large to encode");
    }
    return sdk::schema::Base64Encode(bytes);
}

BaseObj ProtobufFormatter::Deserialize(std::string_view data) const {
    ZenkoLogger::Info("load base obj from base64 string ");
    const std::optional<std::string> bytes = sdk::schema::Base64Decode(data);
    // Kept apart from the parse failure below so that the message tells which layer was wrong.
    if (!bytes) throw MalformedAnswerError("the answer is not Base64 text");
    ZenkoLogger::Info("byte array from PB:" + std::to_string(bytes->size()));
    std::optional<BaseObj> envelope = sdk::schema::Parse<BaseObj>(*bytes);
    if (!envelope) throw MalformedAnswerError("the answer is not a BaseObj");
    ZenkoLogger::Info("loaded callback id :" + std::to_string(envelope->callbackid()));
    ZenkoLogger::Info("loaded event id :" + std::to_string(envelope->eventid()));
    return std::move(*envelope);
}

std::string JsonFormatter::Serialize(const TransEntity& data) const {
    // The caller has to check for the empty text, since a rejected record raises no exception.
    if (!ValidateParams(&data)) return {};
    return JsonAOT::JsonUtils::ObjectToJson(data);
}

TransEntity JsonFormatter::Deserialize(std::string_view data) const {
    std::optional<TransEntity> entity = JsonAOT::JsonUtils::JsonToObject<TransEntity>(data);
    if (!entity) throw MalformedAnswerError("the answer is not a transfer record");
    return std::move(*entity);
}

bool JsonFormatter::ValidateParams(const TransEntity* entity) const {
    if (entity == nullptr) {
        ZenkoLogger::Error("通信参数为空，认证失败");
        return false;
    }
    // A 64-bit value takes at most 16 hexadecimal digits, so the text and its terminator fit.
    char hex[24];
    const int digits =
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(entity->event_id));
    // %llX prints no leading zeros, so snprintf's return value is the count of significant digits:
    // 0xFFFFFFFFF has 9 and fails, 0x1000000000 has 10 and passes.
    if (digits > 9) return true;
    ZenkoLogger::Error(std::string("eventId格式错误！至少需要10位。当前EventId：") + hex +
                       "长度为：" + std::to_string(digits));
    return false;
}

}  // namespace NeboZenkoSDK_Common
