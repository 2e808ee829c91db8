/*
 * Drives AdapterJsonParams with hand-made records and checks both what it leaves in them and what
 * it logs. MigrateParams works in place: it takes the event id, looks for a key rule, and rewrites
 * the record's result as a map under the keys of that rule, while the other fields stay as they
 * were. With an area and a platform it fills a detail record instead. ConvertObjectToDictionary is
 * checked apart from these, as it returns a map and changes no record.
 */
#include "sdk/bridge/AdapterJsonParams.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"

namespace {

using namespace NeboZenkoSDK_Common;
using JsonAOT::Json;
using Api = ZenkoSDKApiConstant;

TEST(AdapterJsonParams, MigrateParamsByKeyRule) {
    // The name labels a failing row, since the loop below runs every row through the same
    // expectations.
    struct Case {
        std::string_view name;
        std::uint64_t id;
        Json result;
        Json expected;
    };
    // A rule acts in two ways. A value that is not a map is wrapped, so 2 becomes
    // {"privacyTypeEnum":2}; a map with keys has them renamed, so evt becomes event while other
    // stays. An empty map has no key to rename and is wrapped like a plain value. None turns into
    // empty text first, with or without a rule.
    const Case cases[] = {
        {"no key rule", Api::LOGIN, Json(5), Json(5)},
        {"none becomes empty text", Api::LOGIN, Json(), Json("")},
        {"key rule without parameter type", Api::TRACK_THINKING_EVENT_V2,
         Json::parse(R"({"evt":"e"})"), Json::parse(R"({"evt":"e"})")},
        {"plain value wrapped", Api::SHOW_PRIVACY_POLICY_VIEW, Json(2),
         Json::parse(R"({"privacyTypeEnum":2})")},
        {"scalar environment", Api::SET_ENVIRONMENT, Json(4), Json::parse(R"({"environment":4})")},
        {"text wrapped", Api::SHOW_REGULATORY_VIEW, Json("x"),
         Json::parse(R"({"regulatoryTypeEnum":"x"})")},
        {"none wrapped as empty text", Api::SET_ENVIRONMENT, Json(),
         Json::parse(R"({"environment":""})")},
        {"empty map wrapped", Api::SET_ENVIRONMENT, Json::object(),
         Json::parse(R"({"environment":{}})")},
        {"map keys renamed in order", Api::TRACK_START_EVENT,
         Json::parse(R"({"evt":"login","param":{"a":1},"other":true})"),
         Json::parse(R"({"event":"login","reportParams":{"a":1},"other":true})")},
        {"map key under a one-key rule takes that key", Api::SET_ENVIRONMENT,
         Json::parse(R"({"env":3})"), Json::parse(R"({"environment":3})")},
    };
    for (const Case& c : cases) {
        TransEntity entity;
        entity.event_id = c.id;
        entity.callback_id = 9;
        entity.result = c.result;
        EXPECT_TRUE(AdapterJsonParams::MigrateParams(&entity)) << c.name;
        EXPECT_EQ(entity.result, c.expected) << c.name << ": " << entity.result.dump();
        EXPECT_EQ(entity.result.dump(), c.expected.dump()) << c.name;  // the order too
        EXPECT_EQ(entity.callback_id, 9) << c.name;
    }
}

// Starts from a typed record instead of parsed text. The extra member is never set here, yet it
// comes out as an empty map under its own name.
TEST(AdapterJsonParams, TrackStartRecordGetsTheReportKeys) {
    ZenkoSDKApiConstant::Structs::P_KVReportTrack track;
    track.evt = "start";
    track.param = JsonAOT::AnyMap{{"level", Json(3)}};
    TransEntity entity;
    entity.event_id = Api::TRACK_START_EVENT;
    entity.result = JsonAOT::detail::ToJson(track);
    ASSERT_TRUE(AdapterJsonParams::MigrateParams(&entity));
    EXPECT_EQ(entity.result.dump(), R"({"event":"start","reportParams":{"level":3},"extra":{}})");
}

TEST(AdapterJsonParams, LogsShowTheMigrationInItsLogForm) {
    engine::ScopedLogCapture capture;
    TransEntity entity;
    entity.event_id = Api::TRACK_START_EVENT;
    // The token stands second, where param stood in the table above, but keeps its name: a key's
    // position alone does not get it renamed.
    entity.result = Json::parse(R"({"evt":"e","token":"T0KEN"})");
    ASSERT_TRUE(AdapterJsonParams::MigrateParams(&entity));
    EXPECT_TRUE(capture->Contains("修正提交参数key："));
    EXPECT_TRUE(capture->Contains("type of result:object"));
    EXPECT_TRUE(capture->Contains("需要修正Json的key名:"));
    EXPECT_TRUE(capture->Contains("correct key: event"));
    EXPECT_TRUE(capture->Contains("修正后参数:{\"event_id\":68722622465"));
    // The secret is left out of the log text only; the record itself must still carry it to the
    // SDK, which the next check confirms.
    EXPECT_FALSE(capture->Contains("T0KEN"));
    EXPECT_EQ(entity.result["token"], "T0KEN");
}

TEST(AdapterJsonParams, NullRecordsAreRefused) {
    engine::ScopedLogCapture capture;
    // The cast gives the null a type, which selects the overload for TransEntity; the call with
    // area and platform below takes a bare nullptr.
    EXPECT_FALSE(AdapterJsonParams::MigrateParams(static_cast<TransEntity*>(nullptr)));
    EXPECT_TRUE(capture->Contains("[ERROR]: TransEntity为空"));
    EXPECT_FALSE(AdapterJsonParams::MigrateParams(nullptr, EArea::Mainland, EPlatform::Android));
    EXPECT_TRUE(capture->Has(engine::LogLevel::Error, "参数迁移失败！对象为空"));
}

TEST(AdapterJsonParams, DetailRecordTakesTheAdapterAreaAndPlatform) {
    engine::ScopedLogCapture capture;
    TransDetailEntity detail;
    detail.module_code = EModule::Pay;
    detail.function_code = 42;
    detail.callback_code = 5;
    // Area and platform come from the arguments, while module, function and callback codes must
    // survive unchanged. The result was never set, so it ends as empty text, as in the none case
    // of the table.
    ASSERT_TRUE(AdapterJsonParams::MigrateParams(&detail, EArea::Mainland, EPlatform::Android));
    EXPECT_EQ(detail.area_code, EArea::Mainland);
    EXPECT_EQ(detail.platform_code, EPlatform::Android);
    EXPECT_EQ(detail.module_code, EModule::Pay);
    EXPECT_EQ(detail.function_code, 42u);
    EXPECT_EQ(detail.callback_code, 5);
    EXPECT_EQ(detail.result, Json(""));
    EXPECT_TRUE(capture->Has(engine::LogLevel::Info, "参数迁移完成！"));
    EXPECT_TRUE(capture->Contains("当前调用数据：{\"area_code\":1"));
}

TEST(AdapterJsonParams, ConvertObjectToDictionary) {
    ZenkoSDKApiConstant::Structs::P_RadIdRsId ids{"r", "s"};
    const auto map = AdapterJsonParams::ConvertObjectToDictionary(ids);
    ASSERT_TRUE(map);
    EXPECT_EQ(Json(*map).dump(), R"({"radid":"r","rsid":"s"})");
    // A number or a text has no members to list, so the answer is an empty optional rather than an
    // empty map.
    EXPECT_FALSE(AdapterJsonParams::ConvertObjectToDictionary(Json(4)));
    EXPECT_FALSE(AdapterJsonParams::ConvertObjectToDictionary(std::string("text")));
}

}  // namespace
