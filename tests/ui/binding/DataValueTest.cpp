/*
 * Checks the cell classes directly: when a set stores and whom it tells, what counts as equal, how
 * listeners are kept, how cells copy from one another, and how each class describes and compares
 * itself. SetValue is the common path: unless forced it drops an equal value, otherwise it stores,
 * runs the untyped listeners and then the typed ones with the new and old value. Small templates
 * turn a cell class and its values into closures, which lets one table drive cells of different
 * classes. Each closure builds its own cells, so rows share nothing but the fixture's log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "engine/core/Math.h"
#include "ui/binding/UIDataValues.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using engine::Color;
using engine::Value;
using engine::Vector2;
using engine::Vector3;
using Text = std::optional<std::string>;

// --- SetValue ----------------------------------------------------------------------------------

struct SetCase {
    const char* what;
    std::int32_t value;
    bool force;
    // Governs the typed listeners only; the untyped one runs on a store even when this is false.
    bool notify;
    // The expected return of SetValue, which is true for a forced set even if the value does not
    // change.
    bool stored;
    std::int32_t after;
    Lines calls;
};

// Setting 7 over 5 records "untyped" and then "typed 7 5", so the table fixes the order of the two
// kinds as well as the arguments. An equal 5 needs force to get past the equality check.
TEST_F(BindingTest, SetValueStoresAndNotifiesByForceAndNotify) {
    const SetCase cases[] = {
        {"equal value", 5, false, true, false, 5, {}},
        {"equal value, forced", 5, true, true, true, 5, {"untyped", "typed 5 5"}},
        {"equal value, forced, no notification", 5, true, false, true, 5, {"untyped"}},
        {"new value", 7, false, true, true, 7, {"untyped", "typed 7 5"}},
        {"new value, no notification", 7, false, false, true, 7, {"untyped"}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        UIDataValueInt cell;
        // Done before the listeners are added, so that this set leaves no entry in the calls.
        cell.SetValue(5);
        Lines calls;
        cell.AddValueChangeAction([&] { calls.push_back("untyped"); });
        // The new value comes first and the old one second.
        cell.AddValueChangeAction([&](std::int32_t n, std::int32_t o) {
            calls.push_back("typed " + std::to_string(n) + " " + std::to_string(o));
        });
        EXPECT_EQ(cell.SetValue(c.value, c.force, c.notify), c.stored);
        EXPECT_EQ(cell.GetValue(), c.after);
        EXPECT_EQ(calls, c.calls);
    }
    EXPECT_TRUE(Errors().empty());
}

// Whether a second value counts as equal to the stored one: an equal one is not stored.
struct EqualityCase {
    const char* what;
    std::function<bool()> storesSecond;
    // The reverse of equality: true means the two values count as different.
    bool stored;
};

// The first set is forced because its value may equal the cell's initial state, as Vector3() does.
// The second is not, so its return value answers the equality question. Both values are captured
// by copy since the closure runs later, in the test's loop. Where the second argument is a braced
// list, T comes from the first alone.
template <class Cell, class T>
std::function<bool()> StoresSecond(T first, T second) {
    return [first, second] {
        Cell cell;
        cell.SetValue(first, true);
        return cell.SetValue(second);
    };
}

// Vectors compare the squared distance: 0.000005 squared is 2.5e-11, below the 1e-10 limit, so
// that value is dropped. The colour rows differ by 5e-6 and 2e-5 in alpha alone, which shows that
// alpha counts. The long row uses 2^40 and 2^40 + 1, which single precision could not tell apart.
// A string holding none differs from an empty one, so replacing none with "" is stored and
// notified.
TEST_F(BindingTest, EachCellHasItsEqualityRule) {
    const EqualityCase cases[] = {
        {"float within 0.0001", StoresSecond<UIDataValueFloat>(1.0f, 1.00009f), false},
        {"float beyond 0.0001", StoresSecond<UIDataValueFloat>(1.0f, 1.0002f), true},
        {"Vector3 closer than 1e-5", StoresSecond<UIDataValueVector3>(Vector3(), {0.000005f, 0, 0}),
         false},
        // In single precision the squared distance equals the threshold, which is not below it.
        {"Vector3 at 1e-5", StoresSecond<UIDataValueVector3>(Vector3(), {0.00001f, 0, 0}), true},
        {"Vector2 closer than 1e-5", StoresSecond<UIDataValueVector2>(Vector2(), {0, 0.000005f}),
         false},
        {"Vector2 at 1e-5", StoresSecond<UIDataValueVector2>(Vector2(), {0, 0.00001f}), true},
        {"colour alpha closer than 1e-5",
         StoresSecond<UIDataValueColor>(Color::white, {1, 1, 1, 0.999995f}), false},
        {"colour alpha beyond 1e-5",
         StoresSecond<UIDataValueColor>(Color::white, {1, 1, 1, 0.99998f}), true},
        {"int exactly", StoresSecond<UIDataValueInt>(3, 3), false},
        {"long differs by one",
         StoresSecond<UIDataValueLong>(std::int64_t{1} << 40, (std::int64_t{1} << 40) + 1), true},
        {"uint", StoresSecond<UIDataValueUInt>(4294967295u, 4294967295u), false},
        {"bool", StoresSecond<UIDataValueBool>(true, false), true},
        {"string none and empty", StoresSecond<UIDataValueString>(Text(), Text("")), true},
        {"string none and none", StoresSecond<UIDataValueString>(Text(), Text()), false},
        {"string is ordinal", StoresSecond<UIDataValueString>(Text("a"), Text("A")), true},
        {"list of equal elements",
         StoresSecond<UIDataValueListInt>(std::vector<std::int32_t>{1, 2},
                                          std::vector<std::int32_t>{1, 2}),
         false},
        {"list with one more element",
         StoresSecond<UIDataValueListLong>(std::vector<std::int64_t>{1, 2},
                                           std::vector<std::int64_t>{1, 2, 3}),
         true},
    };
    for (const EqualityCase& c : cases) {
        EXPECT_EQ(c.storesSecond(), c.stored) << c.what;
    }
}

// --- Listeners ---------------------------------------------------------------------------------

struct Counter {
    // Points to the test's own list, which its counters share so that the order of calls across
    // objects can be seen.
    Lines* calls;
    std::string name;
    void On() { calls->push_back(name); }
    // Leaves the values out, as only the fact and the order of the call matter here.
    void OnTyped(std::int32_t, std::int32_t) { calls->push_back(name + " typed"); }
};

// Adding a, b and a again leaves the order b, a. Typed listeners run after the untyped ones
// whatever the order of adding, which puts "a typed" last. Removing takes the same object and
// method pair and leaves b in place.
TEST_F(BindingTest, AListenerIsNeverListedTwiceAndAReAddedOneMovesToTheEnd) {
    Lines calls;
    Counter a{&calls, "a"};
    Counter b{&calls, "b"};
    UIDataValueInt cell;
    cell.AddValueChangeAction({&a, &Counter::On});
    cell.AddValueChangeAction({&b, &Counter::On});
    cell.AddValueChangeAction({&a, &Counter::On});  // moves behind b
    cell.AddValueChangeAction({&a, &Counter::OnTyped});
    cell.AddValueChangeAction({&a, &Counter::OnTyped});
    cell.SetValue(1);
    EXPECT_EQ(calls, (Lines{"b", "a", "a typed"}));

    calls.clear();
    cell.RemoveValueChangeAction({&a, &Counter::On});
    cell.RemoveValueChangeAction({&a, &Counter::OnTyped});
    cell.RemoveValueChangeAction({&a, &Counter::On});  // absent: nothing
    // A value other than the stored 1, so that the set really notifies and the missing entries of
    // a mean something.
    cell.SetValue(2);
    EXPECT_EQ(calls, Lines{"b"});
}

// The value is stored before any listener runs, so it stays at 9 although SetValue throws. The
// first exception ends the run: with "untyped 2" throwing, neither "untyped 3" nor any typed
// listener is reached.
TEST_F(BindingTest, AThrowingListenerIsLoggedAndThrownOnAfterTheValueIsStored) {
    struct ThrowCase {
        const char* what;
        // Selects which listener throws first. "typed 1" throws whenever it is reached, which
        // happens only when this is false.
        bool untypedThrows;
        Lines calls;
    };
    const ThrowCase cases[] = {
        {"an untyped listener throws", true, {"untyped 1", "untyped 2"}},
        {"a typed listener throws", false, {"untyped 1", "untyped 2", "untyped 3", "typed 1"}},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        Lines calls;
        UIDataValueInt cell;
        cell.AddValueChangeAction([&] { calls.push_back("untyped 1"); });
        cell.AddValueChangeAction([&, c] {
            calls.push_back("untyped 2");
            if (c.untypedThrows) throw std::runtime_error("refresh failed");
        });
        cell.AddValueChangeAction([&] { calls.push_back("untyped 3"); });
        cell.AddValueChangeAction([&](std::int32_t, std::int32_t) {
            calls.push_back("typed 1");
            throw std::runtime_error("refresh failed");
        });
        // Expected in neither row; an entry from it would show that the run went on after a throw.
        cell.AddValueChangeAction([&](std::int32_t, std::int32_t) { calls.push_back("typed 2"); });

        EXPECT_THROW(cell.SetValue(9), std::runtime_error);
        EXPECT_EQ(cell.GetValue(), 9);
        EXPECT_EQ(calls, c.calls);
        // The exception is logged once, even though it also reaches the caller.
        EXPECT_EQ(Errors(), Lines{"refresh failed"});
    }
}

// A list cell's typed listeners receive the value as passed and the elements held before.
TEST_F(BindingTest, AListCellKeepsItsListAndTellsTheOldElements) {
    UIDataValueListInt cell;
    cell.SetValue({1, 2});
    // GetValue returns a reference, so this address identifies the list inside the cell. The check
    // after the set shows that the elements were replaced and the list object kept.
    const std::vector<std::int32_t>* own = &cell.GetValue();
    const std::vector<std::int32_t> given{7, 8, 9};
    std::vector<std::int32_t> seenNew;
    std::vector<std::int32_t> seenOld;
    // The address tells the caller's vector from the cell's copy, which hold equal elements after
    // the set.
    const std::vector<std::int32_t>* seenNewAt = nullptr;
    cell.AddValueChangeAction(
        [&](const std::vector<std::int32_t>& n, const std::vector<std::int32_t>& o) {
            seenNewAt = &n;
            seenNew = n;
            seenOld = o;
        });

    EXPECT_TRUE(cell.SetValue(given));
    EXPECT_EQ(&cell.GetValue(), own);
    EXPECT_EQ(cell.GetValue(), given);
    EXPECT_EQ(seenNewAt, &given);
    EXPECT_EQ(seenNew, given);
    // The list object that held {1, 2} is reused for {7, 8, 9}, so the listener must still be
    // handed the elements from before the overwrite.
    EXPECT_EQ(seenOld, (std::vector<std::int32_t>{1, 2}));

    // Forced with its own list: the elements stay and the listeners run.
    seenOld.clear();
    // Source and target are the same vector here. Emptying the target before copying would lose
    // the elements, and the next check would find an empty list.
    EXPECT_TRUE(cell.SetValue(cell.GetValue(), true));
    EXPECT_EQ(cell.GetValue(), given);
    // The record was emptied just before, so finding {7, 8, 9} in it shows that the listener ran.
    // Old and new elements are the same in this case.
    EXPECT_EQ(seenOld, given);
}

// --- Copying from another cell -----------------------------------------------------------------

TEST_F(BindingTest, SetValueFromCopiesOnlyACellOfTheSameValueType) {
    UIDataValueFloat cell;
    cell.SetValue(2.5f);
    UIDataValueInt ints;
    ints.SetValue(4);
    UIDataValueFloat floats;
    // Equal to the target's value, which leaves force as the only thing that decides whether the
    // copy is stored.
    floats.SetValue(2.5f);
    Lines calls;
    cell.AddValueChangeAction([&] { calls.push_back("untyped"); });

    EXPECT_FALSE(cell.SetValueFrom(nullptr, false));
    // Force skips the equality check but not the type check, so the int 4 is refused and 2.5
    // stays.
    EXPECT_FALSE(cell.SetValueFrom(&ints, true));
    EXPECT_EQ(cell.GetValue(), 2.5f);
    // Each refusal logs its own line. The later refusal of an equal value is expected to return
    // false, too, but it is no type or null error.
    EXPECT_EQ(Errors(),
              (Lines{"Float 失败，Value为空", "失败，类型不一致 当前类型 Float 传入类型 Int32"}));
    EXPECT_FALSE(cell.SetValueFrom(&floats, false)) << "equal and not forced";
    // The untyped form is forced and notifying.
    UIDataValue& untyped = cell;
    // The call goes through the base class reference to reach the form without a force argument.
    // The same 2.5 that was just turned down now counts as stored.
    EXPECT_TRUE(untyped.SetValueFrom(&floats));
    // The calls were not cleared at any point, so the single entry also shows that the three
    // refused copies notified no one.
    EXPECT_EQ(calls, Lines{"untyped"});
}

// --- What each class answers -------------------------------------------------------------------

struct CellCase {
    const char* what;
    // Gives a base class pointer so that cells of every class fit one table.
    std::function<std::unique_ptr<UIDataValue>()> make;
    EUIBindDataType type;
    // The name of the stored value's type, which can differ from the enumerator: a Long cell says
    // "Int64" and a Uint cell "UInt32".
    std::string valueType;
    std::string text;
};

// Forced, so that a value equal to the initial state, such as a string of none, is set without
// being dropped. The lambda returns a pointer to Cell, which std::function converts to the base
// class pointer.
template <class Cell, class T>
std::function<std::unique_ptr<UIDataValue>()> Holding(T value) {
    return [value] {
        auto cell = std::make_unique<Cell>();
        cell->SetValue(value, true);
        return cell;
    };
}

// Numbers are written in short form, 0.1f as "0.1", while colours have three fixed decimals. Lists
// write their type name and not their elements, and a string holding none writes empty text. The
// long and uint rows use values outside the int32 range, where narrowing would change the digits.
TEST_F(BindingTest, EachCellClassNamesItsTypeAndWritesItsText) {
    const CellCase cases[] = {
        {"bool", Holding<UIDataValueBool>(true), EUIBindDataType::Bool, "Bool", "True"},
        {"string", Holding<UIDataValueString>(Text("面板")), EUIBindDataType::String, "String",
         "面板"},
        {"string none", Holding<UIDataValueString>(Text()), EUIBindDataType::String, "String", ""},
        {"int", Holding<UIDataValueInt>(-3), EUIBindDataType::Int, "Int32", "-3"},
        {"float", Holding<UIDataValueFloat>(0.1f), EUIBindDataType::Float, "Float", "0.1"},
        {"Vector3", Holding<UIDataValueVector3>(Vector3(1, 2.5f, -3)), EUIBindDataType::Vector3,
         "Vector3", "X:1 Y:2.5 Z:-3"},
        {"list of int", Holding<UIDataValueListInt>(std::vector<std::int32_t>{1}),
         EUIBindDataType::List_Int, "List<Int32>", "List<Int32>"},
        {"list of long", Holding<UIDataValueListLong>(std::vector<std::int64_t>{1}),
         EUIBindDataType::List_Long, "List<Int64>", "List<Int64>"},
        {"long", Holding<UIDataValueLong>(std::int64_t{-9000000000}), EUIBindDataType::Long,
         "Int64", "-9000000000"},
        {"uint", Holding<UIDataValueUInt>(4294967295u), EUIBindDataType::Uint, "UInt32",
         "4294967295"},
        {"Vector2", Holding<UIDataValueVector2>(Vector2(0.5f, 2)), EUIBindDataType::Vector2,
         "Vector2", "X:0.5 Y:2"},
        {"colour", Holding<UIDataValueColor>(Color(1, 0.5f, 0, 1)), EUIBindDataType::Color, "Color",
         "RGBA(1.000, 0.500, 0.000, 1.000)"},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<UIDataValue> cell = c.make();
        EXPECT_EQ(cell->UIBindDataType(), c.type);
        EXPECT_EQ(cell->UIDataValueType().name, c.valueType);
        EXPECT_EQ(cell->ToString(), c.text);
    }
}

// The orderings of two cells of one class, left operand first.
struct OrderCase {
    const char* what;
    std::function<std::vector<bool>()> compare;  // ==, <, >, <=, >=
    // One entry per operator, in the order given for compare.
    std::vector<bool> results;
    Lines errors;
};

// The elements of a braced list are evaluated from left to right, so the log lines arrive in
// operator order. The bool rows rely on this, as each operator there logs a different text.
template <class Cell, class T>
std::function<std::vector<bool>()> Ordered(T left, T right) {
    return [left, right] {
        Cell a;
        Cell b;
        a.SetValue(left, true);
        b.SetValue(right, true);
        return std::vector<bool>{a == b, a<b, a> b, a <= b, a >= b};
    };
}

// No operator can be derived from another here. For floats 1.0 and 1.00009, both == and < hold
// while >= does not; for two true bools == holds while <= does not. Lists order by size, so {9, 9}
// is above {1} whatever the elements. As int32 the uint 4000000000 would be negative and fall
// below 5. Equality logs nothing, hence four lines for five comparisons.
TEST_F(BindingTest, CellsOfAClassCompareByTheirRules) {
    const OrderCase cases[] = {
        {"int", Ordered<UIDataValueInt>(3, 5), {false, true, false, true, false}, {}},
        {"uint above the int32 range",
         Ordered<UIDataValueUInt>(4000000000u, 5u),
         {false, false, true, false, true},
         {}},
        {"float: equal within 0.0001, ordered without tolerance",
         Ordered<UIDataValueFloat>(1.0f, 1.00009f),
         {true, true, false, true, false},
         {}},
        {"lists by their counts",
         Ordered<UIDataValueListInt>(std::vector<std::int32_t>{9, 9}, std::vector<std::int32_t>{1}),
         {false, false, true, false, true},
         {}},
        {"strings never order",
         Ordered<UIDataValueString>(Text("a"), Text("b")),
         {false, false, false, false, false},
         {}},
        {"vectors never order",
         Ordered<UIDataValueVector3>(Vector3(), Vector3(1, 1, 1)),
         {false, false, false, false, false},
         {}},
        {"bools log each ordering",
         Ordered<UIDataValueBool>(true, true),
         {true, false, false, false, false},
         {"注意你正在对比2个bool的 大小 <", "注意你正在对比2个bool的 大小 >",
          "注意你正在对比2个bool的 大小 <=", "注意你正在对比2个bool的 大小 >="}},
        {"colours log each ordering",
         Ordered<UIDataValueColor>(Color::white, Color::black),
         {false, false, false, false, false},
         {"请不要比较这个类型 Color", "请不要比较这个类型 Color", "请不要比较这个类型 Color",
          "请不要比较这个类型 Color"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        EXPECT_EQ(c.compare(), c.results);
        EXPECT_EQ(Errors(), c.errors);
    }
}

TEST_F(BindingTest, TypedAndGeneralEqualityOfACell) {
    UIDataValueInt five;
    five.SetValue(5);
    UIDataValueInt otherFive;
    otherFive.SetValue(5);
    // Holds the same number in a different class, to show that cells are not compared by number
    // alone.
    UIDataValueLong longFive;
    longFive.SetValue(5);
    // The cast selects the overload for cells, since Equals also accepts a plain Value.
    EXPECT_FALSE(five.Equals(static_cast<const UIDataValue*>(nullptr)));
    EXPECT_TRUE(five.Equals(&five));
    EXPECT_TRUE(five.Equals(&otherFive));
    EXPECT_FALSE(five.Equals(&longFive)) << "another class";
    // Compared with a new cell, which holds 0.
    EXPECT_TRUE(five != UIDataValueInt());

    // A plain value of the cell's own type, never widened.
    EXPECT_TRUE(five.Equals(Value(std::int32_t{5})));
    EXPECT_FALSE(five.Equals(Value(std::int64_t{5})));
    UIDataValueFloat one;
    one.SetValue(1.0f);
    // The float tolerance also applies to a plain value, as 1.00009f is within 0.0001 of 1. The
    // double 1.0 on the next line is refused for its type, although the number is the same.
    EXPECT_TRUE(one.Equals(Value(1.00009f)));
    EXPECT_FALSE(one.Equals(Value(1.0)));
    // Left unset on purpose of the checks below: a new string cell holds none, which equals
    // neither an empty Value nor empty text.
    UIDataValueString none;
    EXPECT_FALSE(none.Equals(Value())) << "none is no text";
    EXPECT_FALSE(none.Equals(Value("")));
    UIDataValueString text;
    text.SetValue(std::string("a"));
    EXPECT_TRUE(text.Equals(Value("a")));

    // An int cell's hash is its value, and a string of none hashes to 0. The vector and colour
    // cells give the hash of the value they hold.
    EXPECT_EQ(five.GetHashCode(), 5);
    EXPECT_EQ(none.GetHashCode(), 0);
    UIDataValueVector2 vector;
    vector.SetValue(Vector2(1, 2));
    EXPECT_EQ(vector.GetHashCode(), Vector2(1, 2).GetHashCode());
    // A new colour cell holds white, so no set is needed before comparing.
    EXPECT_EQ(UIDataValueColor().GetHashCode(), Color::white.GetHashCode());
}

}  // namespace
}  // namespace bindingtest
