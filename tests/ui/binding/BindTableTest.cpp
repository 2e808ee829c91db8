/*
 * Builds panels from JSON text and checks how component, data and event tables serve the objects
 * below them. Once its object is active, a data or event table walks its subtree and initialises
 * the binds it finds, stopping at a nested table of its own kind; a bind then takes its data or
 * event from that table by name. The tests count the refreshes and listeners this leaves, walk
 * again by hand, make a bind throw, copy a live panel, and look names up before and after
 * destruction. Expected errors are compared as complete log lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "BindTestClasses.h"
#include "BindingTestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/binding/UIBindComponentTable.h"
#include "ui/binding/UIBindDataTable.h"
#include "ui/binding/UIBindEventTable.h"
#include "ui/binding/UIBindTypeMismatch.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/UIDataValues.h"
#include "ui/binding/UIEvent.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using engine::SceneObject;

// A panel with binds on the root, on an inactive child, below a nested object with an event table
// of its own, and on a nested object with only a data table of its own. The root's binds are
// disabled: the walk initialises them all the same. Each selection carries the data as the editor
// copied it.
const char* const kNestedTables = R"({"objects": [
  {"name": "Panel", "components": [
    {"type": "LumoBind.UIBindDataTable", "fields": {"m_DataDic": {
      "u_DataLevel": {"m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2, "m_Value": 5}}}}},
    {"type": "LumoBind.UIBindEventTable", "fields": {"m_EventDic": {
      "u_EventClick": {"m_EventName": "u_EventClick", "AllEventParamType": []}}}},
    {"type": "tests.CountingDataBind", "enabled": false, "fields": {"m_DataSelectDic": {
      "u_DataLevel": {"m_DataName": "u_DataLevel", "m_DataType": 2, "m_Data": {
        "m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2}}}}}},
    {"type": "tests.CountingEventBind", "enabled": false, "fields": {"m_EventName": "u_EventClick"}}]},
  {"name": "Hidden", "parent": 0, "active": false, "components": [
    {"type": "tests.CountingDataBind", "fields": {"m_DataSelectDic": {
      "u_DataLevel": {"m_DataName": "u_DataLevel", "m_DataType": 2, "m_Data": {
        "m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2}}}}}},
    {"type": "tests.CountingEventBind", "fields": {"m_EventName": "u_EventClick"}}]},
  {"name": "Nested", "parent": 0, "components": [
    {"type": "LumoBind.UIBindEventTable", "fields": {"m_EventDic": {
      "u_EventClick": {"m_EventName": "u_EventClick", "AllEventParamType": []}}}}]},
  {"name": "Deep", "parent": 2, "components": [
    {"type": "tests.CountingDataBind", "fields": {"m_DataSelectDic": {
      "u_DataLevel": {"m_DataName": "u_DataLevel", "m_DataType": 2, "m_Data": {
        "m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2}}}}}},
    {"type": "tests.CountingEventBind", "fields": {"m_EventName": "u_EventClick"}}]},
  {"name": "DataOnly", "parent": 0, "components": [
    {"type": "LumoBind.UIBindDataTable", "fields": {"m_DataDic": {
      "u_DataLevel": {"m_Name": "u_DataLevel", "m_DataGuid": 2, "m_DataValue": {"type": 2, "m_Value": 7}}}}},
    {"type": "tests.CountingDataBind", "fields": {"m_DataSelectDic": {
      "u_DataLevel": {"m_DataName": "u_DataLevel", "m_DataType": 2, "m_Data": {
        "m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2}}}}}},
    {"type": "tests.CountingEventBind", "fields": {"m_EventName": "u_EventClick"}}]}
]})";

class BindTableTest : public BindTemplateTest {};

// The two walks are independent: one object can be a border for the data walk and not for the
// event walk, so each row names a table and a count for both kinds.
TEST_F(BindTableTest, EachTableInitialisesItsSubtreeExceptNestedTablesOfItsKind) {
    SceneObject* panel = InstantiateJson(kNestedTables);
    ASSERT_NE(panel, nullptr);
    auto* rootData = At<UIBindDataTable>(panel, "");
    auto* rootEvents = At<UIBindEventTable>(panel, "");
    auto* nestedEvents = At<UIBindEventTable>(panel, "Nested");
    auto* ownData = At<UIBindDataTable>(panel, "DataOnly");

    // Which table bound each bind, and how often (a bind walked twice would count 2).
    struct Row {
        const char* path;
        UIBindDataTable* dataTable;
        int dataRefreshes;
        UIBindEventTable* eventTable;
        int eventRefreshes;
    };
    const Row rows[] = {
        {"", rootData, 1, rootEvents, 1},               // the table's own object
        {"Hidden", rootData, 1, rootEvents, 1},         // inactive: never awoken, still bound
        {"Nested/Deep", rootData, 1, nestedEvents, 1},  // only the event walk stops at Nested
        {"DataOnly", ownData, 1, rootEvents, 1},        // only the data walk stops at DataOnly
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        auto* data = At<CountingDataBind>(panel, row.path);
        auto* event = At<CountingEventBind>(panel, row.path);
        ASSERT_NE(data, nullptr);
        ASSERT_NE(event, nullptr);
        EXPECT_TRUE(data->Binded());
        EXPECT_EQ(data->DataTable(), row.dataTable);
        EXPECT_EQ(data->refreshes, row.dataRefreshes);
        EXPECT_TRUE(event->Binded());
        EXPECT_EQ(event->EventTable(), row.eventTable);
        EXPECT_EQ(event->refreshes, row.eventRefreshes);
        EXPECT_EQ(event->UIEvent(), row.eventTable->FindEvent("u_EventClick"));
    }
    // Both selections carry a copied m_DataValue without a value, so 7 and 5 can only come from
    // the tables: DataOnly's own one, and the root's, since Nested has no data table to stop the
    // walk.
    EXPECT_EQ(At<CountingDataBind>(panel, "DataOnly")->GetFirstValue<std::int32_t>(), 7);
    EXPECT_EQ(At<CountingDataBind>(panel, "Nested/Deep")->GetFirstValue<std::int32_t>(), 5);
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(BindTableTest, AWalkAgainRebindsWithOneListenerPerCell) {
    SceneObject* panel = InstantiateJson(kNestedTables);
    ASSERT_NE(panel, nullptr);
    auto* rootData = At<UIBindDataTable>(panel, "");
    // The cell lives in the table and the binds listen to it, so its count shows whether a rebind
    // adds a listener beside the old one.
    UIDataValue* level = rootData->FindData("u_DataLevel")->DataValue();
    // The binds on the root, Hidden and Nested/Deep.
    EXPECT_EQ(level->ValueChangActionCount(), 3u);

    rootData->InitDataTable();
    rootData->InitDataTable();
    At<UIBindEventTable>(panel, "")->InitEventTable();
    EXPECT_EQ(level->ValueChangActionCount(), 3u);
    // One refresh from instantiation and one for each of the two walks: 1 + 2 = 3. DataOnly stays
    // at 1, outside the root's data walk.
    EXPECT_EQ(At<CountingDataBind>(panel, "Hidden")->refreshes, 3);
    EXPECT_EQ(At<CountingDataBind>(panel, "DataOnly")->refreshes, 1);
    // The root's event walk was repeated once, so 1 + 1 = 2; Nested/Deep belongs to the nested
    // event table and keeps its 1.
    EXPECT_EQ(At<CountingEventBind>(panel, "Hidden")->refreshes, 2);
    EXPECT_EQ(At<CountingEventBind>(panel, "Nested/Deep")->refreshes, 1);

    UIDataHelper::Set(*rootData->FindData("u_DataLevel"), std::int32_t{6});
    // A change refreshes once per listener: 3 + 1 = 4. A listener left over from an earlier walk
    // would have pushed this higher.
    EXPECT_EQ(At<CountingDataBind>(panel, "Hidden")->refreshes, 4);
}

TEST_F(BindTableTest, AnExceptionFromABindEndsTheWalkAndReachesTheCaller) {
    SceneObject* panel = InstantiateJson(kNestedTables);
    ASSERT_NE(panel, nullptr);
    At<CountingDataBind>(panel, "")->throws = true;
    EXPECT_THROW(At<UIBindDataTable>(panel, "")->InitDataTable(), std::runtime_error);
    // The bind counts its refresh before it throws, so the failed walk still adds 1 to the one
    // from instantiation.
    EXPECT_EQ(At<CountingDataBind>(panel, "")->refreshes, 2);
    EXPECT_EQ(At<CountingDataBind>(panel, "Hidden")->refreshes, 1) << "not reached";
    At<CountingDataBind>(panel, "")->throws = false;
    // The aborted walk must leave nothing that blocks a later one: Hidden goes from 1 to 2 here,
    // as the failed walk did not get to it.
    At<UIBindDataTable>(panel, "")->InitDataTable();
    EXPECT_EQ(At<CountingDataBind>(panel, "Hidden")->refreshes, 2);
}

TEST_F(BindTableTest, ANestedTableOnAnInactiveObjectWalksWhenItFirstBecomesActive) {
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(kNestedTables);
    // With Nested inactive its event table does not walk yet, while the root's event walk still
    // stops there, so Deep is left without an event table until SetActive.
    document["objects"][2]["active"] = false;  // Nested
    SceneObject* panel = InstantiateJson(document.dump());
    ASSERT_NE(panel, nullptr);
    auto* deep = At<CountingEventBind>(panel, "Nested/Deep");
    EXPECT_FALSE(deep->Binded());
    panel->transform()->Find("Nested")->sceneObject()->SetActive(true);
    EXPECT_TRUE(deep->Binded());
    EXPECT_EQ(deep->EventTable(), At<UIBindEventTable>(panel, "Nested"));
}

TEST_F(BindTableTest, EventBindsReportAMissingEventOncePerWalk) {
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(kNestedTables);
    // Objects and components are addressed by their position in the JSON text above: object 1 is
    // Hidden with its event bind at 1, object 4 is DataOnly with its event bind at 2. Reordering
    // the text breaks these indices.
    document["objects"][1]["components"][1]["fields"]["m_EventName"] = "u_EventGone";  // Hidden
    document["objects"][4]["components"][2]["fields"]["m_EventName"] = "";             // DataOnly
    SceneObject* panel = InstantiateJson(document.dump());
    ASSERT_NE(panel, nullptr);
    const Lines missing = {"Hidden没找到这个事件 u_EventGone 请检查配置"};
    EXPECT_EQ(Errors(), missing) << "an empty name is silent";
    EXPECT_EQ(At<CountingEventBind>(panel, "Hidden")->UIEvent(), nullptr);
    EXPECT_EQ(At<CountingEventBind>(panel, "DataOnly")->UIEvent(), nullptr);
    log->Clear();
    // The miss is not remembered: the event is looked up again on the next walk and reported
    // again, once.
    At<UIBindEventTable>(panel, "")->InitEventTable();
    EXPECT_EQ(Errors(), missing);

    SceneObject* loose = SceneObject::Create("Loose");
    auto* orphan = loose->AddComponent<CountingEventBind>();
    log->Clear();
    // This bind has neither a table above it nor an event name, and must still initialise without
    // an error.
    orphan->Initialize();
    EXPECT_EQ(Errors(), Lines{}) << "no name, no lookup";
}

TEST_F(BindTableTest, ALiveCopyBindsToItsOwnTables) {
    SceneObject* panel = InstantiateJson(kNestedTables);
    ASSERT_NE(panel, nullptr);
    // 8 differs from the 5 in the JSON text, so the copy's value shows that the live state was
    // copied.
    UIDataHelper::Set(*At<UIBindDataTable>(panel, "")->FindData("u_DataLevel"), std::int32_t{8});
    SceneObject* copy = engine::Instantiate(*panel);
    ASSERT_NE(copy, nullptr);
    auto* table = At<UIBindDataTable>(copy, "");
    auto* bind = At<CountingDataBind>(copy, "Hidden");
    EXPECT_EQ(bind->DataTable(), table);
    // The original has refreshed twice by now, on binding and on the change to 8; the copy starts
    // its own count.
    EXPECT_EQ(bind->refreshes, 1);
    // The selection must point at the data of the copied table. If it kept the original's, changes
    // in one panel would reach the other.
    EXPECT_EQ(bind->DataSelectDic().Find("u_DataLevel")->Data(), table->FindData("u_DataLevel"));
    EXPECT_EQ(bind->GetFirstValue<std::int32_t>(), 8);
    EXPECT_EQ(At<CountingEventBind>(copy, "Nested/Deep")->EventTable(),
              At<UIBindEventTable>(copy, "Nested"));
    EXPECT_EQ(Errors(), Lines{});
}

// ---- Lookups
// --------------------------------------------------------------------------------------

const char* const kLookups = R"({"objects": [
  {"name": "Panel", "components": [
    {"type": "LumoBind.UIBindComponentTable", "fields": {"m_AllBindDic": {
      "u_ComTitle": {"object": "Title", "component": "engine.Text"},
      "u_ComIcon": {"object": "Icon", "component": "engine.Image"},
      "u_ComNone": null}}},
    {"type": "LumoBind.UIBindDataTable", "fields": {"m_DataDic": {
      "u_DataLevel": {"m_Name": "u_DataLevel", "m_DataGuid": 1, "m_DataValue": {"type": 2, "m_Value": 5}},
      "u_DataVoid": {"m_Name": "u_DataVoid", "m_DataGuid": 2, "m_DataValue": null}}}},
    {"type": "LumoBind.UIBindEventTable", "fields": {"m_EventDic": {
      "u_EventClick": {"m_EventName": "u_EventClick", "AllEventParamType": []},
      "u_EventPick": {"m_EventName": "u_EventPick", "AllEventParamType": [4]}}}}]},
  {"name": "Title", "parent": 0, "components": [{"type": "engine.Text"}]},
  {"name": "Icon", "parent": 0, "components": [{"type": "engine.Image"}]}
]})";

TEST_F(BindTableTest, ComponentLookupsLogMissesAndRaiseMismatches) {
    SceneObject* panel = InstantiateJson(kLookups);
    ASSERT_NE(panel, nullptr);
    auto* table = At<UIBindComponentTable>(panel, "");
    EXPECT_EQ(table->FindComponent<engine::Text>("u_ComTitle"), At<engine::Text>(panel, "Title"));
    // Asking for a base class works: an Image is a Graphic.
    EXPECT_EQ(table->FindComponent<engine::Graphic>("u_ComIcon"), At<engine::Image>(panel, "Icon"));
    EXPECT_EQ(Errors(), Lines{});

    EXPECT_EQ(table->FindComponent<engine::Text>("u_ComMissing"), nullptr);
    // u_ComNone has an entry holding null; the lookup treats it like a name that is absent.
    EXPECT_EQ(table->FindComponent<engine::Text>("u_ComNone"), nullptr);
    // Instantiation adds (Clone) to the name, and the leading space is part of the message. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(Errors(), (Lines{" Panel(Clone) 组件表中没有这个组件 u_ComMissing",
                               " Panel(Clone) 组件表中没有这个组件 u_ComNone"}));

    EXPECT_THROW(table->FindComponent<engine::Image>("u_ComTitle"), UIBindTypeMismatch);
}

TEST_F(BindTableTest, AComponentDestroyedSinceIsReportedAsMissing) {
    SceneObject* panel = InstantiateJson(kLookups);
    ASSERT_NE(panel, nullptr);
    auto* table = At<UIBindComponentTable>(panel, "");
    // Destroying the object takes its Text along, while the table still has the entry that
    // referred to it.
    engine::Object::DestroyImmediate(panel->transform()->Find("Title")->sceneObject());
    // The stored reference is no longer alive: none, not the destroyed component.
    EXPECT_EQ(table->FindComponent<engine::Text>("u_ComTitle"), nullptr);
    EXPECT_EQ(Errors(), Lines{" Panel(Clone) 组件表中没有这个组件 u_ComTitle"});
}

TEST_F(BindTableTest, DataLookups) {
    SceneObject* panel = InstantiateJson(kLookups);
    ASSERT_NE(panel, nullptr);
    auto* table = At<UIBindDataTable>(panel, "");
    ASSERT_NE(table->FindData("u_DataLevel"), nullptr);
    EXPECT_EQ(table->FindData("u_DataLevel")->DataGuid(), 1);
    EXPECT_EQ(table->FindData(""), nullptr);
    EXPECT_EQ(table->FindData("u_DataMissing"), nullptr);
    EXPECT_EQ(Errors(), Lines{}) << "FindData never logs";

    auto* level = table->FindDataValue<UIDataValueInt>("u_DataLevel");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetValue(), 5);
    // Three ways to miss: the empty and the unknown name give the not-found message, while an
    // entry whose value is null gives a message of its own. FindData above stays silent for the
    // first two.
    EXPECT_EQ(table->FindDataValue<UIDataValueInt>(""), nullptr);
    EXPECT_EQ(table->FindDataValue<UIDataValueInt>("u_DataMissing"), nullptr);
    EXPECT_EQ(table->FindDataValue<UIDataValueInt>("u_DataVoid"), nullptr);
    EXPECT_EQ(Errors(), (Lines{"Panel(Clone) 未找到这个数据请检查 ",
                               "Panel(Clone) 未找到这个数据请检查 u_DataMissing",
                               "Panel(Clone) 数据没有初始化没有值 u_DataVoid"}));
    // The value exists but is an integer cell; it is not converted to the type asked for.
    EXPECT_THROW(table->FindDataValue<UIDataValueFloat>("u_DataLevel"), UIBindTypeMismatch);
}

TEST_F(BindTableTest, EventLookupsAndClearing) {
    SceneObject* panel = InstantiateJson(kLookups);
    ASSERT_NE(panel, nullptr);
    auto* table = At<UIBindEventTable>(panel, "");
    EXPECT_NE(table->FindEvent<UIEventP0>("u_EventClick"), nullptr);
    EXPECT_NE(table->FindEvent<UIEventP1<std::int32_t>>("u_EventPick"), nullptr);
    EXPECT_EQ(table->FindEvent("u_EventMissing"), nullptr);
    EXPECT_EQ(Errors(), Lines{}) << "a missing name is silent";
    // Unlike the unknown name above, the empty one is logged, by the untyped and the typed lookup
    // alike.
    EXPECT_EQ(table->FindEvent(""), nullptr);
    EXPECT_EQ(table->FindEvent<UIEventP0>(""), nullptr);
    EXPECT_EQ(Errors(), (Lines{"空的事件名称  请检查", "空的事件名称  请检查"}));
    EXPECT_THROW(table->FindEvent<UIEventP0>("u_EventPick"), UIBindTypeMismatch);
    log->Clear();

    // ClearEvent gives the event's own Clear() result.
    auto* pick = table->FindEvent<UIEventP1<std::int32_t>>("u_EventPick");
    // Adding and then removing a handler leaves an empty handler list behind. That is what
    // separates u_EventPick from u_EventClick, which has had no handler yet, in the two results
    // below.
    pick->Remove(pick->Add([](std::int32_t) {}));
    EXPECT_FALSE(table->ClearEvent("u_EventClick")) << "never had a handler list";
    EXPECT_TRUE(table->ClearEvent("u_EventPick")) << "its handlers were all removed";
    EXPECT_FALSE(table->ClearEvent("u_EventMissing"));
    EXPECT_EQ(Errors(), Lines{"没有这个事件定义u_EventMissing"});
    log->Clear();

    int calls = 0;
    auto* click = table->FindEvent<UIEventP0>("u_EventClick");
    const UIEventHandleP0 handle = click->Add([&calls] { ++calls; });
    // Empties the table and also clears the handlers of the events it held, so the Invoke() below
    // calls nothing.
    table->ClearAllEvents();
    EXPECT_EQ(table->FindEvent("u_EventClick"), nullptr);
    EXPECT_TRUE(table->EventDic().empty());
    EXPECT_EQ(Errors(), Lines{});
    // An event still held by its subscriber is cleared, not freed.
    click->Invoke();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(click->Remove(handle));
}

// Probes its parent's event table while the tree is being destroyed, after the table's own
// destruction step.
class TableProbe : public engine::Component {
public:
    void OnDestroy() override {
        // The probe sits on a child of the panel, so the table is one step up.
        auto* table =
            sceneObject()->transform()->parent()->sceneObject()->GetComponent<UIBindEventTable>();
        found = table->FindEvent("u_EventClick");
        cleared = table->ClearEvent("u_EventClick");
        table->ClearAllEvents();
        probed = true;
    }
    // Static, because the component is gone by the time the test reads the results.
    static inline bool probed = false;
    static inline const UIEventBase* found = nullptr;
    // Starts as true so that a false afterwards must come from ClearEvent.
    static inline bool cleared = true;
};

TEST_F(BindTableTest, ADestroyedEventTableHasNoEvents) {
    SceneObject* panel = InstantiateJson(kLookups);
    ASSERT_NE(panel, nullptr);
    int calls = 0;
    At<UIBindEventTable>(panel, "")->FindEvent<UIEventP0>("u_EventClick")->Add([&] { ++calls; });
    panel->transform()->Find("Title")->sceneObject()->AddComponent<TableProbe>();
    // Static values outlast a test, so the flag is reset before the destruction.
    TableProbe::probed = false;
    engine::Object::DestroyImmediate(panel);
    // found starts as null, so without this check the next one would pass even if the probe had
    // not run.
    ASSERT_TRUE(TableProbe::probed);
    EXPECT_EQ(TableProbe::found, nullptr);
    EXPECT_FALSE(TableProbe::cleared);
    // The line comes from ClearEvent; FindEvent is silent about an unknown name, and
    // ClearAllEvents on the emptied table adds nothing.
    EXPECT_EQ(Errors(), Lines{"没有这个事件定义u_EventClick"});
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace bindingtest
