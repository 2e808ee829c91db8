/*
 * Checks how binds attach to a UIBindDataTable, when they refresh, and how comparisons turn data
 * into a boolean. DataBindTest instantiates kPanel, whose three binds share the u_DataLevel entry;
 * its tests write through UIDataHelper::Set and read refresh counts, listener counts and the
 * captured log. ComparisonTest evaluates comparisons that own their data, without a table, and
 * BoolBindTest brings both together in a panel whose stored comparisons must follow the
 * selections. Refresh counts start with the refresh made during instantiation and add up, so the
 * order of writes within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BindTestClasses.h"
#include "BindingTestSupport.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "ui/binding/UIBindDataTable.h"
#include "ui/binding/UIDataBind.h"
#include "ui/binding/UIDataBindBool.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/UIDataValues.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using engine::SceneObject;
using Text = std::optional<std::string>;

// A table with two data and a bind that selects both plus a name the table lacks; an inactive child
// with a bind of its own. Each selection carries the data as the editor copied it.
const char* const kPanel = R"({"objects": [
  {"name": "Panel", "components": [
    {"type": "LumoBind.UIBindDataTable", "fields": {"m_DataDic": {
      "u_DataLevel": {"m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2, "m_Value": 5}},
      "u_DataTitle": {"m_Name": "u_DataTitle", "m_DataGuid": 2, "m_DataValue": {"type": 1, "m_Value": "a"}}}}},
    {"type": "tests.CountingDataBind", "fields": {"m_DataSelectDic": {
      "u_DataLevel": {"m_DataName": "u_DataLevel", "m_DataType": 2, "m_Data": {
        "m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2}}},
      "u_DataTitle": {"m_DataName": "u_DataTitle", "m_DataType": 1, "m_Data": {
        "m_Name": "u_DataTitle", "m_DataGuid": 2, "m_DataValue": {"type": 1}}}}}}]},
  {"name": "Missing", "parent": 0, "components": [
    {"type": "tests.CountingDataBind", "fields": {"m_DataSelectDic": {
      "u_DataGone": {"m_DataName": "u_DataGone", "m_DataType": 2,
        "m_Data": {"m_Name": "u_DataGone", "m_DataGuid": 9, "m_DataValue": {"type": 2, "m_Value": 3}}},
      "u_DataLevel": {"m_DataName": "u_DataLevel", "m_DataType": 2, "m_Data": {
        "m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2}}}}}}]},
  {"name": "Hidden", "parent": 0, "active": false, "components": [
    {"type": "tests.CountingDataBind", "fields": {"m_DataSelectDic": {
      "u_DataLevel": {"m_DataName": "u_DataLevel", "m_DataType": 2, "m_Data": {
        "m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2}}}}}}]}
]})";

// Fixture with a new copy of kPanel for each test. The pointers refer to that copy's own table,
// bind and data entries and hold only while the panel lives, so a test that destroys the panel
// must not use them afterwards.
class DataBindTest : public BindTemplateTest {
protected:
    void SetUp() override {
        panel = InstantiateJson(kPanel);
        ASSERT_NE(panel, nullptr);
        table = At<UIBindDataTable>(panel, "");
        bind = At<CountingDataBind>(panel, "");
        level = table->FindData("u_DataLevel");
        title = table->FindData("u_DataTitle");
    }

    SceneObject* panel = nullptr;
    UIBindDataTable* table = nullptr;
    CountingDataBind* bind = nullptr;
    UIData* level = nullptr;
    UIData* title = nullptr;
};

TEST_F(DataBindTest, RefreshesOnceAtInitializeAndOncePerStoredChange) {
    // Two data are selected, yet binding ends in one refresh for the whole bind and not one per
    // selection.
    EXPECT_EQ(bind->refreshes, 1);
    EXPECT_EQ(bind->DataSelectDic().Find("u_DataLevel")->Data(), level)
        << "the selection now refers to the table's entry";
    struct Step {
        const char* what;
        std::function<void()> write;
        int refreshes;
    };
    // The counts build on each other, so the steps depend on their order. Writing 6 over 6 without
    // force leaves the count at 3; the same write with force notifies and gives 4.
    const Step steps[] = {
        {"new level", [&] { UIDataHelper::Set(*level, std::int32_t{6}); }, 2},
        {"new title", [&] { UIDataHelper::Set(*title, Text("b")); }, 3},
        {"equal level, unforced", [&] { UIDataHelper::Set(*level, std::int32_t{6}); }, 3},
        {"equal level, forced", [&] { UIDataHelper::Set(*level, std::int32_t{6}, true); }, 4},
        {"equal title, forced", [&] { UIDataHelper::Set(*title, Text("b"), true); }, 5},
    };
    for (const Step& step : steps) {
        step.write();
        EXPECT_EQ(bind->refreshes, step.refreshes) << step.what;
    }
    EXPECT_EQ(bind->GetFirstValue<std::int32_t>(), 6);
}

TEST_F(DataBindTest, InitializeFalseOnABoundBindDoesNothingAndTrueRebindsOnce) {
    bind->Initialize(false);
    EXPECT_EQ(bind->refreshes, 1);
    bind->Initialize(true);
    bind->Initialize(true);
    // One refresh from the instantiation and one from each of the two forced calls;
    // Initialize(false) added none because the bind was already bound.
    EXPECT_EQ(bind->refreshes, 3);
    // Rebinding takes the old listener off before it adds the new one. Otherwise the two forced
    // calls would leave 5 listeners on the level.
    EXPECT_EQ(level->DataValue()->ValueChangActionCount(), 3u);  // Panel, Missing, Hidden
    EXPECT_EQ(title->DataValue()->ValueChangActionCount(), 1u);
}

TEST_F(DataBindTest, AMissingNameLogsOncePerInitializeAndTheOthersStillBind) {
    const Lines missing = {"Missing 没有找到这个变量 u_DataGone 请检查配置"};
    EXPECT_EQ(Errors(), missing);
    auto* partial = At<CountingDataBind>(panel, "Missing");
    EXPECT_EQ(partial->refreshes, 1);
    // The missing selection keeps the data stored with it.
    EXPECT_EQ(partial->GetFirstValue<std::int32_t>(), 3);
    EXPECT_EQ(partial->DataSelectDic().Find("u_DataLevel")->Data(), level);
    log->Clear();
    partial->Initialize(true);
    EXPECT_EQ(Errors(), missing);
    UIDataHelper::Set(*level, std::int32_t{8});
    // One refresh from the instantiation, one from the forced Initialize and one from writing 8,
    // so the selection that was found has exactly one listener after rebinding.
    EXPECT_EQ(partial->refreshes, 3);
}

TEST_F(DataBindTest, FindDataReportsAnEmptyNameAndAMissingTable) {
    // An empty name is logged as a warning, whereas a name that the table lacks is logged as an
    // error.
    EXPECT_EQ(bind->FindData(""), nullptr);
    EXPECT_EQ(Warnings(), Lines{"Panel(Clone) 不能找一个空变量 请检查配置"});

    SceneObject* loose = SceneObject::Create("Loose");
    auto* orphan = loose->AddComponent<CountingDataBind>();
    // TryAdd inserts an empty selection and ChangeName gives it the name that binding searches
    // for; its data stays null as long as no table is found.
    orphan->MutableDataSelectDic().TryAdd("u_DataLevel", UIDataSelect());
    orphan->MutableDataSelectDic().Find("u_DataLevel")->ChangeName("u_DataLevel");
    log->Clear();
    orphan->Initialize();
    EXPECT_EQ(orphan->DataTable(), nullptr);
    // A bind without a table still refreshes, so an OnValueChanged override has to cope with
    // selections that have no data.
    EXPECT_EQ(orphan->refreshes, 1);
    // The selection has no data: binding finds none and unbinding reports it.
    EXPECT_EQ(Errors(), (Lines{"Loose空数据 请检查为什么 当前是否不在预制件编辑器中使用了",
                               "Loose 未设置变量表 所以无法找到变量 u_DataLevel 请检查配置"}));
}

TEST_F(DataBindTest, GetFirstValueFallsBackToTheDefault) {
    log->Clear();
    SceneObject* loose = SceneObject::Create("Loose");
    auto* empty = loose->AddComponent<CountingDataBind>();
    EXPECT_EQ(empty->GetFirstValue<float>(1.0f), 1.0f);
    EXPECT_EQ(Errors(), Lines{});
    // The level holds the Int32 5. Asked for as a float it is not converted to 5.0: the default
    // comes back and an error names both types, while the empty selection above gives its default
    // silently.
    EXPECT_EQ(bind->GetFirstValue<float>(1.0f), 1.0f);
    EXPECT_EQ(Errors(), Lines{"获取值转型失败，当前类型是: Int32 不是：Float"});
}

TEST_F(DataBindTest, ABindThatNeverCameAliveLeavesNoListenerWhenDeleted) {
    // Hidden's bind was bound by the walk but, never active, gets no OnDestroy.
    EXPECT_EQ(level->DataValue()->ValueChangActionCount(), 3u);
    // With OnDestroy skipped, the listener has to go when the bind is deleted. The count drops
    // from 3 to 2, and the next write reaches just the binds of Panel and Missing.
    engine::Object::DestroyImmediate(panel->transform()->Find("Hidden")->sceneObject());
    EXPECT_EQ(level->DataValue()->ValueChangActionCount(), 2u);
    UIDataHelper::Set(*level, std::int32_t{9});  // would call into the deleted bind
    EXPECT_EQ(bind->refreshes, 2);
}

TEST_F(DataBindTest, ADestroyedBindRemovesItsListeners) {
    engine::Object::Destroy(bind);
    // Destroy is deferred and takes effect when the frame runs, so the listeners are counted after
    // a step.
    player.Step();
    EXPECT_EQ(level->DataValue()->ValueChangActionCount(), 2u);
    EXPECT_EQ(title->DataValue()->ValueChangActionCount(), 0u);
}

TEST_F(DataBindTest, ABindWhoseTableIsGoneReadsNoDataAndUnbindsQuietly) {
    SceneObject* other = SceneObject::Create("Other");
    auto* stray = other->AddComponent<CountingDataBind>();
    stray->MutableDataSelectDic().TryAdd("u_DataLevel", UIDataSelect());
    stray->MutableDataSelectDic().Find("u_DataLevel")->ChangeName("u_DataLevel");
    stray->Initialize();
    ASSERT_EQ(stray->DataTable(), nullptr);

    // Bind it to the panel's table by placing it below the panel, then move it out.
    other->transform()->SetParent(panel->transform());
    // The earlier call without a table already counts as the initialization, so the search for a
    // table has to be forced. It now finds the one on the parent.
    stray->Initialize(true);
    ASSERT_EQ(stray->DataTable(), table);
    other->transform()->SetParent(nullptr);
    // Moving the object out does not unbind it: the selection still refers to the panel's entry
    // and reads its 5.
    EXPECT_EQ(stray->GetFirstValue<std::int32_t>(), 5);

    log->Clear();
    // `other` is no longer below the panel, so it survives while the table and its data go. Its
    // selection must notice this instead of keeping a stale address: Data() turns null and reads
    // give the default, here -1.
    engine::Object::DestroyImmediate(panel);
    EXPECT_EQ(stray->DataSelectDic().Find("u_DataLevel")->Data(), nullptr);
    EXPECT_EQ(stray->GetFirstValue<std::int32_t>(-1), -1);
    stray->Initialize(true);
    // Only the search for a table is reported; the lost data is not an unbinding error.
    EXPECT_EQ(Errors(), Lines{"Other 未设置变量表 所以无法找到变量 u_DataLevel 请检查配置"});
    engine::Object::DestroyImmediate(other);
}

// ---- Comparisons
// ----------------------------------------------------------------------------------

// A comparison of its own data (of `cell`'s type, holding its value) against `reference`.
UIDataBoolRef Comparison(std::unique_ptr<UIDataValue> cell, std::unique_ptr<UIDataValue> reference,
                         UICompareModeEnum mode, bool reverse = false) {
    // The comparison holds its own UIData, which owns the cell, so no table is needed. Mode and
    // reversal are set after construction, which lets a String hold Less; Refresh would turn that
    // back into Equal.
    UIDataBoolRef comparison(UIDataLink(UIData("u_Data", std::move(cell))));
    comparison.SetReferenceData(std::move(reference));
    comparison.m_CompareMode = mode;
    comparison.m_Reverse = reverse;
    return comparison;
}

template <class Cell, class T>
std::unique_ptr<UIDataValue> CellOf(T value) {
    auto cell = std::make_unique<Cell>();
    cell->SetValue(value, /*force=*/true);
    return cell;
}

