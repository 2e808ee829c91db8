#pragma once
// The one-line diagnostic text of a message, for log lines and test output.
//
// The form is the JSON mapping of the message: `{ "eventId": 1004, "callbackId": "1" }`. Fields
// that hold their default (and absent message fields) are left out; an empty message is "{ }".
// Field names are the JSON names (underscores dropped, the next letter upper-cased); 64-bit
// integers are quoted decimal text; doubles the shortest text that reads back to the same value
// ("NaN", "Infinity" and "-Infinity" quoted); enumeration values by their schema name, an unnamed
// number as the number; bytes as Base64; repeated fields as `[ a, b ]`; maps as objects, their
// entries ordered by key so that the text does not depend on the map's memory order; an `Any` as
// `{ "@type": <type URL>, "@value": <packed bytes in Base64> }`. Unknown fields are not shown.

#include <functional>
#include <string>
#include <string_view>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace sdk::schema {

struct TextOptions {
    // Fields whose value is replaced by `mask` (as a JSON string) wherever they occur, for texts
    // that must not show credentials. A field holding its default still does not appear.
    std::function<bool(const google::protobuf::FieldDescriptor&)> isMasked;
    std::string mask = "***";
    // Shows the packed bytes of every `Any` as their count (`"@value": 19`) instead of Base64.
    bool packedValueAsSize = false;
};

std::string ToText(const google::protobuf::Message& message, const TextOptions& options = {});

}  // namespace sdk::schema
