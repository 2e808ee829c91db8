/*
 * Checks that EventCodeName turns a number into its enumerator name with the underscores removed,
 * and into plain decimal text when the schema has no value for that number. One test fixes chosen
 * numbers, the next walks the whole EventCode descriptor, and the last pins the wider renaming
 * rule that GeneratedEnumeratorName applies to a single schema name.
 */
#include "sdk/schema/EventCodeName.h"

#include <gtest/gtest.h>

#include "sdk/schema/Event.pb.h"

namespace sdk::schema {
namespace {

TEST(EventCodeName, ShowsTheGeneratedNameOrTheNumber) {
    struct Case {
        std::int32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0, "Error"},
        {1, "X01000100004"},
        {201, "X01000100001"},
        {1004, "X01000300003"},
        {1005, "X01000300004"},
        {1006, "X01000300005"},
        {2001, "X01000500001"},
        {3604, "X01001305004"},
        // Numbers inside the blocks that no value names, and numbers outside them.
        {1021, "1021"},
        {1205, "1205"},
        {1216, "1216"},
        {1228, "1228"},
        {11, "11"},
        {-5, "-5"},
        {2147483647, "2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(EventCodeName(c.code), c.name) << c.code;
}

TEST(EventCodeName, EveryNamedCodeShowsWithoutUnderscores) {
    const auto* codes = EventCode_descriptor();
    // The exact count makes an added or removed enum value fail here, so 223 has to be changed
    // along with the schema.
    ASSERT_EQ(codes->value_count(), 223);
    for (int i = 0; i < codes->value_count(); ++i) {
        const auto* value = codes->value(i);
        std::string expected = value->name();
        // Dropping underscores is the whole rule for these values; the changes of case checked in
        // the next test play no part in the expected text.
        std::erase(expected, '_');
        EXPECT_EQ(EventCodeName(value->number()), expected);
    }
}

TEST(GeneratedEnumeratorName, FollowsTheNamingRule) {
    struct Case {
        const char* schema;
        const char* generated;
    };
    // An underscore is dropped and the letter after it becomes a capital. A capital that follows
    // another capital becomes small, while one after a small letter stays, so CMP_INIT_AD gives
    // CmpInitAd and SplashAD gives SplashAd.
    const Case cases[] = {
        {"GOOGLE", "Google"},
        {"KV", "Kv"},
        {"Guest", "Guest"},
        {"X_01_00_01_00001", "X01000100001"},
        {"CMP_INIT_AD", "CmpInitAd"},
        {"Ad_GDT", "AdGdt"},
        {"SplashAD", "SplashAd"},
        {"getDeeplinkData", "GetDeeplinkData"},
        {"onAttributionChanged", "OnAttributionChanged"},
        {"purchase", "Purchase"},
        {"Type_RewardedAd", "TypeRewardedAd"},
        {"State_AdUserEarnedReward", "StateAdUserEarnedReward"},
        {"UnifiedInterstitiallFullScreenAD", "UnifiedInterstitiallFullScreenAd"},
        {"Push_NotOpenState", "PushNotOpenState"},
        {"ZH_HANS", "ZhHans"},
        {"SKU_TYPE_INAPP", "SkuTypeInapp"},
        {"PROTOCOL_CODE_PERSON_INFO_LIST_SHARE", "ProtocolCodePersonInfoListShare"},
        {"A1b", "A1B"},  // a letter after a digit is upper-cased
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneratedEnumeratorName(c.schema), c.generated) << c.schema;
}

}  // namespace
}  // namespace sdk::schema
