// Wire encodings of the schema: field numbers, types and tags as the native SDK reads them.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sdk/schema/Base64.h"
#include "sdk/schema/Event.pb.h"
#include "sdk/schema/MessageEquality.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageBase.pb.h"
#include "sdk/schema/ReqAdmobData.pb.h"
#include "sdk/schema/ReqCmpData.pb.h"
#include "sdk/schema/ReqCustomerData.pb.h"
#include "sdk/schema/ReqH5Data.pb.h"
#include "sdk/schema/ReqLoginData.pb.h"
#include "sdk/schema/ReqLogoutData.pb.h"
#include "sdk/schema/ReqPayData.pb.h"
#include "sdk/schema/ReqPermissionData.pb.h"
#include "sdk/schema/ReqQueryProductDetails.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"
#include "sdk/schema/ReqReportThinkingOldData.pb.h"
#include "sdk/schema/ReqSchemeUrlData.pb.h"
#include "sdk/schema/ReqShareData.pb.h"
#include "sdk/schema/ReqShowPrivacyData.pb.h"
#include "sdk/schema/ReqShowRegulatoryData.pb.h"
#include "sdk/schema/ReqTaInit.pb.h"
#include "sdk/schema/ReqTapLanguageData.pb.h"
#include "sdk/schema/ReqTapPublishMetaData.pb.h"
#include "sdk/schema/ReqThirdAdjustData.pb.h"
#include "sdk/schema/ReqThirdAppsflyerData.pb.h"
#include "sdk/schema/ReqThirdFacebookData.pb.h"
#include "sdk/schema/ReqThirdFirebaseData.pb.h"
#include "sdk/schema/ReqThirdTiktokData.pb.h"
#include "sdk/schema/ReqUploadImageData.pb.h"
#include "sdk/schema/ReqWeAd.pb.h"
#include "sdk/schema/ReqWeGameAdCallback.pb.h"
#include "sdk/schema/RestAdmobData.pb.h"
#include "sdk/schema/RestBindPhoneResultData.pb.h"
#include "sdk/schema/RestCmpData.pb.h"
#include "sdk/schema/RestCustomerCallBackData.pb.h"
#include "sdk/schema/RestImageStatusData.pb.h"
#include "sdk/schema/RestLoginData.pb.h"
#include "sdk/schema/RestPrivacyStatusData.pb.h"
#include "sdk/schema/RestPushStateData.pb.h"
#include "sdk/schema/RestQueryProductDetails.pb.h"
#include "sdk/schema/RestSDKConfigData.pb.h"
#include "sdk/schema/RestSDKPropertiesData.pb.h"
#include "sdk/schema/RestSendCaptchaData.pb.h"
#include "sdk/schema/RestShareCallBackData.pb.h"
#include "sdk/schema/RestShareData.pb.h"
#include "sdk/schema/RestTapSetAchievementData.pb.h"
#include "sdk/schema/RestTapUpdateGameData.pb.h"
#include "sdk/schema/RestThirdAdjustData.pb.h"
#include "sdk/schema/RestThirdAppsflyerData.pb.h"
#include "sdk/schema/RestU8ResultData.pb.h"
#include "tests/sdk/schema/TestSupport.h"

