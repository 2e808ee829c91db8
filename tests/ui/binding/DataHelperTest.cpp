/*
 * Checks the typed and untyped operations that UIDataHelper runs on a UIData and the cell inside
 * it: making cells, reading, setting, copying, listening and boxing. Most tests are tables whose
 * rows carry a closure or a type number; the loop builds fresh data for the row, runs it and
 * compares result, held value and logged lines. The log belongs to the fixture, and Errors() is
 * compared as a whole, so a loop whose rows log must clear it first. Error texts are matched
 * exactly, including the order of their lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "engine/core/Math.h"
#include "ui/binding/UIData.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/UIDataValues.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using engine::Value;
using Text = std::optional<std::string>;

// Puts the value into the cell before the UIData takes ownership of it. The set is forced so that
// it goes through even when the value equals the cell's initial state, and no listener exists yet
// to hear it.
template <class Cell, class T>
UIData DataHolding(std::string name, T value) {
    auto cell = std::make_unique<Cell>();
    cell->SetValue(value, true);
    return UIData(std::move(name), std::move(cell));
}

// Pairs the requested type with the type the factory is expected to deliver; the two differ only
// in the rows that fall back to an int cell.
struct NewCellCase {
    EUIBindDataType type;
    EUIBindDataType made;
    std::string text;
    Lines errors;
};

TEST_F(BindingTest, NewCellsStartInTheirInitialState) {
    const NewCellCase cases[] = {
        {EUIBindDataType::Bool, EUIBindDataType::Bool, "False", {}},
        {EUIBindDataType::String, EUIBindDataType::String, "", {}},
        {EUIBindDataType::Int, EUIBindDataType::Int, "0", {}},
        {EUIBindDataType::Float, EUIBindDataType::Float, "0", {}},
        {EUIBindDataType::Vector3, EUIBindDataType::Vector3, "X:0 Y:0 Z:0", {}},
        {EUIBindDataType::List_Int, EUIBindDataType::List_Int, "List<Int32>", {}},
        {EUIBindDataType::List_Long, EUIBindDataType::List_Long, "List<Int64>", {}},
        {EUIBindDataType::Long, EUIBindDataType::Long, "0", {}},
        {EUIBindDataType::Uint, EUIBindDataType::Uint, "0", {}},
        {EUIBindDataType::Vector2, EUIBindDataType::Vector2, "X:0 Y:0", {}},
        {EUIBindDataType::Color, EUIBindDataType::Color, "RGBA(1.000, 1.000, 1.000, 1.000)", {}},
        // Types without a class give an int cell.
        {EUIBindDataType::List_String, EUIBindDataType::Int, "0", {"没有实现这个类型 List_String"}},
        {EUIBindDataType::Ulong, EUIBindDataType::Int, "0", {"没有实现这个类型 Ulong"}},
        {EUIBindDataType::Double, EUIBindDataType::Int, "0", {"没有实现这个类型 Double"}},
        {static_cast<EUIBindDataType>(99), EUIBindDataType::Int, "0", {"没有实现这个类型 99"}},
    };
    for (const NewCellCase& c : cases) {
        // Traced as a number because a row may hold a value, such as 99, that the log also shows
        // as a plain number.
        SCOPED_TRACE(static_cast<int>(c.type));
        // Lines logged by a fallback row would otherwise be counted against the next one.
        log->Clear();
        const std::unique_ptr<UIDataValue> cell = UIDataHelper::GetNewDataValue(c.type);
        // Must be an assertion that stops the test, since the lines below dereference the cell.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->UIBindDataType(), c.made);
        EXPECT_EQ(cell->ToString(), c.text);
        EXPECT_EQ(Errors(), c.errors);
        // Asks for a cell like the one just made, so the Double row passes in an Int cell here and
        // expects Int again. It stands after the log check, which therefore covers the first call
        // alone.
        EXPECT_EQ(UIDataHelper::GetNewDataValue(*cell)->UIBindDataType(), c.made);
    }
}

// Each typed operation on an int data holding 7, its result and its error lines.
struct TypedCase {
    const char* what;
    std::function<Value(UIData&)> act;
    // Outcomes are boxed so that numbers, bools and pairs share one column; an empty Value stands
    // for a call that returns nothing.
    Value result;
    // What the cell holds once the operation is done: 7 in each row except the one that sets 8.
    std::int32_t after;
    Lines errors;
    // Whether the loop's own int listener ran, which is separate from the operation's return
    // value: setting an equal 7 returns true but notifies no one.
    bool notified;
};

// Names the cell's type first and the requested type second. Reading, setting, copying and
// listening as float all expect this same line.
const std::string kIntNotFloat = "获取值转型失败，当前类型是: Int32 不是：Float";

// A mismatch between T and the cell leaves the 7 in place and logs one line. A read then gives the
// caller's default, 9 in the int64 row, or an empty value of T such as 0.0f; a set or typed copy
// gives false.
TEST_F(BindingTest, TypedAccessorsCheckTheCellsType) {
    const TypedCase cases[] = {
        {"read as its type",
         [](UIData& d) { return Value(UIDataHelper::GetValue<std::int32_t>(d)); },
         Value(std::int32_t{7}),
         7,
         {},
         false},
        {"read as float",
         [](UIData& d) { return Value(UIDataHelper::GetValue<float>(d)); },
         Value(0.0f),
         7,
         {kIntNotFloat},
         false},
        {"read as int64 with a default",
         [](UIData& d) { return Value(UIDataHelper::GetValue<std::int64_t>(d, 9)); },
         Value(std::int64_t{9}),
         7,
         {"获取值转型失败，当前类型是: Int32 不是：Int64"},
         false},
        {"read as text",
         [](UIData& d) { return Value(UIDataHelper::GetValue<Text>(d).has_value()); },
         Value(false),
         7,
         {"获取值转型失败，当前类型是: Int32 不是：String"},
         false},
        {"set as float",
         [](UIData& d) { return Value(UIDataHelper::Set<float>(d, 1.5f)); },
         Value(false),
         7,
         {kIntNotFloat},
         false},
        {"set the value it holds",
         [](UIData& d) { return Value(UIDataHelper::Set(d, 7)); },
         Value(true),
         7,
         {},
         false},
        {"set it forced",
         [](UIData& d) { return Value(UIDataHelper::Set(d, 7, true)); },
         Value(true),
         7,
         {},
         true},
        {"set a new value",
         [](UIData& d) { return Value(UIDataHelper::Set(d, 8)); },
         Value(true),
         8,
         {},
         true},
        {"copy as float",
         [](UIData& d) {
             UIDataValueFloat source;
             return Value(UIDataHelper::SetValueFrom<float>(d, &source));
         },
         Value(false),
         7,
         {kIntNotFloat},
         false},
        // The helper checks only the cell against T; the cell then refuses the float source.
        {"copy a float cell as int",
         [](UIData& d) {
             // The true result tells only that T matched the cell. That nothing was copied shows
             // in the logged line and in the 7 that stays.
             UIDataValueFloat source;
             return Value(UIDataHelper::SetValueFrom<std::int32_t>(d, &source));
         },
         Value(true),
         7,
         {"失败，类型不一致 当前类型 Int32 传入类型 Float"},
         false},
        {"copy an equal int cell, not forced",
         [](UIData& d) {
             UIDataValueInt source;
             source.SetValue(7);
             return Value(UIDataHelper::SetValueFrom<std::int32_t>(d, &source));
         },
         Value(true),
         7,
         {},
         false},
        {"copy an equal int cell untyped, which forces",
         [](UIData& d) {
             UIDataValueInt source;
             source.SetValue(7);
             return Value(UIDataHelper::SetValueFrom(d, &source));
         },
         Value(true),
         7,
         {},
         true},
        {"copy from none untyped",
         [](UIData& d) { return Value(UIDataHelper::SetValueFrom(d, nullptr)); },
         Value(false),
         7,
         {"Int32 失败，Value为空"},
         false},
        {"add a float listener",
         [](UIData& d) {
             // The call returns nothing, so the logged line is the only sign that the listener was
             // refused.
             UIDataHelper::AddValueChangeAction<float>(d, [](float, float) {});
             return Value();
         },
         Value(),
         7,
         {kIntNotFloat},
         false},
        {"text and boxed value",
         [](UIData& d) {
             // Packs both answers into one list, so the row expects the text "7" next to an int32
             // 7.
             return Value(
                 Value::List{UIDataHelper::GetValueToString(d), UIDataHelper::GetValueObject(d)});
         },
         Value(Value::List{"7", std::int32_t{7}}),
         7,
         {},
         false},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        // New data for each row keeps the 8 stored by one row from reaching the next.
        UIData data = DataHolding<UIDataValueInt>("u_DataLevel", std::int32_t{7});
        bool notified = false;
        // Added after the initial set, so the flag reflects only what the row's operation does.
        UIDataHelper::AddValueChangeAction<std::int32_t>(
            data, [&](std::int32_t, std::int32_t) { notified = true; });
        EXPECT_EQ(c.act(data), c.result);
        // Reads with the cell's own type and so adds no line before the log is compared.
        EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(data), c.after);
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(notified, c.notified);
    }
}

TEST_F(BindingTest, ADataWithoutACellIsReportedAndNothingChanges) {
    UIData data;  // as read from template data without a cell
    bool called = false;
    // The caller's default comes back, as with a type mismatch.
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(data, 4), 4);
    EXPECT_FALSE(UIDataHelper::Set(data, 1));
    EXPECT_FALSE(UIDataHelper::SetValueFrom(data, nullptr));
    EXPECT_EQ(UIDataHelper::GetValueToString(data), "");
    EXPECT_EQ(UIDataHelper::GetValueObject(data), Value());
    UIDataHelper::AddValueChangeAction(data, [&] { called = true; });
    UIDataHelper::RemoveValueChangeAction(data, [&] { called = true; });
    // Seven helper calls stand above and each logs one line; a call added to this test must raise
    // the count.
    EXPECT_EQ(Errors(), Lines(7, " 这个数据没有值"));
    EXPECT_FALSE(called);
}

// A listener is identified by its object and method. The second add therefore gives no second
// call, and the remove finds the entry although its argument is built anew.
TEST_F(BindingTest, UntypedListenersOfADataAreTheBindsAndNeverListedTwice) {
    UIData data = DataHolding<UIDataValueInt>("u_DataLevel", std::int32_t{1});
    Lines calls;
    struct Bind {
        Lines* calls;
        void OnValueChanged() { calls->push_back("refresh"); }
    } bind{&calls};
    UIDataHelper::AddValueChangeAction(data, {&bind, &Bind::OnValueChanged});
    UIDataHelper::AddValueChangeAction(data, {&bind, &Bind::OnValueChanged});
    // The value must differ from the stored 1, because an unforced set of an equal value notifies
    // no one.
    UIDataHelper::Set(data, 2);
    EXPECT_EQ(calls, Lines{"refresh"});
    UIDataHelper::RemoveValueChangeAction(data, {&bind, &Bind::OnValueChanged});
    UIDataHelper::Set(data, 3);
    // The list was not cleared, so the single entry shows that the set to 3 reached no listener.
    EXPECT_EQ(calls, Lines{"refresh"});
    EXPECT_EQ(data.DataValue()->ValueChangActionCount(), 0u);
}

struct BoxedCase {
    const char* what;
    std::function<UIData()> make;
    Value boxed;
};

// A string cell holding none boxes to an empty Value, not to empty text. The colour row sets
// nothing and so reads the initial white.
TEST_F(BindingTest, TheBoxedValueIsReadByTheCellsType) {
    const BoxedCase cases[] = {
        {"bool", [] { return DataHolding<UIDataValueBool>("d", true); }, Value(true)},
        {"string", [] { return DataHolding<UIDataValueString>("d", Text("x")); }, Value("x")},
        {"string none", [] { return DataHolding<UIDataValueString>("d", Text()); }, Value()},
        {"float", [] { return DataHolding<UIDataValueFloat>("d", 0.5f); }, Value(0.5f)},
        {"Vector3", [] { return DataHolding<UIDataValueVector3>("d", engine::Vector3(1, 2, 3)); },
         Value(engine::Vector3(1, 2, 3))},
        {"list of long",
         [] { return DataHolding<UIDataValueListLong>("d", std::vector<std::int64_t>{5}); },
         Value(std::vector<std::int64_t>{5})},
        {"uint", [] { return DataHolding<UIDataValueUInt>("d", 3u); }, Value(std::uint32_t{3})},
        {"colour", [] { return UIData("d", std::make_unique<UIDataValueColor>()); },
         Value(engine::Color::white)},
    };
    for (const BoxedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const UIData data = c.make();
        EXPECT_EQ(UIDataHelper::GetValueObject(data), c.boxed);
    }
    // One check after the loop is enough, since no row is expected to log.
    EXPECT_TRUE(Errors().empty());
}

// A game's own cell: an int that reports the type number it is given.
class ReportingCell : public UIDataValueBase<std::int32_t> {
public:
    // The number is not checked against the enum, so the cell can claim a type that disagrees with
    // the int it stores.
    explicit ReportingCell(std::int32_t reported) : m_Reported(reported) {}
    EUIBindDataType UIBindDataType() const override {
        return static_cast<EUIBindDataType>(m_Reported);
    }
    bool Equals(const Value&) const override { return false; }
    std::int32_t GetHashCode() const override { return m_Value; }
    std::string ToString() const override { return "reporting"; }

protected:
    bool EqualsValue(std::int32_t value) const override { return value == m_Value; }

private:
    std::int32_t m_Reported;
};

// The reported type selects how the cell is read. A cell claiming Double is read as a double,
// fails the check against its real Int32 and yields the default 0.0. For 99 there is no way to
// read it, and the result is the text "null", not an empty Value.
TEST_F(BindingTest, TheBoxedValueFollowsTheTypeACellReports) {
    ReportingCell asDouble(static_cast<std::int32_t>(EUIBindDataType::Double));
    EXPECT_EQ(UIDataHelper::GetValueObject(asDouble), Value(0.0));
    ReportingCell unknown(99);
    EXPECT_EQ(UIDataHelper::GetValueObject(unknown), Value("null"));
    // The log is not cleared between the two calls, so both lines appear in call order.
    EXPECT_EQ(Errors(),
              (Lines{"获取值转型失败，当前类型是: Int32 不是：Double", "此类型未实现 99"}));
}

}  // namespace
}  // namespace bindingtest
