#include "sdk/schema/Base64.h"

#include <gtest/gtest.h>

#include "tests/sdk/schema/TestSupport.h"

namespace sdk::schema {
namespace {

using test::Bytes;

struct Base64Case {
    std::string bytes;
    std::string text;
};

TEST(Base64, EncodesAndDecodesCanonicalText) {
    const Base64Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {Bytes("FB FF"), "+/8="},
        {Bytes("00 00 00"), "AAAA"},
        {Bytes("FF FF FF"), "////"},
        {Bytes("01 02 03"), "AQID"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.text) << test::Hex(c.bytes);
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    const char* const cases[] = {
        "Zg=",        // not a whole group
        "Zm9",        // not a whole group
        "Zg=A",       // padding before a character
        "Z===",       // three padding characters
        "====",       // padding only
        "Zg==Zm8=",   // padding inside the text
        "Zh==",       // leftover bits not zero
        "Zm9=",       // leftover bits not zero
        "Zm9v\n",     // line break
        " Zm9v",      // space
        "Zm9v Zm9v",  // space between groups
        "Zm-v",       // URL-safe alphabet
        "Zm_v",       // URL-safe alphabet
        "Zm9\x80",    // not ASCII
    };
    for (const char* text : cases) EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
    EXPECT_EQ(Base64Decode(std::string_view("Zm\0v", 4)), std::nullopt);
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (std::size_t length = 0; length <= bytes.size(); length += 85) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(Base64Decode(Base64Encode(part)), part) << length;
    }
}

}  // namespace
}  // namespace sdk::schema
