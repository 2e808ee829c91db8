/*
 * Reads values of many types out of one untyped holder and checks the result code together with
 * the value left behind. The holder's data may be nothing, a single value or a list, and a read
 * names an index, a wanted type and optionally a default. The tests fix which mismatches are
 * refused, which text is converted and how missing or destroyed objects read. The last one follows
 * a holder through its pool, from Get to Put and out again.
 */
#include "foundation/ParamVo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::Value;
using LumoFramework::ParamGetResult;
using LumoFramework::ParamVo;

// An untyped list, in contrast to the typed vectors used in some rows below.
const Value kThree = Value::List{std::int32_t{1}, std::int32_t{2}, std::int32_t{3}};

// Every case reads an int32 with the default 7.
struct IntReadCase {
    const char* name;
    Value data;
    std::int32_t index;
    ParamGetResult code;
    std::int32_t value;
};

TEST(ParamVo, ReadsAnInt32ByIndex) {
    // The checks have an order: missing data wins over a bad index, and the index is tested before
    // the type. A single value acts like a list of one, so index 1 is out. Number types must match
    // exactly, even where the value would fit, but text is parsed: "12" gives 12, while
    // "2147483648" is one above the int32 maximum and fails.
    const IntReadCase cases[] = {
        {"no data", Value(), 0, ParamGetResult::DataIsNull, 7},
        {"no data, bad index", Value(), -1, ParamGetResult::DataIsNull, 7},
        {"index below 0", kThree, -1, ParamGetResult::IndexIsLess, 7},
        {"index at the count", kThree, 3, ParamGetResult::IndexIsOut, 7},
        {"last element", kThree, 2, ParamGetResult::Success, 3},
        {"single value at 0", Value(std::int32_t{5}), 0, ParamGetResult::Success, 5},
        {"single value at 1", Value(std::int32_t{5}), 1, ParamGetResult::IndexIsOut, 7},
        {"single value below 0", Value(std::int32_t{5}), -1, ParamGetResult::IndexIsLess, 7},
        {"text of a number", Value::List{"12"}, 0, ParamGetResult::Success, 12},
        {"text of no number", Value::List{"abc"}, 0, ParamGetResult::ParseErr, 7},
        {"text beyond int32", Value("2147483648"), 0, ParamGetResult::ParseErr, 7},
        {"int64 is not narrowed", Value(std::int64_t{5}), 0, ParamGetResult::ParseErr, 7},
        {"int16 is not widened", Value(std::int16_t{5}), 0, ParamGetResult::ParseErr, 7},
        {"uint32 keeps its sign", Value(std::uint32_t{5}), 0, ParamGetResult::ParseErr, 7},
        {"float is no integer", Value(5.0f), 0, ParamGetResult::ParseErr, 7},
        {"none element", Value::List{Value()}, 0, ParamGetResult::ParseErr, 7},
        {"typed int32 list", Value(std::vector<std::int32_t>{4, 5}), 1, ParamGetResult::Success, 5},
        {"typed int32 list, past the end", Value(std::vector<std::int32_t>{4, 5}), 2,
         ParamGetResult::IndexIsOut, 7},
        {"typed string list", Value(std::vector<std::string>{"x", "8"}), 1, ParamGetResult::Success,
         8},
        {"typed int64 list", Value(std::vector<std::int64_t>{4}), 0, ParamGetResult::ParseErr, 7},
    };
    for (const IntReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ParamVo param(c.data);
        // Starts at a value that no row expects, so a read that left the result untouched would
        // show.
        std::int32_t result = -1;
        EXPECT_EQ(param.Get(result, c.index, 7), c.code);
        EXPECT_EQ(result, c.value);
        // The form without a result code returns the same value, the default included.
        EXPECT_EQ(param.Get<std::int32_t>(c.index, 7), c.value);
    }
}

TEST(ParamVo, NumbersAreReadAtTheirExactType) {
    const ParamVo param(Value::List{std::int32_t{3}, 2.5f, 2.5, std::uint64_t{9}, true});
    std::int64_t asInt64 = 0;
    // Even a lossless widening is refused: int32 does not read as int64, nor float as double.
    EXPECT_EQ(param.Get(asInt64, 0), ParamGetResult::ParseErr);
    double asDouble = 0;
    EXPECT_EQ(param.Get(asDouble, 1), ParamGetResult::ParseErr);
    EXPECT_EQ(param.Get(asDouble, 2), ParamGetResult::Success);
    EXPECT_EQ(asDouble, 2.5);
    float asFloat = 0;
    EXPECT_EQ(param.Get(asFloat, 1), ParamGetResult::Success);
    EXPECT_EQ(asFloat, 2.5f);
    std::uint64_t asUInt64 = 0;
    EXPECT_EQ(param.Get(asUInt64, 3), ParamGetResult::Success);
    EXPECT_EQ(asUInt64, 9u);
    bool asBool = false;
    EXPECT_EQ(param.Get(asBool, 4), ParamGetResult::Success);
    EXPECT_TRUE(asBool);
    // A number is never read as text, nor text as a Boolean.
    std::string asText = "unchanged";
    EXPECT_EQ(param.Get(asText, 0, "fallback"), ParamGetResult::ParseErr);
    EXPECT_EQ(asText, "fallback");
    const ParamVo yes(Value("true"));
    EXPECT_EQ(yes.Get(asBool, 0, false), ParamGetResult::ParseErr);
}

