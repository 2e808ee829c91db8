/*
 * Exercises the registry that gives callbacks their ids and finds them again by id or by event.
 * Protobuf and JSON callbacks live in two separate spaces, each with its own counter, parameter
 * types, event map and synchronous slots, so the same number can stand for one of each. The tests
 * register, look up and free in both and check that neither space disturbs the other. Many of them
 * also compare the log, so the order of calls within a test matters.
 */
#include "sdk/bridge/ZenkoSDKCallbackPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoCallbackBasic.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"
#include "sdk/schema/NeboMessageResult.pb.h"
#include "sdk/schema/RestLoginData.pb.h"

namespace {

using namespace NeboZenkoSDK_Common;
using JsonAOT::Json;

// No action is set, because the registry only stores and finds these objects and the tests here do
// not deliver to them.
PBCallback ProtoCallback() {
    return std::make_shared<ZenkoCallbackBasicProto<Result>>();
}
JsonCallback JsonBoolCallback() {
    return std::make_shared<ZenkoCallbackBasic<bool>>();
}

// A fresh registry per test: ids and maps start empty.
class CallbackPoolTest : public ::testing::Test {
protected:
    CallbackPoolTest() { capture->Clear(); }  // the registry's construction line

    // Must stay declared before the pool. Members are built in this order, so the pool's
    // construction line falls into the capture, where the constructor's body then clears it.
    engine::ScopedLogCapture capture;
    ZenkoSDKCallbackPool pool;
};

TEST_F(CallbackPoolTest, ConstructionIsLogged) {
    // A second pool is needed because the line of the fixture's own pool has already been cleared.
    ZenkoSDKCallbackPool another;
    EXPECT_TRUE(capture->Has(engine::LogLevel::Info, "Instantiate Callback Pool"));
}

// In "JJJPPJ" the JSON registrations take 1, 2, 3, the protobuf ones then start at 1 and 2, and
// the last JSON one goes on with 4.
TEST_F(CallbackPoolTest, IdsCountFromOneInEachSpaceIndependently) {
    struct Case {
        std::string spaces;  // P: a protobuf registration, J: a JSON one
        std::vector<std::int64_t> ids;
    };
    const Case cases[] = {
        {"P", {1}},
        {"J", {1}},
        {"PPPJ", {1, 2, 3, 1}},
        {"JPJPJP", {1, 1, 2, 2, 3, 3}},
        {"JJJPPJ", {1, 2, 3, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        ZenkoSDKCallbackPool fresh;
        std::vector<std::int64_t> ids;
        for (char space : c.spaces) {
            ids.push_back(space == 'P' ? fresh.AddCallback<Result>(ProtoCallback())
                                       : fresh.AddCallback<bool>(JsonBoolCallback()));
        }
        EXPECT_EQ(ids, c.ids) << c.spaces;
    }
}

// The first registration in a space writes two lines and a later one writes four, with slightly
// different wording for the id. Two protobuf registrations and one JSON one therefore make 2 + 4 +
// 2 = 8 expected lines.
TEST_F(CallbackPoolTest, RegistrationLinesNameTheCallbackAndTheRecordedType) {
    pool.AddCallback<Result>(ProtoCallback());
    pool.AddCallback<RestLoginData>(std::make_shared<ZenkoCallbackBasicProto<RestLoginData>>());
    pool.AddCallback<bool>(JsonBoolCallback());
    pool.AddCallback<Json>(std::make_shared<ZenkoCallbackBasic<Json>>());
    const std::string proto = "NeboZenkoSDK_Common::ZenkoCallbackBasicProto<";
    const std::string basic = "NeboZenkoSDK_Common::ZenkoCallbackBasic<";
    const std::vector<std::string> expected = {
        "engine.Info 注册PB新回调：" + proto + "Result>",
        "engine.Info 回调Id为：1, 保存回调类型：Result",
        "engine.Info 注册PB新回调：" + proto + "RestLoginData>",
        "engine.Info " + proto + "RestLoginData>",
        "engine.Info " + proto + "RestLoginData>",
        "engine.Info 回调Id为：2 保存回调类型:RestLoginData",
        "engine.Info 注册新回调：" + basic + "bool>",
        "engine.Info 回调Id为：1, 保存回调类型：bool",
    };
    // The last registration (of a callback for any values) adds four lines.
    std::vector<std::string> lines = bridge_test::ShortLines(capture.sink());
    // This has to hold before the resize below, which would otherwise pad a short log with empty
    // lines. Of the four extra lines only the last is compared in full.
    ASSERT_EQ(lines.size(), expected.size() + 4);
    EXPECT_EQ(lines.back(), "engine.Info 回调Id为：2 保存回调类型:any");
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
}

// A refused registration answers 0, which is not an id, and leaves the counter alone: the valid
// registrations around it get 1 and 2. The error text depends on whether the space already holds a
// callback, so both situations are tried.
TEST_F(CallbackPoolTest, ANullCallbackIsRefusedWithoutTakingAnId) {
    EXPECT_EQ(pool.AddCallback<Result>(PBCallback()), 0);
    EXPECT_TRUE(
        capture->Has(engine::LogLevel::Error, "error in add first callback callback is null"));
    EXPECT_EQ(pool.AddCallback<Result>(ProtoCallback()), 1);
    EXPECT_EQ(pool.AddCallback<Result>(PBCallback()), 0);
    EXPECT_TRUE(capture->Has(engine::LogLevel::Error, "error in add callback:callback is null"));
    EXPECT_EQ(pool.AddCallback<Result>(ProtoCallback()), 2);
    EXPECT_EQ(pool.AddCallback<bool>(JsonCallback()), 0);
}

// With ids 1 to 3 taken, freeing 3 lets the next registration have 3 again. Freeing 1 or 2 leaves
// a gap that is not filled, so the next id is 4. Id 9 was not given out, so freeing it fails and
// changes nothing.
TEST_F(CallbackPoolTest, AFreedJsonIdComesBackOnlyFromTheTop) {
    struct Case {
        std::int64_t freed;
        std::int64_t next;
    };
    for (const Case c : {Case{3, 3}, Case{2, 4}, Case{1, 4}, Case{9, 4}}) {
        ZenkoSDKCallbackPool fresh;
        for (int i = 0; i < 3; ++i) fresh.AddCallback<bool>(JsonBoolCallback());
        EXPECT_EQ(fresh.FreeCallbackById(c.freed), c.freed <= 3) << c.freed;
        EXPECT_EQ(fresh.AddCallback<bool>(JsonBoolCallback()), c.next) << c.freed;
    }
}

// Both spaces hold an id 1 here, each with a callback, a type and a slot. Freeing must remove all
// three on the JSON side and none on the protobuf side.
TEST_F(CallbackPoolTest, FreeingAJsonIdLeavesTheProtobufRegistrationOfTheSameNumberIntact) {
    const PBCallback proto = ProtoCallback();
    ASSERT_EQ(pool.AddCallback<Result>(proto), 1);
    ASSERT_EQ(pool.AddCallback<bool>(JsonBoolCallback()), 1);
    pool.SetPBSynchronousCallback(1, "pb answer");
    pool.SetSynchronousCallback(1, "json answer");

    EXPECT_TRUE(pool.FreeCallbackById(1));
    EXPECT_TRUE(capture->Has(engine::LogLevel::Info, "删除回调：1"));

    EXPECT_EQ(pool.GetPBCallbackById(1), proto);
    const auto pbType = pool.GetPBCallbackParameterTypeById(1);
    ASSERT_TRUE(pbType);
    EXPECT_EQ(pbType->fullName, "Result");
    bool exists = false;
    EXPECT_EQ(pool.GetPBSynchronousCallbackId(1, exists), Json("pb answer"));
    EXPECT_TRUE(exists);

    EXPECT_EQ(pool.GetCallbackById(1), nullptr);
    EXPECT_FALSE(pool.GetCallbackParameterTypeById(1));
    EXPECT_EQ(pool.GetSynchronousCallbackId(1, exists), Json());
    // The flag was true from the protobuf lookup above, so the pool must have reset it. Freeing
    // removes the slot itself, whereas setting a slot to null leaves it present.
    EXPECT_FALSE(exists);

    // An id that only the protobuf space holds is not the JSON space's to free.
    EXPECT_FALSE(pool.FreeCallbackById(1));
    EXPECT_EQ(pool.GetPBCallbackById(1), proto);
}

// A miss is answered by null, an empty type or 0 and does not throw. The whole log is compared, so
// the calls must keep the order of the expected lines; the type lookups write only a warning,
// without a line announcing the search.
TEST_F(CallbackPoolTest, LookupsThatMissWarnAndAnswerNone) {
    EXPECT_EQ(pool.GetPBCallbackById(9), nullptr);
    EXPECT_EQ(pool.GetCallbackById(8), nullptr);
    EXPECT_FALSE(pool.GetPBCallbackParameterTypeById(7));
    EXPECT_FALSE(pool.GetCallbackParameterTypeById(6));
    EXPECT_EQ(pool.GetCallbackIdByPBEventId(X_01_00_01_00001), 0);
    EXPECT_EQ(pool.GetCallbackIdByEventId(ZenkoSDKApiConstant::LOGIN), 0);
    const std::vector<std::string> expected = {
        "engine.Info 获取PB回调：9",
        "engine.Warning 未找到对应的Callback！9",
        "engine.Info 获取回调：8",
        "engine.Warning 未找到对应的Callback！8",
        "engine.Warning callback 7 没有赋予参数",
        "engine.Warning callback 6 没有赋予参数",
        "engine.Info 通过EventCode获取回调Id：X01000100001",
        "engine.Warning 未找到CallbackId！",
        "engine.Info 通过eventid获取回调Id：1000100001",
        "engine.Warning 未找到CallbackId！",
    };
    EXPECT_EQ(bridge_test::ShortLines(capture.sink()), expected);
}

TEST_F(CallbackPoolTest, EventMapsKeepTheLastIdPerEvent) {
    struct Case {
        EventCode code;
        std::int64_t first;
        std::int64_t second;
        std::string line;  // of the second mapping
    };
    // The second id replaces the first. The code 1021 has no name in the enum and is logged as its
    // number, while a named one is logged by name. The last case maps the same id twice, which is
    // accepted as well.
    const Case cases[] = {
        {X_01_00_03_00003, 1, 2, "pb eventid:X01000300003保存回调Id：2"},
        {static_cast<EventCode>(1021), 4, 7, "pb eventid:1021保存回调Id：7"},
        {Error, 3, 3, "pb eventid:Error保存回调Id：3"},
    };
    for (const Case& c : cases) {
        pool.AddCallbackIdByPBEventId(c.code, c.first);
        pool.AddCallbackIdByPBEventId(c.code, c.second);
        EXPECT_TRUE(capture->Has(engine::LogLevel::Info, c.line)) << c.line;
        EXPECT_EQ(pool.GetCallbackIdByPBEventId(c.code), c.second) << c.line;
    }
    pool.AddCallbackIdByEventId(ZenkoSDKApiConstant::LOGIN, 2);
    EXPECT_TRUE(capture->Has(engine::LogLevel::Info, "json eventid:1000100001保存回调Id：2"));
    EXPECT_EQ(pool.GetCallbackIdByEventId(ZenkoSDKApiConstant::LOGIN), 2);
    // The two event maps are separate too: the protobuf map has no JSON ids.
    EXPECT_EQ(pool.GetCallbackIdByPBEventId(static_cast<EventCode>(2)), 0);
}

// A caller must be able to tell a slot that was not set from one that holds null, since both
// return a null value. Only the flag separates the first two cases.
TEST_F(CallbackPoolTest, SlotsAreAbsentPresentWithNoneOrPresentWithAValue) {
    struct Case {
        bool set;
        Json value;
        bool exists;
    };
    const Case cases[] = {{false, Json(), false}, {true, Json(), true}, {true, Json(5), true}};
    std::int64_t id = 100;
    for (const Case& c : cases) {
        // Slots stay in the pool between cases, so each case uses an id that no other has touched.
        ++id;
        if (c.set) pool.SetSynchronousCallback(id, c.value);
        // Preset to the opposite of what is expected, so that a lookup that does not write the
        // flag fails the test.
        bool exists = !c.exists;
        EXPECT_EQ(pool.GetSynchronousCallbackId(id, exists), c.value) << id;
        EXPECT_EQ(exists, c.exists) << id;
    }
    // Neither setting nor reading a slot writes a line, which keeps a polling loop from flooding
    // the log.
    EXPECT_TRUE(bridge_test::ShortLines(capture.sink()).empty());
}

TEST_F(CallbackPoolTest, ASlotMayBePolledFromAnotherThread) {
    std::atomic<bool> seen{false};
    std::thread poller([&] {
        bool exists = false;
        // The loop ends only on "done". It may miss any of the numbers written before, but "done"
        // is written last and stays, so it must be seen in the end; if it were not, the join below
        // would not return.
        while (!seen.load()) {
            const Json value = pool.GetPBSynchronousCallbackId(1, exists);
            if (exists && value == Json("done")) seen.store(true);
            std::this_thread::yield();
        }
    });
    // The slot is overwritten while the other thread reads it, so reads and writes of the same id
    // overlap and the pool has to guard the map and the value itself.
    for (int i = 0; i < 100; ++i) pool.SetPBSynchronousCallback(1, i);
    pool.SetPBSynchronousCallback(1, "done");
    poller.join();
    EXPECT_TRUE(seen.load());
}

}  // namespace