std::unique_ptr<UIDataValue> Int(std::int32_t v) {
    return CellOf<UIDataValueInt>(v);
}
std::unique_ptr<UIDataValue> Float(float v) {
    return CellOf<UIDataValueFloat>(v);
}
std::unique_ptr<UIDataValue> String(const char* v) {
    // A null pointer makes a string without a value, which does not compare equal to an empty
    // string.
    return CellOf<UIDataValueString>(v != nullptr ? Text(v) : Text());
}
std::unique_ptr<UIDataValue> Bool(bool v) {
    return CellOf<UIDataValueBool>(v);
}

class ComparisonTest : public BindingTest {};

TEST_F(ComparisonTest, RulesByDataType) {
    using M = UICompareModeEnum;
    const std::string notString = "String 的 bool 比较只支持 == 取反就是 != 不支持其他";
    struct Case {
        const char* what;
        std::function<UIDataBoolRef()> make;
        bool result;
        Lines errors;
    };
    // m_Reverse flips the result last: 10 >= 10 is true and becomes false. An unknown mode logs
    // and counts as false, so reversed it gives true. Float equality is approximate: 1.0000001
    // lies about 1.2e-7 from 1 and is equal, 1.00001 lies about 1e-5 away and is not. Against 0
    // the limit is 8 epsilon, exclusive, so 7 epsilon passes and 8 does not.
    const Case cases[] = {
        {"int 10 >= 10, reversed",
         [] { return Comparison(Int(10), Int(10), M::GreatEqual, true); },
         false,
         {}},
        {"int 9 >= 10, reversed",
         [] { return Comparison(Int(9), Int(10), M::GreatEqual, true); },
         true,
         {}},
        {"int 9 < 10", [] { return Comparison(Int(9), Int(10), M::Less); }, true, {}},
        {"int 10 <= 10", [] { return Comparison(Int(10), Int(10), M::LessEqual); }, true, {}},
        {"int 11 > 10", [] { return Comparison(Int(11), Int(10), M::Great); }, true, {}},
        {"int 10 == 10", [] { return Comparison(Int(10), Int(10), M::Equal); }, true, {}},
        {"int, mode 7",
         [] { return Comparison(Int(1), Int(1), static_cast<M>(7)); },
         false,
         {"不可能有其他类型 不允许扩展 7"}},
        {"int, mode 7, reversed",
         [] { return Comparison(Int(1), Int(1), static_cast<M>(7), true); },
         true,
         {"不可能有其他类型 不允许扩展 7"}},
        {"float 1.0000001 == 1",
         [] { return Comparison(Float(1.0000001f), Float(1), M::Equal); },
         true,
         {}},
        {"float 1.00001 == 1",
         [] { return Comparison(Float(1.00001f), Float(1), M::Equal); },
         false,
         {}},
        {"float 0 == 0", [] { return Comparison(Float(0), Float(0), M::Equal); }, true, {}},
        {"float 8 epsilon == 0",
         [] { return Comparison(Float(8 * engine::Mathf::Epsilon), Float(0), M::Equal); },
         false,
         {}},
        {"float 7 epsilon == 0",
         [] { return Comparison(Float(7 * engine::Mathf::Epsilon), Float(0), M::Equal); },
         true,
         {}},
        {"float 0.5 < 1", [] { return Comparison(Float(0.5f), Float(1), M::Less); }, true, {}},
        {"float, mode 9",
         [] { return Comparison(Float(1), Float(1), static_cast<M>(9)); },
         false,
         {"不可能有其他类型 不允许扩展 9"}},
        {"string a == a", [] { return Comparison(String("a"), String("a"), M::Equal); }, true, {}},
        {"string none == \"\"",
         [] { return Comparison(String(nullptr), String(""), M::Equal); },
         false,
         {}},
        {"string a == b, reversed",
         [] { return Comparison(String("a"), String("b"), M::Equal, true); },
         true,
         {}},
        {"string Less",
         [] { return Comparison(String("a"), String("b"), M::Less); },
         false,
         {notString}},
        {"string Less, reversed",
         [] { return Comparison(String("a"), String("b"), M::Less, true); },
         true,
         {notString}},
        {"bool, mode ignored",
         [] { return Comparison(Bool(true), Bool(true), M::Less); },
         true,
         {}},
        {"bool differs, reversed",
         [] { return Comparison(Bool(true), Bool(false), M::Equal, true); },
         true,
         {}},
        {"vector3, reversed",
         [] {
             // An unsupported type gives false even when reversed, unlike an unknown mode. Missing
             // data or a missing cell gives false as well, but logs nothing.
             return Comparison(CellOf<UIDataValueVector3>(engine::Vector3()), nullptr, M::Equal,
                               true);
         },
         false,
         {"类型比较 不支持这个类型 Vector3"}},
        {"int without reference: 0",
         [] { return Comparison(Int(0), nullptr, M::Equal); },
         true,
         {}},
        {"no data", [] { return UIDataBoolRef(); }, false, {}},
        {"data without cell",
         [] { return UIDataBoolRef(UIDataLink(UIData("u_Data", nullptr))); },
         false,
         {}},
    };
    for (const Case& c : cases) {
        log->Clear();
        EXPECT_EQ(c.make().GetResult(), c.result) << c.what;
        EXPECT_EQ(Errors(), c.errors) << c.what;
    }
}

