/*
 * Checks how the bridge's message records turn into JSON and back, and what the id translations
 * answer for ids they do not know. The records go through JsonUtils, once in its usual form and
 * once in the fallback form, which is chosen by a static switch or by an argument when reading.
 * The translations are asked in both directions, with a log capture in place for the errors they
 * report.
 */
#include "sdk/bridge/TransEntity.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/bridge/ParameterMap.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"

namespace {

using namespace NeboZenkoSDK_Common;
using JsonAOT::Json;
using JsonAOT::JsonUtils;

TEST(TransEntity, JsonFormRoundTrips) {
    TransEntity entity;
    entity.event_id = ZenkoSDKApiConstant::LOGIN;
    entity.callback_id = -7;
    entity.result = Json::parse(R"({"b":1,"a":"x"})");
    const std::string json = JsonUtils::ObjectToJson(entity);
    // The members of result stay in the order b, a, so the round trip does not sort keys.
    EXPECT_EQ(json, R"({"event_id":68720525313,"callback_id":-7,"result":{"b":1,"a":"x"}})");

    const auto read = JsonUtils::JsonToObject<TransEntity>(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->event_id, ZenkoSDKApiConstant::LOGIN);
    EXPECT_EQ(read->callback_id, -7);
    EXPECT_EQ(read->result, entity.result);

    // The fallback reads the largest ids and any result.
    const auto mapped = JsonUtils::JsonToObject<TransEntity>(
        R"({"event_id":18446744073709551615,"callback_id":1,"result":[1,"two"]})", true);
    ASSERT_TRUE(mapped);
    // This is 2^64 - 1, which no signed 64-bit integer holds; the id has to be read as unsigned.
    EXPECT_EQ(mapped->event_id, 18446744073709551615ull);
    EXPECT_EQ(mapped->result, Json::parse(R"([1,"two"])"));
}

TEST(TransEntity, DetailRecordWritesEnumerationsAsNumbersOrNames) {
    TransDetailEntity detail;
    detail.area_code = EArea::Mainland;
    detail.platform_code = EPlatform::Android;
    detail.module_code = EModule::Report;
    detail.function_code = 3;
    EXPECT_EQ(JsonUtils::ObjectToJson(detail),
              R"({"area_code":1,"platform_code":1,"module_code":3,"function_code":3,)"
              R"("callback_code":0,"result":null})");
    JsonUtils::PLAN_B_JSON_ENABLED = true;
    const std::string fallback = JsonUtils::ObjectToJson(detail);
    // The switch is shared by the whole process, so leaving it on would change the JSON that later
    // tests get.
    JsonUtils::PLAN_B_JSON_ENABLED = false;
    EXPECT_EQ(fallback,
              R"({"area_code" : "Mainland","platform_code" : "Android","module_code" : "Report",)"
              R"("function_code" : 3,"callback_code" : 0,"result" : null})");
    // Reading the fallback text works with the switch off again: the name "Report" is turned back
    // into its enumerator.
    const auto read = JsonUtils::JsonToObject<TransDetailEntity>(fallback);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->module_code, EModule::Report);
}

TEST(PBToolkit, TranslationsHaveNoEntries) {
    engine::ScopedLogCapture capture;
    const PBToolkit& toolkit = PBToolkit::instance();
    // An unknown id is not a failure for the caller: this direction logs an error and returns 1,
    // the other returns 0.
    EXPECT_EQ(toolkit.PBEventId2JsonEventId(201), 1u);
    EXPECT_TRUE(capture->Has(engine::LogLevel::Error, "pb eventid not found!:201"));
    EXPECT_EQ(toolkit.JsonEventId2PBEventId(ZenkoSDKApiConstant::LOGIN), 0);
    EXPECT_TRUE(capture->Has(engine::LogLevel::Error, "pb eventid not found!:68720525313"));
    EXPECT_EQ(ParameterHelper::GetReturnKeyByEventId(ZenkoSDKApiConstant::GET_SDK_PROPERTIES), "");
    EXPECT_EQ(ParameterHelper::GetParameterKey(ZenkoSDKApiConstant::LOGIN, nullptr, "k"), "");
    EXPECT_EQ(ParameterMap::instance().GetPBEventCodeByHexEventCode(ZenkoSDKApiConstant::LOGIN),
              Error);
    EXPECT_EQ(ParameterMap::instance().GetHexEventCodeByPBEventCode(X_01_00_01_00001), 1u);
}

}  // namespace
