/*
 * Checks that the text ZenkoLogFormUtil makes for the log masks credential values and keeps the
 * rest readable. Protobuf messages go through OfMessage, JSON or loose text through OfJson, and
 * raw envelopes through OfRaw. The message tests fill fields by reflection, so they follow
 * kCredentialFields and the schema descriptors instead of naming fields by hand. The JSON tests
 * are tables of input and exact output, since OfJson edits the text in place and must leave
 * spacing, escapes and broken syntax as they came.
 */
#include "sdk/bridge/ZenkoLogFormUtil.h"

#include <google/protobuf/any.pb.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <string>

#include "log_form_test.pb.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageBase.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"

namespace {

using NeboZenkoSDK_Common::ZenkoLogFormUtil;

// Has no quote, backslash or control character, so JSON escaping could not change it and a plain
// find() sees it wherever it is printed as text.
constexpr std::string_view kSecret = "s3cr3t-VALUE";

// Sets the credential field `name` of `m` to kSecret through reflection, so the table below
// needs no code per field.
void SetField(google::protobuf::Message& m, std::string_view name, std::string_view value) {
    const auto* field = m.GetDescriptor()->FindFieldByName(std::string(name));
    // ASSERT_NE returns from this helper only, not from the calling test. It keeps the null
    // descriptor away from SetString; the caller then goes on with the field unset, and its count
    // of masked values comes out short.
    ASSERT_NE(field, nullptr) << name;
    m.GetReflection()->SetString(&m, field, std::string(value));
}

// Puts each credential name in four places: a nested message, a repeated message, a map key and a
// message packed in an Any. Masking has to work by name at any depth, and a map entry has no field
// descriptor of its own name, so its key must be compared instead.
TEST(LogForm, EveryCredentialFieldOfAMessageIsMaskedWherever) {
    for (std::string_view name : ZenkoLogFormUtil::kCredentialFields) {
        LogFormEnvelope envelope;
        envelope.set_eventid(201);
        SetField(*envelope.mutable_inner(), name, kSecret);
        SetField(*envelope.add_items(), name, kSecret);
        (*envelope.mutable_extra())[std::string(name)] = std::string(kSecret);
        // The packed copy is printed as a type and a byte count, so it adds no masked entry. That
        // is why four places give a count of 3 below.
        LogFormCredentials packed;
        SetField(packed, name, kSecret);
        envelope.mutable_payload()->PackFrom(packed);

        const std::string text = ZenkoLogFormUtil::OfMessage(envelope);
        EXPECT_EQ(text.find(kSecret), std::string::npos) << name << ": " << text;
        // Spells the exact layout OfMessage writes, with one space after the colon. A change of
        // that spacing makes the count 0 even when the masking still works.
        const std::string masked = "\"" + std::string(name) + "\": \"***\"";
        // inner, items[0] and the map entry
        std::size_t count = 0;
        // Searching again from at + 1 steps past the match just found; starting at the same
        // position would find it forever.
        for (auto at = text.find(masked); at != std::string::npos; at = text.find(masked, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, 3u) << name << ": " << text;
    }
}

// Pins the whole layout of OfMessage in one string. The fields come out in an order of their own,
// not the order of the setters: the payload is set last but printed third, and token comes before
// userName.
TEST(LogForm, MessageTextFormShowsOtherFieldsAndPackedBytesByCount) {
    LogFormEnvelope envelope;
    envelope.set_eventid(1004);
    envelope.mutable_inner()->set_username("ann \"a\"");
    envelope.mutable_inner()->set_amount(12);
    envelope.mutable_inner()->set_token("t");
    envelope.set_kind(LogFormEnvelope::LOGIN);
    envelope.add_tags("x");
    envelope.add_tags("y");
    // Bytes fields are shown as Base64: the three bytes 01 02 03 become the four characters AQID.
    envelope.set_raw("\x01\x02\x03");
    envelope.set_ratio(0.5);
    envelope.set_flag(true);
    LogFormCredentials packed;
    packed.set_session("abc");
    envelope.mutable_payload()->PackFrom(packed);
    // The expected @value is taken from the message itself, so the test holds whatever field
    // numbers and lengths make up the packed bytes.
    const std::size_t packedSize = packed.ByteSizeLong();

    // The amount 12 is expected in quotes, as the protobuf JSON mapping writes 64-bit integers,
    // while eventId, ratio and flag are bare. The enum is shown by its name, and the quotes inside
    // the user name are escaped.
    EXPECT_EQ(
        ZenkoLogFormUtil::OfMessage(envelope),
        "{ \"eventId\": 1004, \"inner\": { \"token\": \"***\", \"userName\": \"ann \\\"a\\\"\", "
        "\"amount\": \"12\" }, \"payload\": { \"@type\": "
        "\"type.googleapis.com/LogFormCredentials\", \"@value\": " +
            std::to_string(packedSize) +
            " }, \"raw\": \"AQID\", \"kind\": \"LOGIN\", \"tags\": [ \"x\", \"y\" ], "
            "\"ratio\": 0.5, \"flag\": true }");
    // Unset fields are left out altogether, so a default message gives just the braces with one
    // space between.
    EXPECT_EQ(ZenkoLogFormUtil::OfMessage(LogFormEnvelope{}), "{ }");
}

TEST(LogForm, CredentialsInJsonTextAreMasked) {
    // A pair whose two texts are equal states that OfJson must leave that input alone.
    struct Case {
        std::string_view text;
        std::string_view masked;
    };
    // String values keep their quotes around the mask, but numbers and objects are replaced whole
    // by a bare ***, so the result need not be valid JSON. Within escaped JSON the closing quote
    // must be found at the same escape depth, or the mask would stop early and leave part of the
    // value. The @value text AQIDBA== has 8 characters, 2 of them padding, which makes 8 / 4 * 3 -
    // 2 = 4 bytes.
    const Case cases[] = {
        // the library's compact form, the fallback writer's form, indented text
        {R"({"session":"abc","level":2})", R"({"session":"***","level":2})"},
        {R"({"thirdAppSecret" : "a\"b\\","msg" : "ok"})",
         R"({"thirdAppSecret" : "***","msg" : "ok"})"},
        {"{\n  \"captcha\": \"1234\"\n}", "{\n  \"captcha\": \"***\"\n}"},
        // every name, each in its own line
        {R"({"token":"1","u8token":"2","clientToken":"3","purchaseToken":"4"})",
         R"({"token":"***","u8token":"***","clientToken":"***","purchaseToken":"***"})"},
        // values that are not strings
        {R"({"token":12345,"x":1})", R"({"token":***,"x":1})"},
        {R"({"session":{"id":"abc"},"x":1})", R"({"session":***,"x":1})"},
        // JSON held in a JSON string, once and twice escaped
        {R"({"result":"{\"token\":\"abc\",\"n\":1}"})",
         R"({"result":"{\"token\":\"***\",\"n\":1}"})"},
        {R"({"a":"{\"b\":\"{\\\"session\\\":\\\"x\\\\\\\"y\\\"}\"}"})",
         R"({"a":"{\"b\":\"{\\\"session\\\":\\\"***\\\"}\"}"})"},
        // text around JSON, as in a log line, and text that is not valid JSON
        {R"(Parameter data:{"token":"abc"} done)", R"(Parameter data:{"token":"***"} done)"},
        {R"({"token" : "abc", kind : Login})", R"({"token" : "***", kind : Login})"},
        // packed bytes become their count
        {R"({"@type":"type.googleapis.com/X","@value":"AQIDBA=="})",
         R"({"@type":"type.googleapis.com/X","@value":4})"},
        // names that only contain a credential name, or values equal to one, stay
        {R"({"mytoken":"abc","tokens":"d","kind":"token"})",
         R"({"mytoken":"abc","tokens":"d","kind":"token"})"},
        {"token: abc", "token: abc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZenkoLogFormUtil::OfJson(c.text), c.masked) << c.text;
    }
}

