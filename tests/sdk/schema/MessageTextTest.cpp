/*
 * Pins the exact text that ToText writes for a message: one line, JSON-like, with fixed spacing
 * and with unset fields left out. The table pairs message builders with expected strings and
 * covers number, enum, map, bytes and packed-message forms under the default options. The last
 * test sets TextOptions to hide chosen fields and to show the size of a packed value instead of
 * its content. The comparison is on whole strings, so a change of one space fails.
 */
#include "sdk/schema/MessageText.h"

#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "sdk/schema/DMAData.pb.h"
#include "sdk/schema/NeboMessageBase.pb.h"
#include "sdk/schema/ReqLogoutData.pb.h"
#include "sdk/schema/ReqPermissionData.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"
#include "sdk/schema/ReqShareData.pb.h"
#include "sdk/schema/ReqThirdAdjustData.pb.h"
#include "sdk/schema/ReqThirdAppsflyerData.pb.h"
#include "sdk/schema/ReqUploadImageData.pb.h"
#include "sdk/schema/RestAdStateInfoData.pb.h"
#include "sdk/schema/RestImageStatusData.pb.h"
#include "sdk/schema/RestLoginData.pb.h"
#include "sdk/schema/RestSDKConfigData.pb.h"
#include "tests/sdk/schema/TestSupport.h"