namespace sdk::schema {
namespace {

using google::protobuf::Message;
using test::Bytes;
using test::Hex;
using test::Make;

// The request envelope of the launcher's first hot-update report.
BaseObj LauncherReport() {
    BaseObj envelope;
    // The event id takes three bytes on the wire: tag 08, then 1004 as the varint EC 07, because
    // 1004 is 7 * 128 + 108 and the low seven bits go first.
    envelope.set_eventid(X_01_00_03_00003);
    envelope.set_callbackid(1);
    // The returned pointer refers to a message owned by the envelope, so it stays usable only
    // while the envelope lives. Calling the accessor also marks the field as present.
    Result* result = envelope.mutable_basedata();
    // Zero is the default of this field, so the call adds no bytes. It states the intended value
    // for the reader and leaves the expected text unchanged.
    result->set_result(0);
    result->set_message("message");
    // PackFrom stores the type URL and the serialized request. The request has no field set, so
    // its value is empty and just the URL is written: 20 characters of prefix plus 16 of message
    // name, 36 bytes, or 38 with tag and length.
    result->mutable_resultdata()->PackFrom(ReqReportOldData());
    return envelope;
}

// Pins the whole envelope byte for byte. The length adds up from the inside: the packed request
// takes 38 bytes, or 40 with its tag and length; the text "message" takes 9, so the result holds
// 49. Its tag and length make 51, and the event id (3) and callback id (2) bring the total to 56.
TEST(Envelope, LauncherReportHasTheAgreedBytes) {
    const std::string bytes = LauncherReport().SerializeAsString();
    EXPECT_EQ(bytes.size(), 56u);
    // Comparing the text form also covers the encoder: 56 bytes are 18 groups of three plus two
    // left over, so the text has 76 characters and ends in a single padding character.
    EXPECT_EQ(Base64Encode(bytes),
              "COwHEAEaMRIHbWVzc2FnZRomCiR0eXBlLmdvb2dsZWFwaXMuY29tL1JlcVJlcG9ydE9sZERhdGE=");
}

// Runs the opposite way from the previous test: text to bytes, bytes to envelope, packed value to
// request. The literal is repeated here instead of being produced by the encoder, so an error
// shared by both directions cannot cancel itself out.
TEST(Envelope, LauncherReportDecodesFromItsText) {
    const auto bytes = Base64Decode(
        "COwHEAEaMRIHbWVzc2FnZRomCiR0eXBlLmdvb2dsZWFwaXMuY29tL1JlcVJlcG9ydE9sZERhdGE=");
    // The ASSERT form stops the test here, since the next step dereferences the optional. The same
    // holds for the envelope and the request below.
    ASSERT_TRUE(bytes);
    const auto envelope = Parse<BaseObj>(*bytes);
    ASSERT_TRUE(envelope);
    EXPECT_TRUE(Equals(*envelope, LauncherReport()));
    // Checked as a bare number, so renumbering the enumerator used by LauncherReport fails here
    // even though both sides of the Equals call above would change together.
    EXPECT_EQ(envelope->eventid(), 1004);
    EXPECT_EQ(envelope->basedata().resultdata().type_url(), "type.googleapis.com/ReqReportOldData");
    const auto request = Unpack<ReqReportOldData>(envelope->basedata().resultdata());
    ASSERT_TRUE(request);
    // A size of zero shows that the unpacked request carries no set field and no unknown field,
    // which an empty packed value must give.
    EXPECT_EQ(request->ByteSizeLong(), 0u);
}

// One message and the bytes it must serialize to. The message comes from a callable so that a
// single array can hold cases of unrelated message types; the loop handles them through the common
// Message base.
struct EncodingCase {
    const char* name;
    test::MessageBuilder build;
    // Borrowed text that the case does not own. Where it comes from a std::string, that string
    // must outlive the array. An empty text means the message writes nothing.
    const char* hex;
};

// A negative int32 is sign-extended to 64 bits before it is written, so -1 is 64 one bits. Nine
// bytes carry seven bits apiece, 63 in total, and the tenth carries the last one, hence nine times
// FF and then 01.
const std::string kTen = "FF FF FF FF FF FF FF FF FF 01";  // -1 as a ten-byte varint

// The expected bytes are written by hand from field numbers and wire types, so renumbering or
// retyping a covered field fails even if a parse and a write still agree with each other. A tag is
// the field number times 8 plus the wire type: 08 is field 1 as a varint, 12 is field 2 with a
// length. From field 16 on, the tag itself needs two bytes. Each map in these cases holds a single
// entry, because the order of several entries on the wire is not fixed.
TEST(Encoding, MessagesHaveTheAgreedBytes) {
    // A map entry is a small nested message with the key as field 1 and the value as field 2. Its
    // length 0E is 14: three bytes for the key, one for the value's tag and ten for the value.
    // This string and the two below must be declared before the array, which keeps pointers into
    // them.
    const std::string minusOneInt = "2A 0E 0A 01 6B 10 " + kTen;
    const std::string minusOneCount = "60 " + kTen;
    // Shared by two cases, the event id and the 32-bit result code, since both are field 1 with a
    // varint value.
    const std::string minusOneEvent = "08 " + kTen;
    const EncodingCase cases[] = {
        // Envelope.
        {"empty envelope", Make<BaseObj>([](BaseObj&) {}), ""},
        {"empty result", Make<Result>([](Result&) {}), ""},
        {"envelope with an empty result", Make<BaseObj>([](BaseObj& m) { m.mutable_basedata(); }),
         "1A 00"},
        {"negative event id", Make<BaseObj>([](BaseObj& m) { m.set_eventid(-1); }),
         minusOneEvent.c_str()},
        {"unnamed event id", Make<BaseObj>([](BaseObj& m) { m.set_eventid(1021); }), "08 FD 07"},
        // Account.
        {"login with the first platform",
         Make<ReqLoginData>([](ReqLoginData& m) { m.set_logintype(KV); }), ""},
        {"logout clearing the account",
         Make<ReqLogoutData>([](ReqLogoutData& m) { m.set_logouttype(CLEAR_ACCOUNT); }), "08 02"},
        {"user mobile", Make<UserData>([](UserData& m) { m.set_mobile("1"); }), "82 01 01 31"},
        {"user real name", Make<UserData>([](UserData& m) { m.set_realname("1"); }), "7A 01 31"},
        {"user is channel", Make<UserData>([](UserData& m) { m.set_ischannel(true); }), "88 01 01"},
        {"user empty token", Make<UserData>([](UserData& m) { m.mutable_u8token(); }), "CA 01 00"},
        {"user bound list", Make<UserData>([](UserData& m) {
             // Strings in a repeated field are not packed together: every element brings its own
             // tag and length. BA 01 is the varint 186, which is 23 * 8 + 2, so this is field 23
             // with a length.
             m.add_binduserlist("a");
             m.add_binduserlist("b");
         }),
         "BA 01 01 61 BA 01 01 62"},
        {"user type list", Make<UserData>([](UserData& m) { m.add_usertypelist("a"); }),
         "C2 01 01 61"},
        {"login channel flag", Make<RestLoginData>([](RestLoginData& m) { m.set_ischannel(true); }),
         "10 01"},
        {"phone binding response",
         Make<RestBindPhoneResultData>([](RestBindPhoneResultData& m) { m.mutable_response(); }),
         "1A 00"},
        {"captcha response",
         Make<RestSendCaptchaData>([](RestSendCaptchaData& m) { m.mutable_response(); }), "12 00"},
        {"64-bit response code",
         Make<RestResponse>([](RestResponse& m) { m.set_code(int64_t{1} << 40); }),
         "08 80 80 80 80 80 20"},
        {"32-bit result code", Make<RestU8ResultData>([](RestU8ResultData& m) { m.set_code(-1); }),
         minusOneEvent.c_str()},
        // Tap.
        {"language VI", Make<ReqTapLanguageData>([](ReqTapLanguageData& m) { m.set_language(VI); }),
         "08 0E"},
        {"language ZH_HANT",
         Make<ReqTapLanguageData>([](ReqTapLanguageData& m) { m.set_language(ZH_HANT); }), "08 03"},
        {"publish video paths", Make<ReqTapPublishMetaData>([](ReqTapPublishMetaData& m) {
             m.add_videopaths("a");
             m.add_videopaths("b");
         }),
         "12 01 61 12 01 62"},
        {"achievement steps", Make<RestTapSetAchievementData>([](RestTapSetAchievementData& m) {
             // Uses a value beyond 32 bits to pin the width of the field. Bit 40 lies above five
             // groups of seven bits, so five bytes of 80 come first and the last byte holds bit 5,
             // which is 20. In a 32-bit field the value would be cut to zero and not written.
             m.set_currentsteps(int64_t{1} << 40);
         }),
         "28 80 80 80 80 80 20"},
        {"update cancelled",
         Make<RestTapUpdateGameData>([](RestTapUpdateGameData& m) { m.set_iscancel(true); }),
         "08 01"},
        // Payment.
        {"pay defaults", Make<ReqPayData>([](ReqPayData& m) {
             // Both enumerators have the number 0. A field without presence is left out when it
             // holds its default, so setting them explicitly gives the same empty output as not
             // setting them.
             m.set_paytype(SKU_TYPE_INAPP);
             m.set_platformtype(KV);
         }),
         ""},
        {"pay ratio", Make<ReqPayData>([](ReqPayData& m) { m.set_ratio(1); }), "80 01 01"},
        {"pay bank code", Make<ReqPayData>([](ReqPayData& m) { m.set_bankcode("x"); }),
         "82 02 01 78"},
        {"pay platform and type", Make<ReqPayData>([](ReqPayData& m) {
             // The two tags decode to fields 27 and 28: D8 01 is 216, or 27 * 8, and E0 01 is 224,
             // or 28 * 8. The values 6 and 1 pin the numbers of the two enumerators.
             m.set_platformtype(Apple);
             m.set_paytype(SKU_TYPE_SUBS);
         }),
         "D8 01 06 E0 01 01"},
        {"query one empty id",
         Make<ReqQueryProductDetails>([](ReqQueryProductDetails& m) { m.add_productids(""); }),
         "12 00"},
        {"details with one default product",
         Make<RestQueryProductDetails>([](RestQueryProductDetails& m) { m.add_productdetails(); }),
         "1A 00"},
        // Reporting.
        {"empty old report", Make<ReqReportOldData>([](ReqReportOldData&) {}), ""},
        {"failed old report", Make<ReqReportOldData>([](ReqReportOldData& m) {
             (*m.mutable_extra())["message"] = "Failed";
         }),
         "12 11 0A 07 6D 65 73 73 61 67 65 12 06 46 61 69 6C 65 64"},
        {"old report login success",
         Make<ReqReportOldData>([](ReqReportOldData& m) { m.set_thirdapploginsuccess(true); }),
         "D8 01 01"},
        {"old report register success",
         Make<ReqReportOldData>([](ReqReportOldData& m) { m.set_thirdappregistersuccess(true); }),
         "E0 01 01"},
        {"old report role create time",
         Make<ReqReportOldData>([](ReqReportOldData& m) { m.set_rolecreatetime(1); }), "80 01 01"},
        {"thinking parameters come last",
         Make<ReqReportThinkingOldData>([](ReqReportThinkingOldData& m) {
             (*m.mutable_paramsmaps())["k"] = "v";
             // Set after the map but written before it, because fields are written by number and
             // not in the order of the calls. 7A is field 15, the last number with a one-byte tag,
             // and 82 01 is field 16.
             m.set_thinkuserid("u");
         }),
         "7A 01 75 82 01 06 0A 01 6B 12 01 76"},
        {"analytics persistence",
         Make<ReqTaInit>([](ReqTaInit& m) { m.set_enablepersistence(true); }), "10 01"},
        // Attribution.
        {"empty sharing settings", Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) {
             // Calling the mutable accessor is enough to make a message field present, even if
             // nothing is set inside it. It is then written with length zero, which a receiver can
             // tell apart from a missing field.
             m.mutable_adjustthirdpartysharing();
         }),
         "82 01 00"},
        {"sharing enabled", Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) {
             m.mutable_adjustthirdpartysharing()->set_isenabled(true);
         }),
         "82 01 02 08 01"},
        {"granular option", Make<AdjustThirdPartySharing>([](AdjustThirdPartySharing& m) {
             m.add_granularoptions()->set_var1("p");
         }),
         "12 03 0A 01 70"},
        {"partner sharing setting", Make<AdjustThirdPartySharing>([](AdjustThirdPartySharing& m) {
             m.add_partnersharingsettings()->set_var3(true);
         }),
         "1A 02 18 01"},
        {"url suffixes keep empty elements", Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) {
             // An empty string is left out when it is a plain field, but as an element of a
             // repeated field it must be written. Dropping it would shift the later elements and
             // change the count, so the middle one appears as a tag with length 00.
             m.add_resolveurlsuffixarray("a");
             m.add_resolveurlsuffixarray("");
             m.add_resolveurlsuffixarray("b");
         }),
         "A2 01 01 61 A2 01 00 A2 01 01 62"},
        {"callback parameters", Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) {
             (*m.mutable_callbackparams())["k"] = "v";
         }),
         "32 06 0A 01 6B 12 01 76"},
        {"partner parameters", Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) {
             (*m.mutable_partnerparams())["k"] = "v";
         }),
         "3A 06 0A 01 6B 12 01 76"},
        {"adjust revenue",
         Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) { m.set_payrevenue(1.5); }),
         "11 00 00 00 00 00 00 F8 3F"},
        {"adjust tags 17 to 19", Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) {
             // All three fields are strings, so exchanged numbers would still parse without error
             // and merely put the text in the wrong field. The distinct values a, b and c make
             // such a swap visible.
             m.set_removekey("a");
             m.set_pushtoken("b");
             m.set_url("c");
         }),
         "8A 01 01 61 92 01 01 62 9A 01 01 63"},
        {"negative impression count",
         Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) { m.set_adimpressionscount(-1); }),
         minusOneCount.c_str()},
        {"attribution changed",
         Make<RestThirdAdjustCallBackData>(
             [](RestThirdAdjustCallBackData& m) { m.set_adfuntype(onAttributionChanged); }),
         "08 06"},
        {"event tracking succeeded",
         Make<RestThirdAdjustCallBackData>(
             [](RestThirdAdjustCallBackData& m) { m.set_adfuntype(EventTrackingSucceeded); }),
         ""},
        {"attribution cost",
         Make<AdjustAttribution>([](AdjustAttribution& m) { m.set_costamount(1); }), "50 01"},
        {"attribution in a callback",
         Make<RestThirdAdjustCallBackData>([](RestThirdAdjustCallBackData& m) {
             // The same attribution message is field 5 here (tag 2A) but field 4 in the state
             // message of the next case (tag 22). The inner bytes 50 01 are identical: field 10,
             // written as a varint.
             m.mutable_adjustattribution()->set_costamount(1);
         }),
         "2A 02 50 01"},
        {"attribution in the state", Make<RestThirdAdjustData>([](RestThirdAdjustData& m) {
             m.mutable_adjustattribution()->set_costamount(1);
         }),
         "22 02 50 01"},
        {"adjust enabled",
         Make<RestThirdAdjustData>([](RestThirdAdjustData& m) { m.set_isenabled(true); }), "30 01"},
        {"callback event id", Make<RestThirdAdjustCallBackData>([](RestThirdAdjustCallBackData& m) {
             // The outer length 03 covers the nested event: tag 32 for field 6, length 01 and the
             // character itself.
             m.mutable_adjustevent()->set_callbackid("c");
         }),
         "12 03 32 01 63"},
        // Outside event trackers.
        {"appsflyer int map", Make<ReqThirdAppsflyerData>([](ReqThirdAppsflyerData& m) {
             (*m.mutable_intmap())["k"] = 5;
         }),
         "2A 05 0A 01 6B 10 05"},
        {"appsflyer negative int map", Make<ReqThirdAppsflyerData>([](ReqThirdAppsflyerData& m) {
             (*m.mutable_intmap())["k"] = -1;
         }),
         minusOneInt.c_str()},
        {"appsflyer double map", Make<ReqThirdAppsflyerData>([](ReqThirdAppsflyerData& m) {
             (*m.mutable_doublemap())["k"] = 0.5;
         }),
         "42 0C 0A 01 6B 11 00 00 00 00 00 00 E0 3F"},
        {"appsflyer string, long and bool maps",
         Make<ReqThirdAppsflyerData>([](ReqThirdAppsflyerData& m) {
             (*m.mutable_stringmap())["k"] = "v";
             (*m.mutable_longmap())["k"] = 1;
             (*m.mutable_boolmap())["k"] = true;
         }),
         "22 06 0A 01 6B 12 01 76 32 05 0A 01 6B 10 01 3A 05 0A 01 6B 10 01"},
        {"appsflyer revenue",
         Make<ReqThirdAppsflyerData>([](ReqThirdAppsflyerData& m) { m.set_payrevenue(1.5); }),
         "11 00 00 00 00 00 00 F8 3F"},
        {"facebook double map", Make<ReqThirdFacebookData>([](ReqThirdFacebookData& m) {
             (*m.mutable_doublemap())["k"] = 0.5;
         }),
         "4A 0C 0A 01 6B 11 00 00 00 00 00 00 E0 3F"},
        {"facebook revenue",
         Make<ReqThirdFacebookData>([](ReqThirdFacebookData& m) { m.set_payrevenue(1.5); }),
         "19 00 00 00 00 00 00 F8 3F"},
        {"facebook string map", Make<ReqThirdFacebookData>([](ReqThirdFacebookData& m) {
             (*m.mutable_stringmap())["k"] = "v";
         }),
         "2A 06 0A 01 6B 12 01 76"},
        {"facebook first event", Make<ReqThirdFacebookData>([](ReqThirdFacebookData& m) {
             m.set_facebookeventname(ACTIVATED_APP);
         }),
         ""},
        {"firebase revenue",
         Make<ReqThirdFirebaseData>([](ReqThirdFirebaseData& m) { m.set_payrevenue(1.5); }),
         "19 00 00 00 00 00 00 F8 3F"},
        {"firebase empty consent",
         Make<ReqThirdFirebaseData>([](ReqThirdFirebaseData& m) { m.mutable_dmadata(); }), "5A 00"},
        {"firebase user and bool map", Make<ReqThirdFirebaseData>([](ReqThirdFirebaseData& m) {
             (*m.mutable_boolmap())["k"] = true;
             m.set_userid("u");
         }),
         "42 05 0A 01 6B 10 01 52 01 75"},
        {"tiktok purchase",
         Make<ReqThirdTiktokData>([](ReqThirdTiktokData& m) { m.set_tiktokeventname(purchase); }),
         "08 0A"},
        {"tiktok double map and email", Make<ReqThirdTiktokData>([](ReqThirdTiktokData& m) {
             (*m.mutable_doublemap())["k"] = 0.5;
             // The double in the map before this field takes eight bytes, lowest byte first, so
             // 0.5 ends in E0 3F. With its tag 11 and the three-byte key, the entry is 12 bytes
             // long, hence the length 0C.
             m.set_email("e");
         }),
         "42 0C 0A 01 6B 11 00 00 00 00 00 00 E0 3F 62 01 65"},
        {"appsflyer id",
         Make<RestThirdAppsflyerData>([](RestThirdAppsflyerData& m) { m.set_appsflyerid("x"); }),
         "0A 01 78"},
        // Advertising and consent.
        {"consent signals", Make<RestCmpData>([](RestCmpData& m) { m.mutable_dmadata(); }),
         "12 00"},
        {"consent debug settings",
         Make<ReqCmpData>([](ReqCmpData& m) { m.mutable_umpdebugsetting(); }), "12 00"},
        {"consent snake-case fields", Make<DMAData>([](DMAData& m) {
             // Three strings of one type, told apart on the wire by number alone. The expected
             // bytes fix personalization as field 2 and user data as field 3.
             m.set_eea("a");
             m.set_ad_personalization("b");
             m.set_ad_user_data("c");
         }),
         "0A 01 61 12 01 62 1A 01 63"},
        {"consent kind without a name",
         Make<RestCmpData>([](RestCmpData& m) { m.set_cmpfuntype(static_cast<CmpFunType>(1)); }),
         "08 01"},
        {"ad callback parameters", Make<ReqWeGameAdCallback>([](ReqWeGameAdCallback& m) {
             (*m.mutable_paramsmaps())["k"] = 5;
         }),
         "0A 05 0A 01 6B 10 05"},
        {"ad parameters", Make<ReqWeAd>([](ReqWeAd& m) { (*m.mutable_paramsmaps())["k"] = "v"; }),
         "12 06 0A 01 6B 12 01 76"},
        {"admob state", Make<RestAdmobData>([](RestAdmobData& m) {
             m.set_admobileadtype(Type_InterstitialAd);
             m.set_admobileadstate(State_AdClicked);
         }),
         "08 04 28 05"},
        // Sharing and push.
        {"share group label",
         Make<ReqShareData>([](ReqShareData& m) { m.set_group_label_id("x"); }), "82 01 01 78"},
        {"share footer images", Make<ReqShareData>([](ReqShareData& m) {
             // The empty first element is written as well, so the position of the second is kept.
             m.add_footer_image_urls("");
             m.add_footer_image_urls("a");
         }),
         "8A 01 00 8A 01 01 61"},
        {"share image bytes",
         Make<ReqShareData>([](ReqShareData& m) { m.set_imagedata(Bytes("01 02 03")); }),
         "3A 03 01 02 03"},
        {"share hashtags", Make<ReqShareData>([](ReqShareData& m) { m.set_hashtag_ids("h"); }),
         "7A 01 68"},
        {"share success", Make<RestShareCallBackData>([](RestShareCallBackData& m) {
             m.set_shareresttype(SUCCESS);
         }),
         ""},
        // Configuration.
        {"environment REVIEW",
         Make<RestSDKConfigData>([](RestSDKConfigData& m) { m.set_environment(REVIEW); }), "08 01"},
        {"properties environment",
         Make<RestSDKPropertiesData>([](RestSDKPropertiesData& m) { m.set_sdkenvironment(1); }),
         "80 01 01"},
        {"properties open id",
         Make<RestSDKPropertiesData>([](RestSDKPropertiesData& m) { m.set_openid("x"); }),
         "B2 01 01 78"},
        {"scheme data",
         Make<ReqSchemeUrlData>([](ReqSchemeUrlData& m) { (*m.mutable_data())["a"] = "b"; }),
         "12 06 0A 01 61 12 01 62"},
        // Privacy and permissions.
        {"privacy exit",
         Make<ReqShowPrivacyData>([](ReqShowPrivacyData& m) { m.set_isexit(true); }), "28 01"},
        {"permissions", Make<ReqPermissionData>([](ReqPermissionData& m) {
             m.add_permissions("a");
             m.add_permissions("b");
         }),
         "0A 01 61 0A 01 62"},
        {"one empty permission",
         Make<ReqPermissionData>([](ReqPermissionData& m) { m.add_permissions(""); }), "0A 00"},
        {"privacy agreed status",
         Make<RestPrivacyStatusData>([](RestPrivacyStatusData& m) { m.set_type(PrivacyAgree); }),
         ""},
        {"privacy not opened",
         Make<RestPrivacyStatusData>([](RestPrivacyStatusData& m) { m.set_type(PrivacyNoOpen); }),
         "08 02"},
        {"regulatory log-off page", Make<ReqShowRegulatoryData>([](ReqShowRegulatoryData& m) {
             m.set_type(SHOW_LOGOFF_PAGE);
         }),
         "08 07"},
        // Customer service and web views.
        {"customer push platform",
         Make<ReqCustomerData>([](ReqCustomerData& m) { m.set_pushplatform(FIREBASE); }), "50 01"},
        {"customer first push platform",
         Make<ReqCustomerData>([](ReqCustomerData& m) { m.set_pushplatform(APNS); }), ""},
        {"customer notification defaults",
         Make<RestCustomerCallBackData>(
             [](RestCustomerCallBackData& m) { m.set_customerfuntype(INIT); }),
         ""},
        {"web page full screen", Make<ReqH5Data>([](ReqH5Data& m) { m.set_isfullscreen(true); }),
         "40 01"},
        {"web page parameter",
         Make<ReqH5Data>([](ReqH5Data& m) { (*m.mutable_param())["a"] = "1"; }),
         "3A 06 0A 01 61 12 01 31"},
        // Image upload.
        {"upload cropper",
         Make<ReqUploadImageData>([](ReqUploadImageData& m) { m.set_iscropper(true); }), "48 01"},
        {"upload memory limit",
         Make<ReqUploadImageData>([](ReqUploadImageData& m) { m.set_limitmemorysize(1024); }),
         "38 80 08"},
        {"upload actor text",
         Make<ReqUploadImageData>([](ReqUploadImageData& m) { m.set_actorid("07"); }),
         "2A 02 30 37"},
        {"image status actor number",
         Make<RestImageStatusData>([](RestImageStatusData& m) { m.set_actorid(7); }), "18 07"},
        // Doubles: NaN is written; so is negative zero, by this runtime (see docs/schema.md).
        {"NaN revenue", Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) {
             // A NaN differs from itself under ==, yet the loop below expects the parsed copy to
             // equal the original, so Equals has to treat the two NaN values as the same. The
             // expected bytes are the bit pattern 7FF8000000000000 with the lowest byte first.
             m.set_payrevenue(std::numeric_limits<double>::quiet_NaN());
         }),
         "11 00 00 00 00 00 00 F8 7F"},
        {"negative zero revenue",
         Make<ReqThirdAdjustData>([](ReqThirdAdjustData& m) { m.set_payrevenue(-0.0); }),
         "11 00 00 00 00 00 00 00 80"},
    };
    // Every case goes both ways: build, serialize, compare with the agreed bytes, then parse those
    // bytes through the descriptor and compare the messages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Message> message = c.build();
        const std::string bytes = message->SerializeAsString();
        // Both sides pass through Hex so that a failure prints readable bytes, and the spacing
        // used in the table does not matter.
        EXPECT_EQ(Hex(bytes), Hex(Bytes(c.hex)));
        // The size is computed without writing, so it is checked against the real output; nested
        // lengths depend on the same calculation.
        EXPECT_EQ(message->ByteSizeLong(), bytes.size());
        const std::unique_ptr<Message> back = Parse(*message->GetDescriptor(), bytes);
        // A null result ends the whole test, including the remaining cases, because the next line
        // dereferences it.
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(Equals(*back, *message)) << back->DebugString();
    }
}