// Keys are compared by the name they spell once their escapes are undone, at every level of
// JSON held in JSON strings, and a value that never ends is masked to the end of the text.
TEST(LogForm, CredentialsAreFoundByTheNameTheirKeysSpell) {
    struct Case {
        std::string_view text;
        std::string_view masked;
    };
    const Case cases[] = {
        {R"({"\u0073ession":"abc","n":1})", R"({"\u0073ession":"***","n":1})"},
        {R"({"tok\u0065n":12})", R"({"tok\u0065n":***})"},
        {R"({"\u0040value":"AQID"})", R"({"\u0040value":3})"},
        {R"({"r":"{\"\\u0073ession\":\"abc\"}"})", R"({"r":"{\"\\u0073ession\":\"***\"}"})"},
        {R"({"clie\/ntToken":"abc"})", R"({"clie\/ntToken":"abc"})"},  // spells clie/ntToken
        {R"({"\u0074oken" : "abc", "\x":"y"})", R"({"\u0074oken" : "***", "\x":"y"})"},
        // values that never end
        {R"({"session":"S3CR3T)", R"({"session":"***)"},
        {R"({"a":"{\"token\":\"S3\\\"CR3T)", R"({"a":"{\"token\":\"***)"},
        {R"({"token":{"a":[1,{"b":"S3CR3T)", R"({"token":***)"},
        // a bracket inside a string does not end the value
        {R"({"token":{"a":"}","b":"S3CR3T"},"x":1})", R"({"token":***,"x":1})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZenkoLogFormUtil::OfJson(c.text), c.masked) << c.text;
    }
}

// The JSON library's parse errors quote the text where they stopped, without its key.
TEST(LogForm, ParseErrorsDoNotQuoteTheTextTheyStoppedAt) {
    // Each text makes the parser stop for another reason: an unclosed string, a control character
    // inside a string, a bare word, text after the end of the object, and a literal that begins
    // like true but goes on differently.
    const std::string_view broken[] = {
        R"({"session":"S3CR3T)",   "{\"session\":\"S3CR3T\x01\"}", R"({"token":S3CR3T})",
        R"({"token":"a"} S3CR3T)", R"({"token": tS3CR3T})",
    };
    for (std::string_view text : broken) {
        std::string message;
        try {
            const nlohmann::json parsed = nlohmann::json::parse(text);
            // Reached only if a text parses after all. The message then stays empty, so the
            // ASSERT_NE below ends the test as well.
            ADD_FAILURE() << "parsed: " << parsed.dump();
        } catch (const nlohmann::json::parse_error& e) {
            message = e.what();
        }
        // Makes sure the library still quotes what it read last. Without this a change in its
        // wording would leave nothing to mask, and the check for the missing value would pass for
        // no reason.
        ASSERT_NE(message.find("last read: '"), std::string::npos) << message;
        // The added line stands for later log text: the mask must end at the quoted piece and not
        // run on to the end of the input.
        const std::string masked = ZenkoLogFormUtil::OfJson("error:" + message + "\nnext line");
        EXPECT_EQ(masked.find("S3CR3T"), std::string::npos) << masked;
        EXPECT_NE(masked.find("last read: '***'"), std::string::npos) << masked;
        EXPECT_TRUE(masked.ends_with("\nnext line")) << masked;
    }
    // The quoted piece holds an opening double quote that is never closed. The mask must still
    // stop at the single quote, so that the expectation after it stays readable.
    EXPECT_EQ(
        ZenkoLogFormUtil::OfJson("syntax error - x; last read: '\"S3'; expected end of input"),
        "syntax error - x; last read: '***'; expected end of input");
}

// The JSON init callbacks share one record; after the token-update callback type its parameter
// is the token itself.
TEST(LogForm, TheTokenUpdateRecordsParameterIsMasked) {
    struct Case {
        std::string_view text;
        std::string_view masked;
    };
    // The type may be given by name or as the number 4, and the number is compared whole: 44
    // begins with 4 but its parameter stays. The parameter has to be the very next key, so one
    // unrelated key between the two is enough to leave it unmasked.
    const Case cases[] = {
        {R"({"callbackType":"onUpdateTokenCallback","parameter":"t0k"})",
         R"({"callbackType":"onUpdateTokenCallback","parameter":"***"})"},
        {R"({"callbackType" : "onUpdateTokenCallback","parameter" : "t0k"})",
         R"({"callbackType" : "onUpdateTokenCallback","parameter" : "***"})"},
        {"{\n    \"callbackType\": \"onUpdateTokenCallback\",\n    \"parameter\": \"t0k\"\n}",
         "{\n    \"callbackType\": \"onUpdateTokenCallback\",\n    \"parameter\": \"***\"\n}"},
        {R"({"callbackType":4,"parameter":"t0k"})", R"({"callbackType":4,"parameter":"***"})"},
        {R"({"x":"{\"callbackType\":\"onUpdateTokenCallback\",\"parameter\":\"t0k\"}"})",
         R"({"x":"{\"callbackType\":\"onUpdateTokenCallback\",\"parameter\":\"***\"}"})"},
        // other callback types, and a parameter that does not follow the type, stay
        {R"({"callbackType":"onAuthCallback","parameter":{"age":20}})",
         R"({"callbackType":"onAuthCallback","parameter":{"age":20}})"},
        {R"({"callbackType":44,"parameter":1})", R"({"callbackType":44,"parameter":1})"},
        {R"({"callbackType":"onUpdateTokenCallback","x":1,"parameter":2})",
         R"({"callbackType":"onUpdateTokenCallback","x":1,"parameter":2})"},
        {R"({"parameter":"p"})", R"({"parameter":"p"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZenkoLogFormUtil::OfJson(c.text), c.masked) << c.text;
    }
}

// Shapes that once made the scan start again at every key: each masks in one pass over the
// text, so these finish (the old scan needed hours for them).
TEST(LogForm, ValuesThatNeverEndAreMaskedInOnePass) {
    auto repeat = [](std::string_view piece, std::size_t times) {
        std::string text;
        text.reserve(piece.size() * times);
        for (std::size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    // With 200'000 pieces of 9 characters the first text is 1.8 million characters long. Reading
    // to the end again for each key would take about 200'000 * 900'000 = 1.8 * 10^11 steps,
    // against 1.8 million for one pass.
    constexpr std::size_t kTimes = 200'000;
    // The first object is never closed, so its value takes in all the later keys and a single mask
    // replaces everything after the first colon.
    const std::string brackets = repeat(R"("token":{)", kTimes);
    EXPECT_EQ(ZenkoLogFormUtil::OfJson(brackets), R"("token":***)");
    // The same shape one escape level down: the keys sit inside an unfinished JSON string, and the
    // first session value reaches to the end of the text.
    const std::string nested = "{\"a\":\"" + repeat(R"(\"session\":[\"x\",)", kTimes);
    EXPECT_EQ(ZenkoLogFormUtil::OfJson(nested), R"({"a":"\"session\":***)");
    const std::string packed = repeat(R"("@value":{"@value":")", kTimes);
    EXPECT_EQ(ZenkoLogFormUtil::OfJson(packed).find("AQID"), std::string::npos);
    // The opening quote of each piece closes the string of the piece before. No parameter key ever
    // follows a type, so the text must come back unchanged.
    const std::string types = repeat(R"("callbackType":"onUpdateTokenCallback)", kTimes);
    EXPECT_EQ(ZenkoLogFormUtil::OfJson(types), types);
}

// Every credential field of every message of the SDK schema, whatever its type.
TEST(LogForm, EveryCredentialFieldOfTheSdkSchemaIsMasked) {
    std::set<std::string> seen;
    // The macro is a comma-separated list of proto file names; the loop below cuts it at the
    // commas.
    std::stringstream files(SDK_SCHEMA_FILES);
    std::size_t fileCount = 0;
    for (std::string name; std::getline(files, name, ',');) {
        // The generated pool knows only the files whose generated code is linked into this binary,
        // so a null here means that the list and the linked schema differ.
        const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(name);
        ASSERT_NE(file, nullptr) << name;
        ++fileCount;
        for (int m = 0; m < file->message_type_count(); ++m) {
            const auto& type = *file->message_type(m);
            for (int f = 0; f < type.field_count(); ++f) {
                const auto& field = *type.field(f);
                if (!ZenkoLogFormUtil::IsCredentialField(field.name())) continue;
                seen.insert(field.name());
                auto message = sdk::schema::NewMessage(type);
                ASSERT_NE(message, nullptr) << type.full_name();
                const auto& reflection = *message->GetReflection();
                // String and bytes fields both have this C++ type, so one branch fills either.
                if (field.cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_STRING) {
                    reflection.SetString(message.get(), &field, std::string(kSecret));
                } else {
                    // A credential field must be a string or a message. One of another type stops
                    // the test here, because MutableMessage must not be called on it, and needs a
                    // branch of its own.
                    ASSERT_EQ(field.cpp_type(), google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE);
                    auto* inner = reflection.MutableMessage(message.get(), &field);
                    for (int i = 0; i < inner->GetDescriptor()->field_count(); ++i) {
                        const auto* sub = inner->GetDescriptor()->field(i);
                        // SetString takes singular fields only, so repeated strings are passed
                        // over.
                        if (sub->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_STRING &&
                            !sub->is_repeated()) {
                            inner->GetReflection()->SetString(inner, sub, std::string(kSecret));
                        }
                    }
                }
                const std::string text = ZenkoLogFormUtil::OfMessage(*message);
                EXPECT_EQ(text.find(kSecret), std::string::npos)
                    << type.full_name() << ": " << text;
                // A credential that is a message is expected as one "***" too, not as an object
                // with masked members. The printed key is the JSON name, which can differ from the
                // proto name used for the lookup.
                EXPECT_NE(text.find("\"" + field.json_name() + "\": \"***\""), std::string::npos)
                    << type.full_name() << ": " << text;
            }
        }
    }
    // Guards against a shortened list, which would let the loop pass while checking less. The
    // number has to change along with the set of schema files.
    EXPECT_EQ(fileCount, 86u);
    // The set holds each name once however many messages use it. Equal sizes mean that no
    // credential name is listed without a schema field that carries it.
    EXPECT_EQ(seen.size(), ZenkoLogFormUtil::kCredentialFields.size());
}

// Inside the envelope the request is packed in an Any, so even its harmless entry is reduced to a
// byte count. Printed directly, the same request shows its map, and only the value under the
// credential key is masked.
TEST(LogForm, EnvelopeShowsThePackedRequestByItsSize) {
    ReqReportOldData request;
    (*request.mutable_extra())["message"] = "Failed";
    (*request.mutable_extra())["token"] = "abc";
    BaseObj envelope;
    envelope.set_eventid(1006);
    envelope.set_callbackid(1);
    envelope.mutable_basedata()->set_message("message");
    envelope.mutable_basedata()->mutable_resultdata()->PackFrom(request);
    EXPECT_EQ(ZenkoLogFormUtil::OfMessage(envelope),
              "{ \"eventId\": 1006, \"callbackId\": \"1\", \"baseData\": { \"message\": "
              "\"message\", \"resultData\": { \"@type\": "
              "\"type.googleapis.com/ReqReportOldData\", \"@value\": " +
                  std::to_string(request.ByteSizeLong()) + " } } }");
    EXPECT_EQ(ZenkoLogFormUtil::OfMessage(request),
              "{ \"extra\": { \"message\": \"Failed\", \"token\": \"***\" } }");
}

TEST(LogForm, RawEnvelopesShowTheirSizeOnly) {
    // The number is the length of the Base64 text, not of its content: these 24 characters would
    // decode to 24 / 4 * 3 - 2 = 16 bytes.
    EXPECT_EQ(ZenkoLogFormUtil::OfRaw("COwHEAEaMRIHbWVzc2FnZQ=="), "24");
    EXPECT_EQ(ZenkoLogFormUtil::OfRaw(""), "0");
}

}  // namespace