TEST(ParamVo, TextIsConvertedOnlyWhenANumberIsAsked) {
    // Spaces around a number are accepted. The exponent form "1e3" reads as 1000 for a float but
    // is no integer text.
    const ParamVo param(Value::List{"12", " -3.5 ", "1e3"});
    EXPECT_EQ(param.Get<std::string>(0), "12");
    // The same text converts to whichever number type is asked for, here an 8-bit one.
    EXPECT_EQ(param.Get<std::uint8_t>(0), 12);
    EXPECT_EQ(param.Get<double>(1), -3.5);
    EXPECT_EQ(param.Get<float>(2), 1000.0f);
    std::int32_t asInt = 0;
    EXPECT_EQ(param.Get(asInt, 2), ParamGetResult::ParseErr);
    // The text as a raw value stays text.
    EXPECT_EQ(param.Get<Value>(0), Value("12"));
}

TEST(ParamVo, NoneReadsAsNoneIntoReferenceTypes) {
    engine::Player player;
    const ParamVo param(Value::List{Value(), std::int32_t{1}});
    // Each target starts with a non-empty content, which proves that the read replaced it.
    Value raw = std::int32_t{9};
    // None counts as a valid value for these types, so the code is Success and not ParseErr, as it
    // was for an int32.
    EXPECT_EQ(param.Get(raw, 0), ParamGetResult::Success);
    EXPECT_TRUE(raw.isNone());
    engine::SceneObject* object = engine::SceneObject::Create("Stale");
    EXPECT_EQ(param.Get(object, 0), ParamGetResult::Success);
    EXPECT_EQ(object, nullptr);
    std::string text = "x";
    EXPECT_EQ(param.Get(text, 0), ParamGetResult::Success);
    EXPECT_EQ(text, "");
    std::vector<std::int32_t> list{1};
    EXPECT_EQ(param.Get(list, 0), ParamGetResult::Success);
    EXPECT_TRUE(list.empty());
    // A raw value is any value.
    EXPECT_EQ(param.Get<Value>(1), Value(std::int32_t{1}));
}

// A class unrelated to the stored object, for the read that must fail.
class ProbeComponent : public engine::Component {};

TEST(ParamVo, ObjectsAreReadAsTheirClassOrABase) {
    engine::Player player;
    engine::SceneObject* object = engine::SceneObject::Create("Target");
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    // The object is stored through an engine reference, which can tell later that its target was
    // destroyed.
    const ParamVo param(Value::List{engine::Ref<engine::SceneObject>(object), std::int32_t{1}});

    engine::SceneObject* asObject = nullptr;
    EXPECT_EQ(param.Get(asObject, 0), ParamGetResult::Success);
    EXPECT_EQ(asObject, object);
    engine::Object* asBase = nullptr;
    // Reading through the base class gives the same object.
    EXPECT_EQ(param.Get(asBase, 0), ParamGetResult::Success);
    EXPECT_EQ(asBase, object);
    ProbeComponent* asOther = nullptr;
    EXPECT_EQ(param.Get(asOther, 0), ParamGetResult::ParseErr);
    EXPECT_EQ(param.Get(asObject, 1), ParamGetResult::ParseErr);
    // The failed read replaced the pointer found earlier with null.
    EXPECT_EQ(asObject, nullptr);

    // Destroyed at once, not at the end of the frame, so the next read already meets a dead
    // reference.
    engine::Object::DestroyImmediate(object);
    // Points at a living object first, so the null below must come from the read.
    asBase = other;
    EXPECT_EQ(param.Get(asBase, 0), ParamGetResult::Success);
    EXPECT_EQ(asBase, nullptr);
}

TEST(ParamVo, PutEmptiesTheHolderAndGetHandsItOutAgain) {
    std::unique_ptr<ParamVo> first = ParamVo::Get(Value("first"));
    EXPECT_EQ(first->Data, Value("first"));
    // The address identifies the holder after its owner is moved into the pool. Reading through it
    // is possible because the pool keeps the object alive.
    ParamVo* const raw = first.get();
    ParamVo::Put(std::move(first));
    // Put drops the data at once, so an idle holder does not hold on to it.
    EXPECT_TRUE(raw->Data.isNone());

    std::unique_ptr<ParamVo> again = ParamVo::Get(Value(std::int32_t{4}));
    EXPECT_EQ(again.get(), raw);
    // The index defaults to 0, which for a single value is the value itself.
    EXPECT_EQ(again->Get<std::int32_t>(), 4);
    // The next holder is another one, with no data.
    std::unique_ptr<ParamVo> fresh = ParamVo::Get();
    EXPECT_NE(fresh.get(), raw);
    EXPECT_TRUE(fresh->Data.isNone());
    // A null holder is accepted and ignored.
    ParamVo::Put(nullptr);
    ParamVo::Put(std::move(again));
    ParamVo::Put(std::move(fresh));
}

}  // namespace
