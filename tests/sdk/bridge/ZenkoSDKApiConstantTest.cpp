/*
 * Pins the JSON event ids and the lookup tables built around them. The id tests walk one table, in
 * which a row sets a constant against its decimal value and against the name and number of an
 * EventCode from the protobuf schema; the name is also worked out again from the id's hexadecimal
 * digits. The table tests ask the shared Structs instance for parameter keys, return keys and
 * types, and check the sizes of its dictionaries. The last test writes a report record through
 * JsonUtils and parses the text to see the order of its members.
 */
#include "sdk/bridge/ZenkoSDKApiConstant.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "sdk/schema/Event.pb.h"

namespace {

using NeboZenkoSDK_Common::ZenkoSDKApiConstant;
using Structs = ZenkoSDKApiConstant::Structs;

// One row ties together three spellings of the same event. The decimal value is written out on
// purpose instead of being taken from the constant, so a constant that changes by accident no
// longer matches its row.
struct IdCase {
    std::uint64_t constant;
    std::uint64_t value;      // the id as the call's table gives it, in decimal
    std::string_view twin;    // the name of its EventCode twin
    // This number cannot be worked out from the id: IS_ID_AUTH is 204 and ends in 00011, while
    // GET_REAL_NAME_STATUS is 206 and ends in 00010. It has to be looked up in the schema.
    std::int32_t twinNumber;  // the twin's EventCode number
};

// Every JSON event id, in declaration order.
const IdCase kIds[] = {
    {ZenkoSDKApiConstant::INIT_ON_AGREE_PRI_CALLBACK, 68720525316ull, "X_01_00_01_00004", 1},
    {ZenkoSDKApiConstant::INIT_ON_INIT_CALLBACK, 68720525345ull, "X_01_00_01_00021", 2},
    {ZenkoSDKApiConstant::INIT_ON_GET_CONFIG_CALLBACK, 68720525346ull, "X_01_00_01_00022", 3},
    {ZenkoSDKApiConstant::INIT_ON_AUTH_CALLBACK, 68720525335ull, "X_01_00_01_00017", 4},
    {ZenkoSDKApiConstant::INIT_ON_UPDATE_TOKEN_CALLBACK, 68720525336ull, "X_01_00_01_00018", 5},
    {ZenkoSDKApiConstant::INIT_ON_SWITCH_ACCOUNT_CALLBACK, 68720525337ull, "X_01_00_01_00019", 6},
    {ZenkoSDKApiConstant::INIT_ON_CHANGE_PASSWORD_LOGIN_CALLBACK, 68720525344ull,
     "X_01_00_01_00020", 7},
    {ZenkoSDKApiConstant::INIT_ON_CHANGE_ENVIRONMENT, 68988960769ull, "X_01_01_01_00001", 8},
    {ZenkoSDKApiConstant::INIT_ON_BINDING_CALLBACK, 68988960770ull, "X_01_01_01_00002", 9},
    {ZenkoSDKApiConstant::INIT_ON_U8_RESULT_CALLBACK, 68988960771ull, "X_01_01_01_00003", 10},
    {ZenkoSDKApiConstant::LOGIN, 68720525313ull, "X_01_00_01_00001", 201},
    {ZenkoSDKApiConstant::LOGOUT, 68720525314ull, "X_01_00_01_00002", 202},
    {ZenkoSDKApiConstant::SWITCH_ACCOUNT, 68720525315ull, "X_01_00_01_00003", 203},
    {ZenkoSDKApiConstant::IS_ID_AUTH, 68720525329ull, "X_01_00_01_00011", 204},
    {ZenkoSDKApiConstant::GET_ID_AUTH, 68720525330ull, "X_01_00_01_00012", 205},
    {ZenkoSDKApiConstant::GET_REAL_NAME_STATUS, 68720525328ull, "X_01_00_01_00010", 206},
    {ZenkoSDKApiConstant::REGISTER, 68720525317ull, "X_01_00_01_00005", 207},
    {ZenkoSDKApiConstant::SHOW_USER_CENTER, 68720525318ull, "X_01_00_01_00006", 208},
    {ZenkoSDKApiConstant::AUTHENTICATION, 68720525319ull, "X_01_00_01_00007", 209},
    {ZenkoSDKApiConstant::VISITOR_UPGRADE, 68720525320ull, "X_01_00_01_00008", 210},
    {ZenkoSDKApiConstant::SHOW_CHANGE_ACCOUNT_PASSWORD, 68720525321ull, "X_01_00_01_00009", 211},
    {ZenkoSDKApiConstant::IS_VISITOR, 68720525331ull, "X_01_00_01_00013", 212},
    {ZenkoSDKApiConstant::PAY, 68721573889ull, "X_01_00_02_00001", 401},
    {ZenkoSDKApiConstant::SHOW_RED_PACKET_VIEW, 68721573890ull, "X_01_00_02_00002", 402},
    {ZenkoSDKApiConstant::EXIT_PROJECT, 68997349377ull, "X_01_01_09_00001", 601},
    {ZenkoSDKApiConstant::SET_ENVIRONMENT, 68728913921ull, "X_01_00_09_00001", 602},
    {ZenkoSDKApiConstant::SET_RADID_AND_RSID, 68728913928ull, "X_01_00_09_00008", 603},
    {ZenkoSDKApiConstant::GET_SDK_PROPERTIES, 68728913953ull, "X_01_00_09_00021", 604},
    {ZenkoSDKApiConstant::OPEN_H5_URL, 68728913922ull, "X_01_00_09_00002", 605},
    {ZenkoSDKApiConstant::IS_AGREEMENT_BTN_SHOW, 68728913957ull, "X_01_00_09_00025", 606},
    {ZenkoSDKApiConstant::IS_LOGOFF_BTN_SHOW, 68728913958ull, "X_01_00_09_00026", 607},
    {ZenkoSDKApiConstant::GET_CONFIG_VALUE_FORKEY, 68728913926ull, "X_01_00_09_00006", 608},
    {ZenkoSDKApiConstant::OPEN_SCHEME_URL, 68728913923ull, "X_01_00_09_00003", 609},
    {ZenkoSDKApiConstant::OPEN_URL, 68728913925ull, "X_01_00_09_00005", 610},
    {ZenkoSDKApiConstant::GET_EXT_PARAMS, 68728913927ull, "X_01_00_09_00007", 611},
    {ZenkoSDKApiConstant::SHOW_PRIVACY_POLICY_VIEW, 68720525334ull, "X_01_00_01_00016", 801},
    {ZenkoSDKApiConstant::SHOW_REGULATORY_VIEW, 68720525333ull, "X_01_00_01_00015", 802},
    {ZenkoSDKApiConstant::UPLOAD_IMAGE, 68728913924ull, "X_01_00_09_00004", 803},
    {ZenkoSDKApiConstant::TRACK_START_EVENT, 68722622465ull, "X_01_00_03_00001", 1001},
    {ZenkoSDKApiConstant::TRACK_USER_EVENT, 68722622466ull, "X_01_00_03_00002", 1002},
    {ZenkoSDKApiConstant::TRACK_LOGIN_BEGIN, 68991057924ull, "X_01_01_03_00004", 1003},
    {ZenkoSDKApiConstant::TRACK_UPDATE_BEGIN, 68722622467ull, "X_01_00_03_00003", 1004},
    {ZenkoSDKApiConstant::TRACK_UPDATE_END, 68722622468ull, "X_01_00_03_00004", 1005},
    {ZenkoSDKApiConstant::TRACK_UPDATE_ERROR, 68722622469ull, "X_01_00_03_00005", 1006},
    {ZenkoSDKApiConstant::TRACK_USER_LOGIN, 68722622470ull, "X_01_00_03_00006", 1007},
    {ZenkoSDKApiConstant::TRACK_USER_LOGIN_ERROR, 68722622471ull, "X_01_00_03_00007", 1008},
    {ZenkoSDKApiConstant::TRACK_SELECT_SERVER, 68722622472ull, "X_01_00_03_00008", 1009},
    {ZenkoSDKApiConstant::TRACK_CREATE_ROLE, 68722622473ull, "X_01_00_03_00009", 1010},
    {ZenkoSDKApiConstant::TRACK_ROLE_LOGIN, 68722622480ull, "X_01_00_03_00010", 1011},
    {ZenkoSDKApiConstant::TRACK_ROLE_LOGOUT, 68722622481ull, "X_01_00_03_00011", 1012},
    {ZenkoSDKApiConstant::TRACK_ROLE_LOGIN_ERROR, 68722622482ull, "X_01_00_03_00012", 1013},
    {ZenkoSDKApiConstant::TRACK_LEVEL_UP, 68722622483ull, "X_01_00_03_00013", 1014},
    {ZenkoSDKApiConstant::TRACK_PRESET_EVENT, 68722622505ull, "X_01_00_03_00029", 1015},
    {ZenkoSDKApiConstant::TRACK_START_EVENT_V2, 68722622512ull, "X_01_00_03_00030", 1016},
    {ZenkoSDKApiConstant::TRACK_USER_EVENT_V2, 68722622513ull, "X_01_00_03_00031", 1017},
    {ZenkoSDKApiConstant::TRACK_THINKING_EVENT_V2, 68722622514ull, "X_01_00_03_00032", 1018},
    {ZenkoSDKApiConstant::HANDLE_THINKING_PROPERTIES_V2, 68722622515ull, "X_01_00_03_00033", 1019},
    {ZenkoSDKApiConstant::REPORT_DATA_HELPER_TRACK, 68722622484ull, "X_01_00_03_00014", 1020},
    {ZenkoSDKApiConstant::REGISTER_SUPER_PROPERTIES, 68722622485ull, "X_01_00_03_00015", 1022},
    {ZenkoSDKApiConstant::CLEAR_SUPER_PROPERTIES, 68722622486ull, "X_01_00_03_00016", 1023},
    {ZenkoSDKApiConstant::PROFILE_SET_ONCE, 68722622487ull, "X_01_00_03_00017", 1024},
    {ZenkoSDKApiConstant::PROFILE_SET, 68722622488ull, "X_01_00_03_00018", 1025},
    {ZenkoSDKApiConstant::PROFILE_SET_ONCE_BATCH, 68722622489ull, "X_01_00_03_00019", 1026},
    {ZenkoSDKApiConstant::PROFILE_SET_BATCH, 68722622496ull, "X_01_00_03_00020", 1027},
    {ZenkoSDKApiConstant::PROFILE_INCREMENT, 68722622497ull, "X_01_00_03_00021", 1028},
    {ZenkoSDKApiConstant::THINKING_CREATE_ROLE, 68722622498ull, "X_01_00_03_00022", 1029},
    {ZenkoSDKApiConstant::THINKING_ROLELOGIN, 68722622499ull, "X_01_00_03_00023", 1030},
    {ZenkoSDKApiConstant::THINKING_LOGOUT, 68722622500ull, "X_01_00_03_00024", 1031},
    {ZenkoSDKApiConstant::UPDATE_TOTAL_REVENUE, 68722622501ull, "X_01_00_03_00025", 1032},
    {ZenkoSDKApiConstant::UPDATE_NAME, 68722622502ull, "X_01_00_03_00026", 1033},
    {ZenkoSDKApiConstant::LEVEL_UP, 68722622503ull, "X_01_00_03_00027", 1034},
    {ZenkoSDKApiConstant::VIP_LEVEL_UP, 68722622504ull, "X_01_00_03_00028", 1035},
    {ZenkoSDKApiConstant::SHOW_FLOAT_BALL, 68995252225ull, "X_01_01_07_00001", 1201},
    {ZenkoSDKApiConstant::HIDE_FLOAT_BALL, 68995252226ull, "X_01_01_07_00002", 1202},
    {ZenkoSDKApiConstant::SHOW_COMPLIANCE_VIEW, 68995252227ull, "X_01_01_07_00003", 1203},
    {ZenkoSDKApiConstant::SHOW_CHANNEL_PRIVACY_POLICY, 68995252228ull, "X_01_01_07_00004", 1204},
    {ZenkoSDKApiConstant::OPEN_H5_GAMES, 68995252230ull, "X_01_01_07_00006", 1206},
    {ZenkoSDKApiConstant::HIDE_H5_GAMES, 68995252231ull, "X_01_01_07_00007", 1207},
    {ZenkoSDKApiConstant::SHOW_H5_GAMES, 68995252232ull, "X_01_01_07_00008", 1208},
    {ZenkoSDKApiConstant::SHOW_UPDATE_APK_DIALOG, 68995252233ull, "X_01_01_07_00009", 1209},
    {ZenkoSDKApiConstant::SHOW_SHARE_DIALOG, 68995252240ull, "X_01_01_07_00010", 1210},
    {ZenkoSDKApiConstant::IS_CHANNEL_SDK, 68997349378ull, "X_01_01_09_00002", 1211},
    {ZenkoSDKApiConstant::SDK_VERSION, 68997349379ull, "X_01_01_09_00003", 1212},
    {ZenkoSDKApiConstant::SHOULD_SHOW_PRIVACY_POLICY, 68997349380ull, "X_01_01_09_00004", 1213},
    {ZenkoSDKApiConstant::SHOULD_SHOW_CHANNEL_PRIVACY_POLICY, 68997349381ull, "X_01_01_09_00005",
     1214},
    {ZenkoSDKApiConstant::SET_PRIVACY_STATE, 68997349382ull, "X_01_01_09_00006", 1215},
    {ZenkoSDKApiConstant::IS_SIMULATOR, 68997349384ull, "X_01_01_09_00008", 1217},
    {ZenkoSDKApiConstant::IS_FORBID_LOGIN, 68997349385ull, "X_01_01_09_00009", 1218},
    {ZenkoSDKApiConstant::IS_FORBID_REGISTER, 68997349392ull, "X_01_01_09_00010", 1219},
    {ZenkoSDKApiConstant::HAS_PERMISSION, 68997349393ull, "X_01_01_09_00011", 1220},
    {ZenkoSDKApiConstant::HAS_REFUSAL_PERMISSION, 68997349394ull, "X_01_01_09_00012", 1221},
    {ZenkoSDKApiConstant::REQUEST_PERMISSIONS, 68997349395ull, "X_01_01_09_00013", 1222},
    {ZenkoSDKApiConstant::REQUEST_SDCARD_PERMISSION_IF_NEED, 68997349396ull, "X_01_01_09_00014",
     1223},
    {ZenkoSDKApiConstant::REQUEST_RECORD_PERMISSION_IF_NEED, 68997349397ull, "X_01_01_09_00015",
     1224},
    {ZenkoSDKApiConstant::REQUEST_READ_PHONE_STATE_PERMISSION_IF_NEED, 68997349398ull,
     "X_01_01_09_00016", 1225},
    {ZenkoSDKApiConstant::REQUEST_CAMERA_PERMISSION_IF_NEED, 68997349399ull, "X_01_01_09_00017",
     1226},
    {ZenkoSDKApiConstant::REQUEST_NOTIFICATION_IF_NEED, 68997349400ull, "X_01_01_09_00018", 1227},
    {ZenkoSDKApiConstant::GET_COMPANY_NAME, 68997349408ull, "X_01_01_09_00020", 1229},
    {ZenkoSDKApiConstant::GET_ANDROID_ID, 68997349410ull, "X_01_01_09_00022", 1230},
    {ZenkoSDKApiConstant::GET_MODEL, 68997349411ull, "X_01_01_09_00023", 1231},
    {ZenkoSDKApiConstant::H5_GAME_TRIGGER_EVENT, 68997349412ull, "X_01_01_09_00024", 1232},
    {ZenkoSDKApiConstant::THINKING_GET_VISITOR_ID, 68991057921ull, "X_01_01_03_00001", 1233},
    {ZenkoSDKApiConstant::THINKING_GET_ACCOUNT_ID, 68991057922ull, "X_01_01_03_00002", 1234},
    {ZenkoSDKApiConstant::THINKING_GET_PROPERTIES, 68991057923ull, "X_01_01_03_00003", 1235},
    {ZenkoSDKApiConstant::SET_CLICK_CALLBACK, 68991057925ull, "X_01_01_03_00005", 1236},
    {ZenkoSDKApiConstant::AD_CLICK, 68991057926ull, "X_01_01_03_00006", 1237},
};

// The EventCode name that spells `id`: eleven upper-case hexadecimal digits cut 2, 2, 2, 5.
std::string SpelledName(std::uint64_t id) {
    char digits[32];
    // The ids have ten significant digits, and the zero in front makes the cuts fall in the right
    // places. 68720525313 is 1000100001 in hexadecimal, padded to 01000100001, and gives
    // X_01_00_01_00001. Without the padding the same cuts would give X_10_00_10_0001.
    std::snprintf(digits, sizeof digits, "%011llX", static_cast<unsigned long long>(id));
    const std::string d(digits);
    return "X_" + d.substr(0, 2) + "_" + d.substr(2, 2) + "_" + d.substr(4, 2) + "_" + d.substr(6);
}

TEST(JsonEventIds, EveryIdSpellsItsEventCodeTwin) {
    // The number of rows is fixed here as well, so a row that is lost or added by mistake is
    // noticed. Whoever adds an id has to add its row and raise this number.
    ASSERT_EQ(std::size(kIds), 106u);
    // The two sets keep the table one to one: no id may stand for two events, and no EventCode may
    // be the twin of two ids.
    std::set<std::uint64_t> seen;
    std::set<std::int32_t> twins;
    for (const IdCase& c : kIds) {
        EXPECT_EQ(c.constant, c.value) << c.twin;
        // Compares the name derived from the constant with the one written in the table, so a
        // wrong digit in either of them shows up.
        EXPECT_EQ(SpelledName(c.constant), c.twin);
        char hex[32];
        // Printed without padding, unlike in SpelledName(), so that the length below is the number
        // of significant digits.
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(c.constant));
        const std::string digits(hex);
        // Ten significant digits, all of them decimal, area 01, platform 00 or 01.
        EXPECT_EQ(digits.size(), 10u) << c.twin;
        // The digits are hexadecimal but count as decimal ones, so A to F must not occur. After
        // 68720525321, which ends in 00009, the next id is therefore 68720525328, ending in 00010;
        // the six values between them are skipped.
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << c.twin;
        // The zero of area 01 is not printed, so the area shows as a single 1 and the platform
        // takes the two digits after it. 68988960769 is 1010100001: area 1, platform 01.
        EXPECT_EQ(digits.front(), '1') << c.twin;
        EXPECT_TRUE(digits[1] == '0' && (digits[2] == '0' || digits[2] == '1')) << c.twin;
        // insert() reports false in second when the value was already in the set.
        EXPECT_TRUE(seen.insert(c.constant).second) << "duplicate id " << c.twin;
        EXPECT_TRUE(twins.insert(c.twinNumber).second) << "duplicate twin " << c.twin;
        // The twin is a value of the schema's EventCode with the table's number.
        EventCode code = Error;
        // The name is looked up in the schema and must give the table's number. The last check
        // goes the other way, from the number to the name, so the row agrees with the schema in
        // both directions.
        EXPECT_TRUE(EventCode_Parse(std::string(c.twin), &code)) << c.twin;
        EXPECT_EQ(code, c.twinNumber) << c.twin;
        EXPECT_EQ(EventCode_Name(static_cast<EventCode>(c.twinNumber)), c.twin);
    }
}

