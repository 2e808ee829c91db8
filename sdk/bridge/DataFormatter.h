#pragma once
// Envelope formatters: what travels to and from the native SDK as text.
//
// The protobuf formatter (every call of the bridge) writes a BaseObj in the Protocol Buffers
// wire encoding and then as standard Base64 text (RFC 4648 alphabet, "=" padding, no line
// breaks); reading is strict and refuses anything else. The JSON formatter writes and reads the
// JSON path's transfer record. Deserialize throws MalformedAnswerError for a text that does not
// decode; the receive entry (ReceiveAnswer, ReceiveMessage.h) catches it, so a malformed answer
// is logged and dropped and never reaches a callback.
//
// Log lines go through ZenkoLogger without tag; an answer itself is shown by its size only.

#include <stdexcept>
#include <string>
#include <string_view>

#include "sdk/bridge/TransEntity.h"
#include "sdk/schema/NeboMessageBase.pb.h"

namespace NeboZenkoSDK_Common {

// An answer text that does not decode. The message names what failed, never the text itself.
class MalformedAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class IDataFormatter {
public:
    virtual ~IDataFormatter() = default;

    virtual std::string Serialize(const T& data) const = 0;
    // Throws MalformedAnswerError when `data` does not decode to a T.
    virtual T Deserialize(std::string_view data) const = 0;
};

class ProtobufFormatter : public IDataFormatter<BaseObj> {
public:
    // The Base64 text of the envelope's wire encoding. Throws std::length_error for an envelope
    // larger than the encoding allows (2 GiB).
    std::string Serialize(const BaseObj& data) const override;
    // Logs what it read on the way; a failure leaves after the first or the second line.
    BaseObj Deserialize(std::string_view data) const override;
};

class JsonFormatter : public IDataFormatter<TransEntity> {
public:
    // The record's JSON text, or "" when ValidateParams rejects it.
    std::string Serialize(const TransEntity& data) const override;
    // The record read from JSON text by the JSON helper.
    TransEntity Deserialize(std::string_view data) const override;

protected:
    // False, with an error line, for none and for an event id of fewer than ten hexadecimal
    // digits (below 0x1000000000).
    bool ValidateParams(const TransEntity* entity) const;
};

}  // namespace NeboZenkoSDK_Common