TEST_F(ComparisonTest, RefreshForcesEqualForBoolAndStringAndKeepsAMatchingReference) {
    UIDataBoolRef text = Comparison(String("a"), String("a"), UICompareModeEnum::Less);
    text.Refresh(UIDataLink(UIData("u_Renamed", String("b"))));
    EXPECT_EQ(text.DataName(), "u_Renamed");
    EXPECT_EQ(text.m_CompareMode, UICompareModeEnum::Equal);
    // The reference is a String like the new data, so "a" is kept although the data now holds "b".
    // Less became Equal because strings can only be compared for equality.
    EXPECT_EQ(UIDataHelper::GetValue<Text>(*text.ReferenceData()), Text("a"));
    EXPECT_FALSE(text.ShowCompareMode());

    UIDataBoolRef number = Comparison(Int(1), Float(2), UICompareModeEnum::Great);
    number.Refresh(UIDataLink(UIData("u_Level", Int(3))));
    EXPECT_EQ(number.m_CompareMode, UICompareModeEnum::Great);
    EXPECT_EQ(number.ReferenceData()->UIBindDataType(), EUIBindDataType::Int)
        << "a reference of another type is replaced";
    // A Float reference cannot serve Int data, so a new Int reference holding 0 takes its place
    // and the old 2 is lost. Great stays, since integers support every mode.
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*number.ReferenceData()), 0);
    EXPECT_TRUE(number.ShowCompareMode());
}