TEST(JsonEventIds, LocalKeysAreTooShortToBeSent) {
    EXPECT_EQ(ZenkoSDKApiConstant::COMMON_EVENT, 1u);
    EXPECT_EQ(ZenkoSDKApiConstant::INIT_CALLBACK, 3u);
    // The bound is 2^36, the smallest number with ten hexadecimal digits. Ids that spell an
    // EventCode have ten digits and so reach at least this value, while 1 and 3 stay far below it
    // and cannot be mistaken for one of them.
    EXPECT_LT(ZenkoSDKApiConstant::COMMON_EVENT, 0x10'0000'0000u);
    EXPECT_LT(ZenkoSDKApiConstant::INIT_CALLBACK, 0x10'0000'0000u);
}

// Asks which key a parameter gets in the JSON of a call. SET_ENVIRONMENT has one key and gives it
// for whatever original name is passed, whereas TRACK_START_EVENT chooses by the original name:
// evt becomes event and param becomes reportParams.
TEST(ApiTables, CaptableKeyForParameter) {
    struct Case {
        std::uint64_t id;
        std::string_view original;
        // No value and an empty text are different answers. An empty text means that the id has
        // names to map but the given one is not among them; no value means that there is no key to
        // give for the id at all.
        std::optional<std::string> key;
    };
    // An id needs both a parameter type and a key rule to get an answer, so the rows also cover
    // ids that have only one of the two and the unknown id 12345.
    const Case cases[] = {
        {ZenkoSDKApiConstant::SET_ENVIRONMENT, "", "environment"},
        {ZenkoSDKApiConstant::SET_ENVIRONMENT, "anything", "environment"},
        {ZenkoSDKApiConstant::SHOW_PRIVACY_POLICY_VIEW, "", "privacyTypeEnum"},
        {ZenkoSDKApiConstant::SHOW_REGULATORY_VIEW, "", "regulatoryTypeEnum"},
        {ZenkoSDKApiConstant::TRACK_START_EVENT, "evt", "event"},
        {ZenkoSDKApiConstant::TRACK_START_EVENT, "param", "reportParams"},
        {ZenkoSDKApiConstant::TRACK_START_EVENT, "paramExtra", "extra"},
        {ZenkoSDKApiConstant::TRACK_START_EVENT, "other", ""},
        {ZenkoSDKApiConstant::TRACK_START_EVENT, "", ""},
        // a key rule but no parameter type
        {ZenkoSDKApiConstant::TRACK_THINKING_EVENT_V2, "evt", std::nullopt},
        {ZenkoSDKApiConstant::INIT_ON_UPDATE_TOKEN_CALLBACK, "", std::nullopt},
        {ZenkoSDKApiConstant::IS_ID_AUTH, "", std::nullopt},
        // a parameter type and a map rule whose entry 0 is a text
        {ZenkoSDKApiConstant::GET_CONFIG_VALUE_FORKEY, "", std::nullopt},
        // a parameter type and no key rule
        {ZenkoSDKApiConstant::PAY, "", std::nullopt},
        {ZenkoSDKApiConstant::TRACK_USER_EVENT, "evt", std::nullopt},
        {ZenkoSDKApiConstant::LOGIN, "", std::nullopt},
        {12345, "", std::nullopt},
    };
    const Structs& structs = Structs::instance();
    for (const Case& c : cases) {
        // The optionals are compared as they are, so an empty text does not pass for a missing
        // one. On a failure the id is printed in hexadecimal, where its digits can be read against
        // the EventCode name.
        EXPECT_EQ(structs.GetCaptableKeyForParameter(c.id, c.original), c.key)
            << std::hex << c.id << " " << c.original;
    }
}