// Starts from raw bytes and a descriptor instead of a builder, since the generated setters cannot
// produce unknown fields, wrong wire types or duplicated entries.
struct RoundTripCase {
    const char* name;
    // Points to the descriptor owned by the generated code, which lives as long as the program, so
    // the case has nothing to free.
    const google::protobuf::Descriptor* type;
    const char* input;
    const char* output;  // what the parsed message writes back
};

// Received bytes are kept: unnamed enumeration numbers as they came, unknown fields after the
// known ones, and later map entries over earlier ones.
TEST(Encoding, ReceivedBytesSurviveAParseAndAWrite) {
    const std::string minusOne = "08 " + kTen;
    // Input and output differ where a write normalizes. Field 1 sent with a length instead of a
    // varint is kept as unknown and moves behind the known field. A map entry without a value
    // gains an explicit 10 00, so its length grows from 03 to 05. When a message field occurs
    // twice, the later number replaces the earlier and the lists are joined: 2 + 3 + 3 bytes give
    // length 08. The varint 85 80 80 80 10 is 2^32 + 5, of which an int32 keeps 5.
    const RoundTripCase cases[] = {
        {"unnamed event id", BaseObj::descriptor(), "08 FD 07", "08 FD 07"},
        {"unnamed event ids of the blocks", BaseObj::descriptor(), "08 B5 09", "08 B5 09"},
        {"unknown fields of the envelope", BaseObj::descriptor(), "08 01 48 05 52 01 61",
         "08 01 48 05 52 01 61"},
        {"unknown field before a known one", BaseObj::descriptor(), "48 05 08 01", "08 01 48 05"},
        {"known number, other wire type", BaseObj::descriptor(), "0A 01 61 10 02",
         "10 02 0A 01 61"},
        {"user fields 12 to 14 go last", UserData::descriptor(), "60 01 6A 01 61 70 02 CA 01 00",
         "CA 01 00 60 01 6A 01 61 70 02"},
        {"privacy field 1 is unknown", ReqShowPrivacyData::descriptor(), "08 01", "08 01"},
        {"privacy with an unknown field", ReqShowPrivacyData::descriptor(), "28 01 08 01",
         "28 01 08 01"},
        {"logout type 3", ReqLogoutData::descriptor(), "08 03", "08 03"},
        {"language 15", ReqTapLanguageData::descriptor(), "08 0F", "08 0F"},
        {"pay type 5", ReqQueryProductDetails::descriptor(), "08 05", "08 05"},
        {"attribution kind 7", RestThirdAdjustCallBackData::descriptor(), "08 07", "08 07"},
        {"tiktok event 11", ReqThirdTiktokData::descriptor(), "08 0B", "08 0B"},
        {"negative tiktok event", ReqThirdTiktokData::descriptor(), minusOne.c_str(),
         minusOne.c_str()},
        {"consent kind 1", RestCmpData::descriptor(), "08 01", "08 01"},
        {"admob ad kind 9", RestAdmobData::descriptor(), "08 09", "08 09"},
        {"environment 5", RestSDKConfigData::descriptor(), "08 05", "08 05"},
        {"push state 3", RestPushStateData::descriptor(), "08 03", "08 03"},
        {"regulatory type 9", ReqShowRegulatoryData::descriptor(), "08 09", "08 09"},
        {"push platform 9", ReqCustomerData::descriptor(), "50 09", "50 09"},
        {"customer kind 9", RestCustomerCallBackData::descriptor(), "08 09", "08 09"},
        {"share result 3", RestShareCallBackData::descriptor(), "08 03", "08 03"},
        {"later map entry wins", ReqH5Data::descriptor(),
         "3A 06 0A 01 61 12 01 31 3A 06 0A 01 61 12 01 32", "3A 06 0A 01 61 12 01 32"},
        {"map entry without a value", ReqWeGameAdCallback::descriptor(), "0A 03 0A 01 6B",
         "0A 05 0A 01 6B 10 00"},
        {"repeated elements keep order and copies", UserData::descriptor(),
         "BA 01 01 62 BA 01 01 61 BA 01 01 62", "BA 01 01 62 BA 01 01 61 BA 01 01 62"},
        {"two user records merge", RestLoginData::descriptor(),
         "0A 05 28 01 BA 01 00 10 01 0A 05 28 02 BA 01 00", "0A 08 28 02 BA 01 00 BA 01 00 10 01"},
        {"int32 takes the low 32 bits", RestU8ResultData::descriptor(), "08 85 80 80 80 10",
         "08 05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Message> message = Parse(*c.type, Bytes(c.input));
        ASSERT_NE(message, nullptr);
        // Compares the bytes and not the messages, because the order of unknown fields and the
        // normalized lengths show up in the output alone.
        EXPECT_EQ(Hex(message->SerializeAsString()), Hex(Bytes(c.output)));
    }
}

// An enumeration number without a name is handed to the caller as read, not replaced by the
// default. Code that switches on these values therefore has to expect numbers outside the named
// ones.
TEST(Encoding, OpenEnumerationsReportTheNumberRead) {
    const auto logout = Parse<ReqLogoutData>(Bytes("08 03"));
    ASSERT_TRUE(logout);
    EXPECT_EQ(static_cast<int>(logout->logouttype()), 3);
    // CC 09 is 76 + 9 * 128 = 1228. The event id is a plain integer field, so it needs no cast
    // here, and whether the number has a name is a separate question put to EventCode_IsValid.
    const auto envelope = Parse<BaseObj>(Bytes("08 CC 09"));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->eventid(), 1228);
    EXPECT_FALSE(EventCode_IsValid(envelope->eventid()));
    const auto tiktok = Parse<ReqThirdTiktokData>(Bytes("08 0B"));
    ASSERT_TRUE(tiktok);
    EXPECT_EQ(static_cast<int>(tiktok->tiktokeventname()), 11);
}