// A comparison that logs when it is evaluated.
UIDataBoolRef Erroring() {
    // Strings do not support Less, so evaluating this logs exactly one error and gives false. The
    // number of errors thus tells whether the comparison was reached.
    return Comparison(String("a"), String("a"), UICompareModeEnum::Less);
}
UIDataBoolRef Constant(bool value) {
    return Comparison(Bool(value), Bool(true), UICompareModeEnum::Equal);
}

TEST_F(ComparisonTest, LogicStopsAtTheFirstDecidingComparison) {
    SceneObject* object = SceneObject::Create("Bool");
    auto* bind = object->AddComponent<ResultBoolBind>();
    struct Case {
        const char* what;
        std::int32_t logic;
        std::function<std::vector<UIDataBoolRef>()> comparisons;
        bool result;
        std::size_t errors;
    };
    // Calls the makers in argument order through the comma fold and collects what they return.
    // Without makers the list is empty, as And() and Or() need it.
    const auto list = [](auto... made) {
        std::vector<UIDataBoolRef> comparisons;
        (comparisons.push_back(made()), ...);
        return comparisons;
    };
    // Or stops at the first true and And at the first false: Or(true, erroring) logs nothing,
    // while Or(false, erroring) must evaluate its second comparison and logs 1 error. An empty
    // list is false for And too. Logic 2 logs and gives false although its comparison is true.
    const Case cases[] = {
        {"Or(true, erroring)", 1, [&] { return list([] { return Constant(true); }, Erroring); },
         true, 0},
        {"Or(false, erroring)", 1, [&] { return list([] { return Constant(false); }, Erroring); },
         false, 1},
        {"And(false, erroring)", 0, [&] { return list([] { return Constant(false); }, Erroring); },
         false, 0},
        {"And(true, true)", 0,
         [&] { return list([] { return Constant(true); }, [] { return Constant(true); }); }, true,
         0},
        {"And()", 0, [&] { return list(); }, false, 0},
        {"Or()", 1, [&] { return list(); }, false, 0},
        {"logic 2", 2, [&] { return list([] { return Constant(true); }); }, false, 1},
    };
    for (const Case& c : cases) {
        log->Clear();
        bind->m_BooleanLogic = static_cast<UIBooleanLogic>(c.logic);
        // Comparisons and logic are put into the bind directly and GetResult is called by hand, so
        // no table or refresh takes part.
        bind->m_Datas = c.comparisons();
        EXPECT_EQ(bind->GetResult(), c.result) << c.what;
        EXPECT_EQ(Errors().size(), c.errors) << c.what;
    }
    log->Clear();
    bind->m_BooleanLogic = static_cast<UIBooleanLogic>(2);
    bind->GetResult();
    EXPECT_EQ(Errors(), Lines{"没有其他逻辑 也不允许有其他逻辑 2"});
}

