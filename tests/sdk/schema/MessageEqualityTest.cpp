/*
 * Pins what Equals and Hash treat as the same message. Small builders make messages from values or
 * from raw wire bytes, a table pairs them with the expected answer, and one loop checks each pair
 * in both directions and compares the hashes of equal pairs. Further tests check that the hash
 * reacts to field values, list order and unknown fields, and that both functors work together as
 * the policy of an unordered set.
 */
#include "sdk/schema/MessageEquality.h"

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_set>

#include <gtest/gtest.h>

#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageBase.pb.h"
#include "sdk/schema/ReqLoginData.pb.h"
#include "sdk/schema/ReqPayData.pb.h"
#include "sdk/schema/ReqShareData.pb.h"
#include "sdk/schema/ReqThirdAdjustData.pb.h"
#include "sdk/schema/ReqThirdAppsflyerData.pb.h"
#include "sdk/schema/RestLoginData.pb.h"
#include "tests/sdk/schema/TestSupport.h"

namespace sdk::schema {
namespace {

using google::protobuf::Message;
using test::Bytes;

// Builds a NaN with chosen low bits by filling the exponent and adding the payload to the
// mantissa. The payload must be nonzero and fit in the low 52 bits: zero would give infinity, and
// a larger value would spill into the exponent or sign. Payload 1 gives the bits
// 0x7FF0000000000001.
double NaNWithPayload(std::uint64_t payload) {
    const std::uint64_t bits = 0x7FF0000000000000ULL | payload;
    double value;
    // Copying the bytes keeps the exact bit pattern; a numeric conversion of the integer would
    // give a large ordinary number instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ReqThirdAdjustData Revenue(double value) {
    ReqThirdAdjustData message;
    message.set_payrevenue(value);
    return message;
}

// Writes the entries in the order given, so two calls can fill the same map in different orders. A
// repeated key keeps its last value.
ReqThirdAppsflyerData Maps(std::initializer_list<std::pair<const char*, double>> entries) {
    ReqThirdAppsflyerData message;
    for (const auto& [key, value] : entries) (*message.mutable_doublemap())[key] = value;
    return message;
}

UserData Users(std::initializer_list<const char*> names) {
    UserData message;
    for (const char* name : names) message.add_binduserlist(name);
    return message;
}

// Parses hex text into a message, which is how the table gets fields that the schema does not
// know. A failed parse is reported but does not stop the test, so a default M is returned to keep
// the pointer valid for the loop. The hex goes into the failure text because the table is built
// before any case name is traced.
template <class M>
std::shared_ptr<const Message> Parsed(const char* hex) {
    auto message = Parse<M>(Bytes(hex));
    EXPECT_TRUE(message) << hex;
    return std::make_shared<M>(message ? *message : M());
}

// Takes its argument by value, so one local message can serve several table rows, each with its
// own copy.
template <class M>
std::shared_ptr<const Message> Shared(M message) {
    return std::make_shared<M>(std::move(message));
}

// Holds both sides through the Message base class, so that one table can mix message types and
// even pair two different ones.
struct EqualityCase {
    const char* name;
    std::shared_ptr<const Message> a;
    std::shared_ptr<const Message> b;
    bool equal;
};

TEST(MessageEquality, FollowsTheValueRules) {
    RestLoginData withEmptyUser;
    // Calling the mutable accessor is enough to mark the sub-message as present, although nothing
    // is written into it.
    withEmptyUser.mutable_userinfo();
    RestLoginData withUser;
    withUser.mutable_userinfo()->set_mobile("1");
    RestLoginData withOtherUser;
    withOtherUser.mutable_userinfo()->set_mobile("2");
    ReqShareData image;
    image.set_imagedata(Bytes("01 02 03"));
    ReqShareData otherImage;
    otherImage.set_imagedata(Bytes("01 02 04"));
    BaseObj envelope;
    // Both packed requests are empty and serialize to no bytes, so the two envelopes differ only
    // in the type URL stored beside the value.
    envelope.mutable_basedata()->mutable_resultdata()->PackFrom(ReqLoginData());
    BaseObj otherEnvelope;
    otherEnvelope.mutable_basedata()->mutable_resultdata()->PackFrom(ReqPayData());

    // In the hex rows, 48 is the tag of field 9 as a varint, 4A the same field as
    // length-delimited, 4B and 4C the start and end of a group, and 50 field 10 as a varint. The
    // order of different unknown numbers does not count, so 48 05 50 06 equals 50 06 48 05, but
    // the order of values under one number does. Doubles compare by bits: equal NaNs match and the
    // two zeros do not.
    const EqualityCase cases[] = {
        {"two defaults", Shared(BaseObj()), Shared(BaseObj()), true},
        {"different types, both empty", Shared(ReqLoginData()), Shared(ReqPayData()), false},
        {"0.0 and -0.0", Shared(Revenue(0.0)), Shared(Revenue(-0.0)), false},
        {"-0.0 and -0.0", Shared(Revenue(-0.0)), Shared(Revenue(-0.0)), true},
        {"same NaN", Shared(Revenue(NaNWithPayload(1))), Shared(Revenue(NaNWithPayload(1))), true},
        {"other NaN", Shared(Revenue(NaNWithPayload(1))), Shared(Revenue(NaNWithPayload(2))),
         false},
        {"1.5 and 1.5", Shared(Revenue(1.5)), Shared(Revenue(1.5)), true},
        {"empty sub-message and none", Shared(withEmptyUser), Shared(RestLoginData()), false},
        {"equal sub-messages", Shared(withUser), Shared(withUser), true},
        {"different sub-messages", Shared(withUser), Shared(withOtherUser), false},
        {"maps in another order", Shared(Maps({{"a", 1}, {"b", 2}})),
         Shared(Maps({{"b", 2}, {"a", 1}})), true},
        {"maps with another value", Shared(Maps({{"a", 1}})), Shared(Maps({{"a", 2}})), false},
        {"maps with another key", Shared(Maps({{"a", 1}})), Shared(Maps({{"b", 1}})), false},
        {"map with one entry more", Shared(Maps({{"a", 1}})), Shared(Maps({{"a", 1}, {"b", 1}})),
         false},
        {"lists in the same order", Shared(Users({"a", "b"})), Shared(Users({"a", "b"})), true},
        {"lists in another order", Shared(Users({"a", "b"})), Shared(Users({"b", "a"})), false},
        {"empty list and one empty text", Shared(Users({})), Shared(Users({""})), false},
        {"equal bytes", Shared(image), Shared(image), true},
        {"different bytes", Shared(image), Shared(otherImage), false},
        {"packed requests of different types", Shared(envelope), Shared(otherEnvelope), false},
        {"same unknown fields", Parsed<BaseObj>("08 01 48 05"), Parsed<BaseObj>("08 01 48 05"),
         true},
        {"unknown field and none", Parsed<BaseObj>("08 01 48 05"), Parsed<BaseObj>("08 01"), false},
        {"different unknown values", Parsed<BaseObj>("48 05"), Parsed<BaseObj>("48 06"), false},
        {"unknown value of another wire type", Parsed<BaseObj>("48 05"),
         Parsed<BaseObj>("4A 01 05"), false},
        {"unknown fields read in another number order", Parsed<BaseObj>("48 05 50 06"),
         Parsed<BaseObj>("50 06 48 05"), true},
        {"repeated unknown field in another order", Parsed<BaseObj>("48 05 48 06"),
         Parsed<BaseObj>("48 06 48 05"), false},
        {"unknown groups", Parsed<BaseObj>("4B 08 01 4C"), Parsed<BaseObj>("4B 08 01 4C"), true},
        {"different unknown groups", Parsed<BaseObj>("4B 08 01 4C"), Parsed<BaseObj>("4B 08 02 4C"),
         false},
        {"unknown fields inside a sub-message", Parsed<BaseObj>("1A 02 48 05"),
         Parsed<BaseObj>("1A 00"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Equals(*c.a, *c.b), c.equal);
        EXPECT_EQ(Equals(*c.b, *c.a), c.equal);
        // A message must equal itself even when it holds a NaN, which the == operator on doubles
        // would deny.
        EXPECT_TRUE(Equals(*c.a, *c.a));
        // Hashes are compared for equal pairs only, since unequal messages are allowed to collide.
        if (c.equal) {
            EXPECT_EQ(Hash(*c.a), Hash(*c.b));
        }
    }
}

TEST(MessageEquality, HashSeparatesCommonValues) {
    // Not a promise about hash values; a check that the hash looks at the fields at all.
    EXPECT_NE(Hash(Revenue(1.5)), Hash(Revenue(2.5)));
    EXPECT_NE(Hash(Revenue(0.0)), Hash(Revenue(-0.0)));
    // A hash that merely summed the elements would miss this difference, because list order is
    // part of equality.
    EXPECT_NE(Hash(Users({"a", "b"})), Hash(Users({"b", "a"})));
    EXPECT_NE(Hash(*Parsed<BaseObj>("48 05")), Hash(BaseObj()));
}

TEST(MessageEquality, WorksAsTheKeyOfAnUnorderedSet) {
    std::unordered_set<ReqThirdAppsflyerData, MessageHash, MessageEqual> set;
    set.insert(Maps({{"a", 1}, {"b", 2}}));
    // This is the first entry filled in the other order, so it must be found as a duplicate and
    // leave two elements. That needs a hash independent of map order, not just an equality that
    // is.
    set.insert(Maps({{"b", 2}, {"a", 1}}));
    set.insert(Maps({{"a", 1}}));
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace sdk::schema