// Key and type of a return value are looked up separately, and either can be missing.
// GET_SDK_PROPERTIES has both, IS_AGREEMENT_BTN_SHOW has a type but no key, SET_ENVIRONMENT has a
// key but no type, and LOGIN has neither. Code that uses one must not take the other for granted.
TEST(ApiTables, ReturnKeysAndTypes) {
    const Structs& structs = Structs::instance();
    struct Case {
        std::uint64_t id;
        std::optional<std::string> key;
        std::optional<std::string> type;
    };
    const Case cases[] = {
        {ZenkoSDKApiConstant::LOGIN, std::nullopt, std::nullopt},
        {ZenkoSDKApiConstant::GET_SDK_PROPERTIES, "properties", "R_SdkConfig"},
        {ZenkoSDKApiConstant::GET_CONFIG_VALUE_FORKEY, "value", "string"},
        {ZenkoSDKApiConstant::IS_ID_AUTH, "isIdAuth", "bool"},
        {ZenkoSDKApiConstant::GET_ID_AUTH, "noneKid", "int32"},
        {ZenkoSDKApiConstant::GET_REAL_NAME_STATUS, "readNameStatus", "int32"},
        {ZenkoSDKApiConstant::IS_AGREEMENT_BTN_SHOW, std::nullopt, "bool"},
        {ZenkoSDKApiConstant::IS_LOGOFF_BTN_SHOW, std::nullopt, "bool"},
        {ZenkoSDKApiConstant::SET_ENVIRONMENT, "environment", std::nullopt},
        {ZenkoSDKApiConstant::INIT_ON_UPDATE_TOKEN_CALLBACK, "token", std::nullopt},
        {ZenkoSDKApiConstant::TRACK_START_EVENT, std::nullopt, std::nullopt},
        {ZenkoSDKApiConstant::TRACK_THINKING_EVENT_V2, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(structs.GetReturnJsonKeyByEventId(c.id), c.key) << std::hex << c.id;
        const auto type = structs.GetReturnValueTypeByEventId(c.id);
        // The name is read only when there is a type. Turning both sides into optional texts lets
        // one comparison cover the ids with a type and those without.
        EXPECT_EQ(type ? std::optional<std::string>(type->name) : std::nullopt, c.type)
            << std::hex << c.id;
    }
}

TEST(ApiTables, ParameterTypesInInsertionOrder) {
    const auto& para = Structs::instance().ApiStructDictPara();
    // Stops the test here if the size is wrong, before the first entry is read.
    ASSERT_EQ(para.size(), 22u);
    // The first entry shows that the order is that of insertion: SET_ENVIRONMENT is 68728913921,
    // larger than PAY with 68721573889, so a table sorted by id would not begin with it.
    EXPECT_EQ(para.begin()->first, ZenkoSDKApiConstant::SET_ENVIRONMENT);
    EXPECT_EQ(para.begin()->second.name, "int32");
    EXPECT_EQ(para.find(ZenkoSDKApiConstant::PAY)->second.name, "P_PayRequest");
    EXPECT_EQ(para.find(ZenkoSDKApiConstant::TRACK_LEVEL_UP)->second.name, "P_KVReport");
    // The other tables are checked by size alone, so a change to them has to be matched by the
    // number here.
    EXPECT_EQ(Structs::instance().ApiStructDictCallback().size(), 8u);
    EXPECT_EQ(Structs::instance().ParameterKeyPairs().size(), 13u);
    EXPECT_EQ(Structs::instance().callbackParamType().size(), 10u);
}

// The order of members matters to this test, not only their presence. Sorted by name, loginId
// would come before userId, so finding userId first and loginId last rules out an alphabetical
// order.
TEST(ApiRecords, ReportRecordListsItsBaseMembersFirst) {
    Structs::P_KVReport report;
    report.userId = "u";
    report.loginId = "l";
    const JsonAOT::Json json = JsonAOT::Json::parse(JsonAOT::JsonUtils::ObjectToJson(report));
    // Only two members were set, yet all 30 are written: members left at their defaults are not
    // dropped from the JSON. The check also ensures that there is a first and a last member to
    // look at.
    ASSERT_EQ(json.size(), 30u);
    EXPECT_EQ(json.begin().key(), "userId");
    EXPECT_EQ(json["userId"], "u");
    EXPECT_EQ((--json.end()).key(), "loginId");
}

}  // namespace
