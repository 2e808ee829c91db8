#pragma once
// Value equality and hashing of messages, by the rules the SDK's peers use.
//
// Two messages are equal when they are of the same type, every field is equal and their unknown
// fields are equal. Scalars, enumerations and strings compare by value; doubles and floats by
// their bit pattern (NaN equals the same NaN, 0.0 differs from -0.0); message fields by these
// rules, an absent one equal only to an absent one; repeated fields element by element in order;
// maps by key, whatever their order. Unknown fields compare per field number, in the order they
// were read.
//
// Equal messages hash equal. The hash takes in every singular field that is present (for proto3
// scalars: that differs from the default, bit for bit), every repeated and map field (a map
// independent of its order) and the unknown fields.

#include <cstddef>

#include <google/protobuf/message.h>

namespace sdk::schema {

bool Equals(const google::protobuf::Message& a, const google::protobuf::Message& b);
std::size_t Hash(const google::protobuf::Message& message);

// For unordered containers of messages: std::unordered_set<BaseObj, MessageHash, MessageEqual>.
struct MessageHash {
    std::size_t operator()(const google::protobuf::Message& message) const { return Hash(message); }
};
struct MessageEqual {
    bool operator()(const google::protobuf::Message& a, const google::protobuf::Message& b) const {
        return Equals(a, b);
    }
};

}  // namespace sdk::schema
