/*
 * Checks a variant value that remembers the exact type it was given: how it names that type, reads
 * back, compares and is destroyed. Tables pair values with expected types or results, and the
 * reads show that nothing is converted on the way out. Object references are tested with a live
 * player, since they have to notice that their object is gone. The last test builds values nested
 * so deeply that recursive cleanup would exhaust the stack.
 */
#include "engine/core/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::Value;
using engine::ValueType;

// A second address to compare with, distinct from that of the local variable in the pointer test.
int kPointed = 0;

TEST(Value, HoldsEachTypeAsItIsAndNamesIt) {
    struct Case {
        Value value;
        ValueType type;
        const char* name;
    };
    // The string literal is a case worth keeping: a char pointer converts to bool by a built-in
    // conversion, which C++ prefers to building a std::string, so a careless set of constructors
    // would store true. An empty object reference still has the type Object and not None.
    const Case cases[] = {
        {Value(), ValueType::None, "None"},
        {Value(true), ValueType::Bool, "Bool"},
        {Value(std::int8_t{-1}), ValueType::Int8, "Int8"},
        {Value(std::uint8_t{1}), ValueType::UInt8, "UInt8"},
        {Value(std::int16_t{-1}), ValueType::Int16, "Int16"},
        {Value(std::uint16_t{1}), ValueType::UInt16, "UInt16"},
        {Value(7), ValueType::Int32, "Int32"},
        {Value(7u), ValueType::UInt32, "UInt32"},
        {Value(std::int64_t{7}), ValueType::Int64, "Int64"},
        {Value(std::uint64_t{7}), ValueType::UInt64, "UInt64"},
        {Value(1.5f), ValueType::Float, "Float"},
        {Value(1.5), ValueType::Double, "Double"},
        {Value("text"), ValueType::String, "String"},
        {Value(engine::Vector2{1, 2}), ValueType::Vector2, "Vector2"},
        {Value(engine::Vector3{1, 2, 3}), ValueType::Vector3, "Vector3"},
        {Value(engine::Vector4{1, 2, 3, 4}), ValueType::Vector4, "Vector4"},
        {Value(engine::Color{1, 0, 0, 1}), ValueType::Color, "Color"},
        {Value(Value::List{Value(1), Value("a")}), ValueType::List, "List"},
        {Value(std::vector<std::int32_t>{1, 2}), ValueType::Int32List, "List<Int32>"},
        {Value(std::vector<std::int64_t>{1, 2}), ValueType::Int64List, "List<Int64>"},
        {Value(std::vector<std::string>{"a"}), ValueType::StringList, "List<String>"},
        {Value(engine::Ref<engine::Object>()), ValueType::Object, "Object"},
        {Value::Pointer(&kPointed), ValueType::Pointer, "Pointer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.type(), c.type) << c.name;
        EXPECT_EQ(c.value.typeName(), c.name);
    }
}

TEST(Value, APlainPointerReadsBackOnlyAsItsOwnType) {
    int record = 1;
    const Value pointer = Value::Pointer(&record);
    EXPECT_EQ(pointer.GetPointer<int>(), &record);
    // The pointed-to type is stored with the address, so asking for another type gives null
    // instead of a reinterpreted pointer.
    EXPECT_EQ(pointer.GetPointer<float>(), nullptr);
    EXPECT_EQ(Value(3).GetPointer<int>(), nullptr);
    // Pointers compare by address. What they point to, 1 and 0 here, plays no part.
    EXPECT_EQ(pointer, Value::Pointer(&record));
    EXPECT_NE(pointer, Value::Pointer(&kPointed));
}

TEST(Value, ReadsOnlyTheExactType) {
    const Value int32 = std::int32_t{3};
    EXPECT_EQ(int32.Get<std::int32_t>(), 3);
    EXPECT_FALSE(int32.Get<std::int64_t>().has_value()) << "no widening";
    EXPECT_FALSE(int32.Get<std::uint32_t>().has_value()) << "no change of sign";
    EXPECT_FALSE(int32.Get<float>().has_value());
    EXPECT_FALSE(Value(1.5f).Get<double>().has_value());
    EXPECT_FALSE(Value(std::uint8_t{1}).Is<std::int8_t>());
    EXPECT_FALSE(Value(true).Is<std::int32_t>());
    // TryGet gives a pointer to the held value, or null on the wrong type, where Get gives an
    // optional.
    EXPECT_EQ(Value(std::string("x")).TryGet<bool>(), nullptr);

    Value list = std::vector<std::string>{"a"};
    // The pointer leads into the value itself, so the append changes the list in place and the
    // read after it sees two entries.
    list.TryGet<std::vector<std::string>>()->push_back("b");
    EXPECT_EQ(list.Get<std::vector<std::string>>()->size(), 2u);
}

TEST(Value, EqualityNeedsTheSameTypeAndContents) {
    struct Case {
        Value a, b;
        bool equal;
    };
    // Different types are unequal even when the numbers agree, and this holds inside lists too.
    // Vectors are compared with a tolerance: a z of 3.000001 still equals 3, but 3.1 does not. A
    // typed list of Int32 differs from a general list holding the same number.
    const Case cases[] = {
        {Value(1), Value(1), true},
        {Value(1), Value(std::int64_t{1}), false},
        {Value(1.0f), Value(1.0), false},
        {Value("a"), Value(std::string("a")), true},
        {Value(), Value(nullptr), true},
        {Value(), Value(false), false},
        {Value(engine::Vector3{1, 2, 3}), Value(engine::Vector3{1, 2, 3.000001f}), true},
        {Value(engine::Vector3{1, 2, 3}), Value(engine::Vector3{1, 2, 3.1f}), false},
        {Value(Value::List{Value(1)}), Value(Value::List{Value(1)}), true},
        {Value(Value::List{Value(1)}), Value(Value::List{Value(std::int64_t{1})}), false},
        {Value(std::vector<std::int32_t>{1}), Value(Value::List{Value(1)}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.typeName() << " vs " << c.b.typeName();
    }
}

TEST(Value, ObjectReferencesReadAsNoneOnceDestroyed) {
    coretest::TakeTrace();
    engine::Player player;
    engine::SceneObject* object = engine::SceneObject::Create("Referenced");
    const Value value = engine::Ref<engine::SceneObject>(object);
    EXPECT_EQ(value.type(), ValueType::Object);
    EXPECT_EQ(value.GetObject<engine::SceneObject>(), object);
    // The object is alive, but a reference to a scene object does not read as an unrelated class.
    EXPECT_EQ(value.GetObject<engine::Component>(), nullptr) << "not a component";
    EXPECT_EQ(value, Value(engine::Ref<engine::SceneObject>(object)));
    engine::Object::DestroyImmediate(object);
    // The value holds a reference and does not keep the object alive, so after destruction it
    // reads as null and not as a dangling pointer.
    EXPECT_EQ(value.GetObject<engine::SceneObject>(), nullptr);
}

// A value built in code may nest far deeper than a stored one may; destroying it, or replacing
// it, must not recurse once per level.
TEST(Value, ADeeplyNestedValueIsDestroyedAndReplacedWithoutRecursing) {
    // Wraps the value in a new list per level, from the inside out: nested(2) is [[7, 0], 1]. The
    // number beside the nested list means that cleanup has to handle siblings as well as a single
    // chain.
    const auto nested = [](std::size_t levels) {
        Value value(7);
        for (std::size_t i = 0; i < levels; ++i) {
            Value::List list;
            // Moved and not copied, since a copy at each level would repeat all the levels below
            // it. The emptied value is given the new list before it is used again.
            list.push_back(std::move(value));
            list.push_back(Value(static_cast<std::int32_t>(i)));
            value = Value(std::move(list));
        }
        return value;
    };
    { const Value deep = nested(1'000'000); }
    Value replaced = nested(1'000'000);
    // Assignment has to release the old million levels, a different path from the destructor in
    // the block above.
    replaced = Value(1);
    EXPECT_EQ(replaced, Value(1));
}

}  // namespace