// Separates present but empty from absent for message fields. A length of zero on the wire sets
// presence, while a field that did not occur reports false.
TEST(Encoding, ParsedMessageFieldsArePresentEvenWhenEmpty) {
    const auto user = Parse<UserData>(Bytes("CA 01 00"));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->has_u8token());
    const auto login = Parse<RestLoginData>(Bytes("10 01"));
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->has_userinfo());
    const auto firebase = Parse<ReqThirdFirebaseData>(Bytes("5A 00"));
    ASSERT_TRUE(firebase);
    EXPECT_TRUE(firebase->has_dmadata());
    // Equality takes presence into account: an empty consent message that is present differs from
    // none at all, although neither holds a value.
    EXPECT_FALSE(Equals(*firebase, ReqThirdFirebaseData()));
}

// The inputs break the framing and not the meaning. Several use field 2 with a length, although
// the callback id is a varint; such a field is treated as unknown, yet its length must still fit
// the input. In 1A 02 12 01 the outer length is right and the nested message is what ends too
// early.
TEST(Encoding, MalformedInputYieldsNoMessage) {
    // A varint has at most ten bytes. Here ten bytes carry the continuation bit and an eleventh
    // follows, so the value cannot be read.
    const std::string elevenByteVarint = "08 FF FF FF FF FF FF FF FF FF FF 01";
    const char* const cases[] = {
        "08",                 // ends inside a value
        "08 80",              // ends inside a varint
        "12 05 61",           // length beyond the input
        "12",                 // ends inside a length
        "12 FF FF FF FF 0F",  // negative length
        "00",                 // field number 0
        "0C",                 // end-group tag outside a group
        "1A 02 12 01",        // nested message ends inside a value
        elevenByteVarint.c_str(),
    };
    for (const char* hex : cases) {
        // Both forms of Parse must refuse the input: the typed one returns an empty optional, the
        // one taking a descriptor a null pointer.
        EXPECT_FALSE(Parse<BaseObj>(Bytes(hex))) << hex;
        EXPECT_EQ(Parse(*BaseObj::descriptor(), Bytes(hex)), nullptr) << hex;
    }
}