// ---- Comparisons follow the selections
// ------------------------------------------------------------

// u_DataLevel was renamed u_DataRank in the table (same DataGuid 2); the bind selects u_DataCount
// (no stored comparison) and u_DataRank; its stored comparisons are for DataGuid 3 (no longer
// selected) and 2 (stored under the old name, GreatEqual 10).
const char* const kBoolPanel = R"({"objects": [
  {"name": "Panel", "components": [
    {"type": "LumoBind.UIBindDataTable", "fields": {"m_DataDic": {
      "u_DataCount": {"m_Name": "u_DataCount", "m_DataGuid": 1, "m_DataValue": {"type": 2, "m_Value": 0}},
      "u_DataRank": {"m_Name": "u_DataRank", "m_DataGuid": 2, "m_DataValue": {"type": 2, "m_Value": 12}},
      "u_DataOld": {"m_Name": "u_DataOld", "m_DataGuid": 3, "m_DataValue": {"type": 2, "m_Value": 1}}}}},
    {"type": "tests.ResultBoolBind", "fields": {
      "m_DataSelectDic": {
        "u_DataCount": {"m_DataName": "u_DataCount", "m_DataType": 2,
          "m_Data": {"m_Name": "u_DataCount", "m_DataGuid": 1, "m_DataValue": {"type": 2}}},
        "u_DataRank": {"m_DataName": "u_DataRank", "m_DataType": 2,
          "m_Data": {"m_Name": "u_DataLevel", "m_DataGuid": 2, "m_DataValue": {"type": 2}}}},
      "m_BooleanLogic": 0,
      "m_Datas": [
        {"m_Data": {"m_Name": "u_DataOld", "m_DataGuid": 3, "m_DataValue": {"type": 2, "m_Value": 1}},
         "m_DataName": "u_DataOld", "m_CompareMode": 2, "m_ReferenceData": {"type": 2, "m_Value": 1},
         "m_Reverse": false},
        {"m_Data": {"m_Name": "u_DataLevel", "m_DataGuid": 2, "m_DataValue": {"type": 2, "m_Value": 12}},
         "m_DataName": "u_DataLevel", "m_CompareMode": 4, "m_ReferenceData": {"type": 2, "m_Value": 10},
         "m_Reverse": false}]}}]}
]})";