namespace sdk::schema {
namespace {

using google::protobuf::Message;
using test::Make;

// Pairs a builder with its expected text, so that rows of different message types fit into one
// table.
struct TextCase {
    const char* name;
    test::MessageBuilder build;
    const char* text;
};

TEST(MessageText, WritesTheDiagnosticForm) {
    const TextCase cases[] = {
        {"empty message", Make<BaseObj>([](BaseObj&) {}), "{ }"},
        {"launcher report", Make<BaseObj>([](BaseObj& m) {
             // The event id prints as a bare number, while the callback id prints in quotes, as
             // the 64-bit values further down do.
             m.set_eventid(1004);
             m.set_callbackid(1);
             m.mutable_basedata()->set_message("message");
             m.mutable_basedata()->mutable_resultdata()->PackFrom(ReqReportOldData());
         }),
         R"({ "eventId": 1004, "callbackId": "1", "baseData": { "message": "message", )"
         R"("resultData": { "@type": "type.googleapis.com/ReqReportOldData", "@value": "" } } })"},
        {"packed request with a value", Make<Result>([](Result& m) {
             // The packed request is not expanded into its fields: its type URL is written,
             // followed by its serialized bytes in base64. An empty request, as in the row before,
             // gives an empty string.
             ReqReportOldData request;
             (*request.mutable_extra())["message"] = "Failed";
             m.mutable_resultdata()->PackFrom(request);
         }),
         R"({ "resultData": { "@type": "type.googleapis.com/ReqReportOldData", )"
         R"("@value": "EhEKB21lc3NhZ2USBkZhaWxlZA==" } })"},
        {"present empty sub-message",
         Make<RestLoginData>([](RestLoginData& m) { m.mutable_userinfo(); }),
         R"({ "userInfo": { } })"},
        {"map", Make<ReqReportOldData>([](ReqReportOldData& m) {
             (*m.mutable_extra())["message"] = "Failed";
         }),
         R"({ "extra": { "message": "Failed" } })"},
        {"map entries ordered by key", Make<ReqThirdAppsflyerData>([](ReqThirdAppsflyerData& m) {
             (*m.mutable_intmap())["b"] = 2;
             (*m.mutable_intmap())["a"] = 1;
             (*m.mutable_longmap())["x"] = 5;
             (*m.mutable_boolmap())["t"] = true;
         }),
         R"({ "intMap": { "a": 1, "b": 2 }, "longMap": { "x": "5" }, "boolMap": { "t": true } })"},
        {"named enumeration value",
         Make<ReqLogoutData>([](ReqLogoutData& m) { m.set_logouttype(CLEAR_ACCOUNT); }),
         R"({ "logoutType": "CLEAR_ACCOUNT" })"},
        {"unnamed enumeration value", Make<ReqLogoutData>([](ReqLogoutData& m) {
             // The enum has no name for 3, yet the field can hold it, so the text falls back to
             // the bare number and the value is not lost.
             m.set_logouttype(static_cast<LogoutType>(3));
         }),
         R"({ "logoutType": 3 })"},
        {"enumeration field named like its type",
         Make<RestSDKConfigData>([](RestSDKConfigData& m) { m.set_environment(RELEASE); }),
         R"({ "Environment": "RELEASE" })"},
        {"capitalised field name",
         Make<RestAdStateInfoData>([](RestAdStateInfoData& m) { m.set_adstate(ON_SHOW); }),
         R"({ "AdState": "ON_SHOW" })"},
        {"snake-case names", Make<DMAData>([](DMAData& m) {
             // Printed names drop each underscore and capitalise the letter after it, so
             // ad_user_data becomes adUserData. A capital at the start is kept, as AdState and
             // Environment show in the rows before.
             m.set_eea("1");
             m.set_ad_personalization("x");
             m.set_ad_user_data("y");
         }),
         R"({ "eea": "1", "adPersonalization": "x", "adUserData": "y" })"},
        {"bytes and snake-case list", Make<ReqShareData>([](ReqShareData& m) {
             m.set_imagedata(test::Bytes("01 02 03"));
             m.set_hashtag_ids("h");
             // An empty element still counts as a list entry and is printed, unlike a single text
             // field that holds its empty default.
             m.add_footer_image_urls("");
             m.add_footer_image_urls("a");
         }),
         R"({ "imageData": "AQID", "hashtagIds": "h", "footerImageUrls": [ "", "a" ] })"},
        {"list", Make<ReqPermissionData>([](ReqPermissionData& m) { m.add_permissions("a"); }),
         R"({ "permissions": [ "a" ] })"},
        {"64-bit and text actor ids", Make<RestImageStatusData>([](RestImageStatusData& m) {
             // This id does not fit in 32 bits. Quotes keep such values exact for readers that
             // store numbers as doubles, while the 32-bit status below stays bare.
             m.set_actorid(12345678901);
             m.set_status(-1);
         }),
         R"({ "actorId": "12345678901", "status": -1 })"},
        {"text actor id",
         Make<ReqUploadImageData>([](ReqUploadImageData& m) { m.set_actorid("007"); }),
         R"({ "actorId": "007" })"},
        {"doubles", Make<ReqThirdAppsflyerData>([](ReqThirdAppsflyerData& m) {
             // Finite doubles use a short form, so 1.0 prints as 1 and 0.1 keeps one digit. NaN
             // and the infinities have no JSON number form and become quoted words. The keys come
             // out sorted, so inf precedes nan although it is inserted later.
             m.set_payrevenue(0.1);
             (*m.mutable_doublemap())["big"] = 1e21;
             (*m.mutable_doublemap())["nan"] = std::numeric_limits<double>::quiet_NaN();
             (*m.mutable_doublemap())["inf"] = std::numeric_limits<double>::infinity();
             (*m.mutable_doublemap())["ninf"] = -std::numeric_limits<double>::infinity();
             (*m.mutable_doublemap())["one"] = 1.0;
         }),
         R"({ "payRevenue": 0.1, "doubleMap": { "big": 1e+21, "inf": "Infinity", "nan": "NaN", )"
         R"("ninf": "-Infinity", "one": 1 } })"},
        {"negative zero is set",
         Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) { m.set_payrevenue(-0.0); }),
         R"({ "payRevenue": -0 })"},
        {"escapes", Make<Result>([](Result& m) {
             m.set_message(std::string("q\"b\\n\n\t\x01\x7f\xe4\xb8\xad", 12));
         }),
         "{ \"message\": \"q\\\"b\\\\n\\n\\t\\u0001\x7f\xe4\xb8\xad\" }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToText(*c.build()), c.text);
    }
}

TEST(MessageText, MasksChosenFieldsAndCountsPackedBytes) {
    RestLoginData login;
    UserData* user = login.mutable_userinfo();
    user->set_session("secret");
    user->set_username("ann");
    // Setting a value inside the sub-message gives the mask something to hide: the expected text
    // must show no trace of suc.
    user->mutable_u8token()->set_suc(true);
    TextOptions options;
    // The predicate also reaches fields inside userInfo, which is itself not masked. It compares
    // schema names, which can differ from the printed ones when they contain underscores.
    options.isMasked = [](const google::protobuf::FieldDescriptor& field) {
        return field.name() == "session" || field.name() == "u8token";
    };
    // The mask is written as quoted text whatever the field's type, so a masked sub-message
    // becomes a string and its content is not visited.
    options.mask = "<hidden>";
    EXPECT_EQ(
        ToText(login, options),
        R"({ "userInfo": { "userName": "ann", "session": "<hidden>", "u8token": "<hidden>" } })");
    // A masked field that holds its default is still left out.
    user->clear_session();
    // The token stays in the text because a sub-message that is present counts as set, while the
    // cleared session is back at its default.
    EXPECT_EQ(ToText(login, options),
              R"({ "userInfo": { "userName": "ann", "u8token": "<hidden>" } })");

    Result result;
    ReqReportOldData request;
    (*request.mutable_extra())["message"] = "Failed";
    result.mutable_resultdata()->PackFrom(request);
    TextOptions sizes;
    // The serialized length replaces the base64 text as a bare number. Here the key takes 2 + 7
    // bytes and the value 2 + 6, which makes a map entry of 17, and the entry's own tag and length
    // bring it to 19.
    sizes.packedValueAsSize = true;
    EXPECT_EQ(
        ToText(result, sizes),
        R"({ "resultData": { "@type": "type.googleapis.com/ReqReportOldData", "@value": 19 } })");
}

}  // namespace
}  // namespace sdk::schema