TEST(Encoding, NestingBeyondTheRuntimeLimitYieldsNoMessage) {
    // RestLoginData.userInfo -> UserData.u8token nests only two deep; unknown groups nest as deep
    // as the input says, so they reach the runtime's recursion limit.
    std::string bytes;
    // 200 levels are well above the protobuf default limit of 100.
    for (int i = 0; i < 200; ++i) bytes += Bytes("4B");  // start group, field 9
    // The groups are closed properly so that depth is the sole reason for the refusal. Without the
    // end tags the input would fail as cut off, and the test would pass for the wrong reason.
    for (int i = 0; i < 200; ++i) bytes += Bytes("4C");  // end group, field 9
    EXPECT_FALSE(Parse<BaseObj>(bytes));
}

// The type name decides, not the bytes. The packed value has field 2 with a length, which
// RestLoginData would accept as an unknown field, so without the comparison of names the wrong
// type would unpack without an error.
TEST(Any, UnpacksOnlyAsThePackedType) {
    ReqReportOldData request;
    (*request.mutable_extra())["message"] = "Failed";
    google::protobuf::Any any;
    any.PackFrom(request);
    EXPECT_EQ(any.type_url(), "type.googleapis.com/ReqReportOldData");

    EXPECT_FALSE(Unpack<RestLoginData>(any));
    EXPECT_EQ(Unpack(any, *RestLoginData::descriptor()), nullptr);
    // The value bytes are left as they were.
    EXPECT_EQ(any.value(), request.SerializeAsString());

    const auto same = Unpack<ReqReportOldData>(any);
    ASSERT_TRUE(same);
    EXPECT_TRUE(Equals(*same, request));
    const auto byDescriptor = Unpack(any, *ReqReportOldData::descriptor());
    ASSERT_NE(byDescriptor, nullptr);
    EXPECT_TRUE(Equals(*byDescriptor, request));
}

