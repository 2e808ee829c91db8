/*
 * Covers the stored form of data cells and events: how they load from a template, are copied with
 * their object, are saved again, and are refused when no class fits. One JSON template feeds most
 * tests; it is instantiated into a component holding the tables, and ExpectTables then checks both
 * the loaded object and its copy. The refusal tests change one stored value, or drop one event
 * class, and compare the logged errors with the path of the value at fault.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/OrderedDictionary.h"
#include "engine/templates/TemplateAsset.h"
#include "ui/binding/UIData.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/UIDataValues.h"
#include "ui/binding/UIEvent.h"
#include "ui/binding/UIEventRegistry.h"

namespace bindingtest {

// Stored data and events as the lookup tables keep them, and a lone cell as a comparison keeps its
// reference value.
class BindingTables : public engine::Component {
public:
    // The names given here are the keys of the stored fields, so they must match those in
    // kTemplate.
    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("m_Datas", m_Datas);
        visitor.Field("m_Events", m_Events);
        visitor.Field("m_Reference", m_Reference);
    }
    std::vector<LumoBind::UIData> m_Datas;
    // Keeps the stored order, which ExpectTables checks. An entry may exist and hold null.
    engine::OrderedDictionary<std::string, std::unique_ptr<LumoBind::UIEventBase>> m_Events;
    std::unique_ptr<LumoBind::UIDataValue> m_Reference;
};

namespace {

using namespace LumoBind;
using Json = nlohmann::ordered_json;
using engine::SceneObject;
using Text = std::optional<std::string>;

// Mixes plain values with edge cases: a null text next to an empty one, a colour cell without a
// value, a null cell and a null event. The id 9007199254740993 is 2 to the 53rd plus 1, which a
// double cannot hold, so a load through floating point would change it.
const char* const kTemplate = R"({"objects": [
  {"name": "Panel", "components": [{"type": "tests.BindingTables", "fields": {
    "m_Datas": [
      {"m_Name": "u_DataLevel", "m_DataGuid": 17, "m_DataValue": {"type": 2, "m_Value": 5}},
      {"m_Name": "u_DataTitle", "m_DataGuid": -3, "m_DataValue": {"type": 1, "m_Value": null}},
      {"m_Name": "u_DataEmpty", "m_DataGuid": 4, "m_DataValue": {"type": 1, "m_Value": ""}},
      {"m_Name": "u_DataTint", "m_DataGuid": 5, "m_DataValue": {"type": 13}},
      {"m_Name": "u_DataIds", "m_DataGuid": 6,
       "m_DataValue": {"type": 6, "m_Value": [9007199254740993, -1]}},
      {"m_Name": "u_DataPos", "m_DataGuid": 7, "m_DataValue": {"type": 4, "m_Value": [1, 2.5, 3]}},
      {"m_Name": "u_DataNone", "m_DataGuid": 8, "m_DataValue": null}],
    "m_Events": {
      "u_EventClick": {"m_EventName": "u_EventClick", "AllEventParamType": []},
      "u_EventPick": {"m_EventName": "u_EventPick", "AllEventParamType": [4]},
      "u_EventActive": {"m_EventName": "u_EventActive", "AllEventParamType": [15, 2]},
      "u_EventAim": {"m_EventName": "u_EventAim", "AllEventParamType": [13, 14]},
      "u_EventNone": null},
    "m_Reference": {"type": 3, "m_Value": 0.25}}}]}
]})";

// Returns a reference into the document, so a caller can change the template in place. It expects
// the shape of kTemplate, with the tables on the first component of the first object.
Json& FieldsOf(Json& document) {
    return document["objects"][0]["components"][0]["fields"];
}

// Keeps the Double and Vector2 event class registered during each test, because u_EventAim needs
// it to load. It sits in an optional so that a test can end the registration early.
class StoredFormTest : public BindingTest {
protected:
    std::unique_ptr<engine::TemplateAsset> Load(const Json& document) {
        return engine::TemplateAsset::FromJson(document, "Panel", {}, "Panel.json");
    }

    // A game's event class, as a hot-loaded module registers it.
    std::optional<UIEventClassRegistration<double, engine::Vector2>> aim{std::in_place};
};

// What the tables of kTemplate hold after a load or a copy.
void ExpectTables(const BindingTables& tables) {
    // Guards the indexing below; a failure leaves this function but not the calling test.
    ASSERT_EQ(tables.m_Datas.size(), 7u);
    const std::vector<UIData>& d = tables.m_Datas;
    EXPECT_EQ(d[0].Name(), "u_DataLevel");
    EXPECT_EQ(d[0].DataGuid(), 17);
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(d[0]), 5);
    EXPECT_EQ(d[1].DataGuid(), -3);
    // A null text and an empty one must stay different after loading, hence nullopt here and an
    // empty string in the next cell.
    EXPECT_EQ(UIDataHelper::GetValue<Text>(d[1]), std::nullopt);
    EXPECT_EQ(UIDataHelper::GetValue<Text>(d[2]), Text(""));
    EXPECT_EQ(UIDataHelper::GetValue<engine::Color>(d[3]), engine::Color::white)
        << "a cell without a stored value keeps its initial one";
    EXPECT_EQ(UIDataHelper::GetValue<std::vector<std::int64_t>>(d[4]),
              (std::vector<std::int64_t>{9007199254740993, -1}));
    EXPECT_EQ(UIDataHelper::GetValue<engine::Vector3>(d[5]), engine::Vector3(1, 2.5f, 3));
    EXPECT_EQ(d[6].DataValue(), nullptr);

    std::vector<std::string> names;
    // The walk must follow the stored order, not the alphabet: u_EventClick comes before
    // u_EventActive.
    for (const auto& [key, event] : tables.m_Events) names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"u_EventClick", "u_EventPick", "u_EventActive",
                                               "u_EventAim", "u_EventNone"}));
    // The entry has to exist, since the result of Find is dereferenced unchecked. For u_EventNone
    // it exists and the pointer inside is null.
    const auto event = [&](const char* name) { return tables.m_Events.Find(name)->get(); };
    // The casts prove which class the stored type numbers chose: [15, 2] must give an event of a
    // SceneObject pointer and a bool, in that order.
    EXPECT_NE(dynamic_cast<UIEventP0*>(event("u_EventClick")), nullptr);
    EXPECT_NE(dynamic_cast<UIEventP1<std::int32_t>*>(event("u_EventPick")), nullptr);
    EXPECT_EQ(event("u_EventPick")->EventName(), "u_EventPick");
    EXPECT_EQ(event("u_EventPick")->AllEventParamType,
              std::vector<EUIEventParamType>{EUIEventParamType::Int});
    using Active = UIEventP2<engine::SceneObject*, bool>;
    using Aim = UIEventP2<double, engine::Vector2>;
    EXPECT_NE(dynamic_cast<Active*>(event("u_EventActive")), nullptr);
    EXPECT_NE(dynamic_cast<Aim*>(event("u_EventAim")), nullptr);
    EXPECT_EQ(event("u_EventNone"), nullptr);

    ASSERT_NE(dynamic_cast<UIDataValueFloat*>(tables.m_Reference.get()), nullptr);
    EXPECT_EQ(UIDataHelper::GetValue<float>(*tables.m_Reference), 0.25f);
}

TEST_F(StoredFormTest, CellsAndEventsLoadCopyAndSaveBackEqual) {
    Json document = Json::parse(kTemplate);
    auto asset = Load(document);
    SceneObject* loaded = engine::Instantiate(*asset);
    ASSERT_NE(loaded, nullptr);
    auto* tables = loaded->GetComponent<BindingTables>();
    ExpectTables(*tables);

    // Copies the live object and not the asset, so this takes the path on which cells and events
    // have to be cloned.
    SceneObject* copy = engine::Instantiate(*loaded);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<BindingTables>();
    ExpectTables(*copied);
    EXPECT_NE(copied->m_Datas[0].DataValue(), tables->m_Datas[0].DataValue());
    // The copy's cells and events are its own.
    UIDataHelper::Set(copied->m_Datas[0], 6);
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(tables->m_Datas[0]), 5);

    const std::optional<Json> saved = engine::SaveTemplate(*loaded);
    ASSERT_TRUE(saved.has_value());
    // Starts as a copy of the source fields. An ordered document also compares the order of keys,
    // so the save has to write them in the stored order.
    Json expected = FieldsOf(document);
    expected["m_Datas"][3]["m_DataValue"]["m_Value"] = {1, 1, 1, 1};  // saved with its value
    // FieldsOf takes a changeable document, hence the cast; the saved one is only read.
    EXPECT_EQ(FieldsOf(*const_cast<Json*>(&*saved)), expected);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(Warnings());
}

TEST_F(StoredFormTest, AnEventSavesTheTypesOfItsClass) {
    SceneObject* root = SceneObject::Create("Panel");
    auto* tables = root->AddComponent<BindingTables>();
    // Made in code: its declared list is empty, its class has one Int parameter.
    tables->m_Events.TryAdd("u_EventPick",
                            std::make_unique<UIEventP1<std::int32_t>>("u_EventPick"));
    const std::optional<Json> saved = engine::SaveTemplate(*root);
    ASSERT_TRUE(saved.has_value());
    // The 4 can only come from the event's class, as nothing filled the declared list.
    EXPECT_EQ((*saved)["objects"][0]["components"][0]["fields"]["m_Events"]["u_EventPick"],
              Json::parse(R"({"m_EventName": "u_EventPick", "AllEventParamType": [4]})"));
}

// One stored value of kTemplate replaced; the template is then refused with these lines.
struct RefusedCase {
    const char* what;
    // A JSON pointer that starts at the component's fields, not at the document's root.
    const char* pointer;
    const char* replacement;
    // In the order they are logged: what the event helper reports comes before the line with the
    // template's path.
    Lines errors;
};

const std::string kData = "Panel.json: /objects/0/components/0/fields/m_Datas/0/m_DataValue";
const std::string kPick = "Panel.json: /objects/0/components/0/fields/m_Events/u_EventPick";

// The rows replace a data cell or an event. Six parameter types give three lines: the limit of
// five, the failed creation, and the refusal with its path.
TEST_F(StoredFormTest, StoredValuesThatNameNoClassRefuseTheTemplate) {
    const RefusedCase cases[] = {
        {"a data type without a cell class",
         "/m_Datas/0/m_DataValue",
         R"({"type": 7})",
         {kData + ": no data cell class for the type List_String"}},
        {"a cell without its type",
         "/m_Datas/0/m_DataValue",
         R"({"m_Value": 3})",
         {kData + ": a data cell without its \"type\""}},
        {"a value of another type",
         "/m_Datas/0/m_DataValue",
         R"({"type": 2, "m_Value": "x"})",
         {kData + "/m_Value: expected integer from -2147483648 to 2147483647"}},
        {"no event class for the types",
         "/m_Events/u_EventPick",
         R"({"m_EventName": "u_EventPick", "AllEventParamType": [11, 12]})",
         {"u_EventPick 动态创建泛型事件 失败 请检查原因",
          kPick + ": no event class for the parameter types Uint Ulong"}},
        {"six parameter types",
         "/m_Events/u_EventPick",
         R"({"m_EventName": "u_EventPick", "AllEventParamType": [4, 4, 4, 4, 4, 4]})",
         {"最高支持5个参数 如果还想支持就自己扩展 6",
          "u_EventPick 动态创建泛型事件 失败 请检查原因",
          kPick + ": no event class for the parameter types Int Int Int Int Int Int"}},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        // Parsed afresh for each row, so replacements do not pile up.
        Json document = Json::parse(kTemplate);
        FieldsOf(document)[Json::json_pointer(c.pointer)] = Json::parse(c.replacement);
        auto asset = Load(document);
        // The asset itself is still made; the bad value is found only when it is instantiated.
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(engine::Instantiate(*asset), nullptr);
        EXPECT_EQ(Errors(), c.errors);
    }
}

TEST_F(StoredFormTest, AGameEventClassLoadsOnlyWhileItIsRegistered) {
    // Ends the registration before the load, so the otherwise unchanged template fails at
    // u_EventAim.
    aim.reset();
    auto asset = Load(Json::parse(kTemplate));
    EXPECT_EQ(engine::Instantiate(*asset), nullptr);
    // Compares the last line only, because the failed creation may log before it.
    EXPECT_EQ(Errors().back(),
              "Panel.json: /objects/0/components/0/fields/m_Events/u_EventAim: no event class for "
              "the parameter types Double Vector2");
}

}  // namespace
}  // namespace bindingtest

// This name is the component type that kTemplate stores; without the registration the template
// could not create the tables.
STG_REGISTER_TYPE(bindingtest::BindingTables, engine::Component, "tests.BindingTables");