class BoolBindTest : public BindTemplateTest {};

TEST_F(BoolBindTest, ComparisonsFollowTheSelectionsByDataGuid) {
    SceneObject* panel = InstantiateJson(kBoolPanel);
    ASSERT_NE(panel, nullptr);
    auto* table = At<UIBindDataTable>(panel, "");
    auto* bind = At<ResultBoolBind>(panel, "");
    // Two as stored, but not the same two: the comparison for DataGuid 3 is gone, the one for
    // DataGuid 2 has moved up to index 0, and u_DataCount got a new one behind it.
    ASSERT_EQ(bind->m_Datas.size(), 2u);

    // A reference into m_Datas holds only while the list is not rebuilt, so both comparisons are
    // read before InitDataTable walks the binds again.
    const UIDataBoolRef& rank = bind->m_Datas[0];
    EXPECT_EQ(rank.Data(), table->FindData("u_DataRank"));
    EXPECT_EQ(rank.DataName(), "u_DataRank") << "the renamed data keeps its comparison";
    EXPECT_EQ(rank.m_CompareMode, UICompareModeEnum::GreatEqual);
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*rank.ReferenceData()), 10);

    const UIDataBoolRef& count = bind->m_Datas[1];
    EXPECT_EQ(count.Data(), table->FindData("u_DataCount")) << "a new selection gets one";
    // A new comparison starts as == 0, which the table's count of 0 satisfies.
    EXPECT_EQ(count.m_CompareMode, UICompareModeEnum::Equal);
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*count.ReferenceData()), 0);

    // The refresh at the end of the first binding compared the stored data (12 >= 10, 1 == 1).
    ASSERT_EQ(bind->results, std::vector<bool>{true});
    UIDataHelper::Set(*table->FindData("u_DataCount"), std::int32_t{1});  // count == 0 fails
    UIDataHelper::Set(*table->FindData("u_DataCount"), std::int32_t{0});
    UIDataHelper::Set(*table->FindData("u_DataRank"), std::int32_t{9});  // rank >= 10 fails
    // Logic 0 is And, so both comparisons must hold. Count 1 fails count == 0, count 0 with rank
    // 12 passes, and rank 9 fails rank >= 10. Each write adds one result behind that of the first
    // binding.
    EXPECT_EQ(bind->results, (std::vector<bool>{true, false, true, false}));

    // The stored comparison of a data no longer selected was dropped; a re-walk keeps the two.
    table->InitDataTable();
    EXPECT_EQ(bind->m_Datas.size(), 2u);
    EXPECT_EQ(Errors(), Lines{});
}

}  // namespace
}  // namespace bindingtest