// The part before the last slash is free and may be empty, but the slash itself is required. After
// it the name must match exactly: a longer name, a different one, or the empty name left by a
// trailing slash is refused.
TEST(Any, ComparesOnlyTheNameAfterTheLastSlash) {
    struct Case {
        const char* url;
        bool unpacks;
    };
    const Case cases[] = {
        {"type.googleapis.com/ReqReportOldData", true},
        {"example.com/sdk/ReqReportOldData", true},
        {"/ReqReportOldData", true},
        {"ReqReportOldData", false},
        {"type.googleapis.com/ReqReportOldDataX", false},
        {"type.googleapis.com/ReqReportData", false},
        {"type.googleapis.com/ReqReportOldData/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The value stays unset, and empty bytes are a valid encoding of a message with no fields
        // set. Parsing therefore cannot fail, and the outcome depends on the URL alone.
        google::protobuf::Any any;
        any.set_type_url(c.url);
        EXPECT_EQ(Unpack<ReqReportOldData>(any).has_value(), c.unpacks) << c.url;
        EXPECT_EQ(Unpack(any, *ReqReportOldData::descriptor()) != nullptr, c.unpacks) << c.url;
    }
}

// A result with default fields packs to an empty value, which would parse as RestShareData just as
// well. The type URL is what still tells the two apart.
TEST(Any, AnEmptyResultStillCarriesItsTypeName) {
    google::protobuf::Any any;
    any.PackFrom(RestShareCallBackData());
    EXPECT_EQ(any.value(), "");
    EXPECT_TRUE(Unpack<RestShareCallBackData>(any));
    EXPECT_FALSE(Unpack<RestShareData>(any));
}

// The name matches here, so the failure comes from the second step, the parse: 12 05 announces a
// five-byte map entry but one byte follows. Callers get the same empty result as for a wrong type
// and cannot tell the two causes apart from it.
TEST(Any, ValueThatDoesNotParseYieldsNoMessage) {
    google::protobuf::Any any;
    any.set_type_url("type.googleapis.com/ReqReportOldData");
    any.set_value(Bytes("12 05 0A"));
    EXPECT_FALSE(Unpack<ReqReportOldData>(any));
    EXPECT_EQ(Unpack(any, *ReqReportOldData::descriptor()), nullptr);
}

}  // namespace
}  // namespace sdk::schema
