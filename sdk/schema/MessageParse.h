#pragma once
// Building and parsing messages by type, by full name or from a descriptor.
//
// Every parse goes into a fresh message, and a failed parse yields no message at all, so a caller
// never sees a half-filled one. Full names are bare message names (the schema has no package):
// "ReqReportOldData", and "ReqReportData.ExtraMapsEntry" for a map entry.

#include <climits>
#include <concepts>
#include <memory>
#include <optional>
#include <string_view>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace sdk::schema {

template <class M>
concept GeneratedMessage = std::derived_from<M, google::protobuf::Message>;

// Parses `bytes` as an M; nothing when they are not a valid encoding of one.
template <GeneratedMessage M>
std::optional<M> Parse(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    std::optional<M> message(std::in_place);
    if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return std::nullopt;
    return message;
}

// Unpacks `any` as an M: nothing when the type URL names another type or the value does not parse.
template <GeneratedMessage M>
std::optional<M> Unpack(const google::protobuf::Any& any) {
    if (!any.Is<M>()) return std::nullopt;
    return Parse<M>(any.value());
}

// A new, empty message of the generated type with this full name; null when there is none.
std::unique_ptr<google::protobuf::Message> NewMessage(std::string_view fullName);

// A new, empty message of the generated type that `type` describes; null when `type` is not a
// descriptor of the generated pool.
std::unique_ptr<google::protobuf::Message> NewMessage(const google::protobuf::Descriptor& type);

// Parses `bytes` as a message of `type`; null when `type` has no generated class or the bytes do
// not parse.
std::unique_ptr<google::protobuf::Message> Parse(const google::protobuf::Descriptor& type,
                                                 std::string_view bytes);

// Unpacks `any` as a message of `type`; null when the type URL names another type, `type` has no
// generated class or the value does not parse.
std::unique_ptr<google::protobuf::Message> Unpack(const google::protobuf::Any& any,
                                                  const google::protobuf::Descriptor& type);

}  // namespace sdk::schema
