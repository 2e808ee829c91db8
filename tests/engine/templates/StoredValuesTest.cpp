/*
 * Checks that values whose class or type is named in the stored data survive loading, live copying
 * and saving. Most tests parse a JSON document, make an asset of it with Load, instantiate that,
 * and inspect the component's fields. From there they either instantiate the live object again, to
 * test copying, or save it and compare the JSON with the document they began with. Refused data
 * shows as a null instance together with an error that gives the JSON path of the bad value. The
 * last test exercises the ordered dictionary alone, without templates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TemplatesTestSupport.h"
#include "engine/templates/Instantiate.h"

namespace templatestest {
namespace {

using engine::Instantiate;
using engine::LogLevel;
using engine::OrderedDictionary;
using engine::SceneObject;
using engine::Value;
using engine::ValueType;

// Data cells of several classes, keys out of alphabetical order, and one tagged value of every
// value type.
const char* const kData = R"({"objects": [
  {"name": "Data", "components": [{"type": "tests.DataTable", "fields": {
    "m_DataDic": {
      "u_DataZ": {"type": "tests.IntCell", "fields": {"m_Value": 5}},
      "u_DataA": {"type": "tests.TextCell", "fields": {"m_Value": "hi"}},
      "u_DataM": {"type": "tests.LongListCell", "fields": {"m_Value": [1, -2, 9007199254740993]}},
      "u_DataV": {"type": "tests.Vector3Cell", "fields": {"m_Value": [1.5, 2, -3]}},
      "u_DataE": {"type": "tests.IntCell"},
      "u_DataNone": null},
    "m_Values": [
      {"type": "Bool", "value": true},
      {"type": "Int8", "value": -128},
      {"type": "UInt8", "value": 255},
      {"type": "Int16", "value": -32768},
      {"type": "UInt16", "value": 65535},
      {"type": "Int32", "value": -7},
      {"type": "UInt32", "value": 4294967295},
      {"type": "Int64", "value": -9223372036854775808},
      {"type": "UInt64", "value": 18446744073709551615},
      {"type": "Float", "value": 0.1},
      {"type": "Float", "value": "NaN"},
      {"type": "Double", "value": 0.1},
      {"type": "Double", "value": "-Infinity"},
      {"type": "String", "value": "text"},
      {"type": "Vector2", "value": [1, 2]},
      {"type": "Vector3", "value": [1, 2, 3]},
      {"type": "Vector4", "value": [1, 2, 3, 4]},
      {"type": "Color", "value": [0.25, 0.5, 0.75, 1]},
      {"type": "List", "value": [{"type": "Int32", "value": 1}, {"type": "String", "value": "a"}]},
      {"type": "List<Int32>", "value": [3, 2, 1]},
      {"type": "List<Int64>", "value": [-9223372036854775808]},
      {"type": "List<String>", "value": ["b", "a"]},
      {"type": "Object", "value": {"object": "Child"}},
      {"type": "Object", "value": null},
      null],
    "m_Flags": [true, false, true]}}]},
  {"name": "Child", "parent": 0}
]})";

// Gives the fields of the first component on the first object, which is where these documents keep
// what they test. The result refers into the document, so the document has to outlive it.
const Json& FieldsOf(const Json& document) {
    return document["objects"][0]["components"][0]["fields"];
}

// Collects the keys in iteration order, so comparing the result checks order as well as content.
std::vector<std::string> KeysOf(const OrderedDictionary<std::string, std::unique_ptr<Cell>>& d) {
    std::vector<std::string> keys;
    for (const auto& [key, cell] : d) keys.push_back(key);
    return keys;
}

// The order in which kData lists them. It is not alphabetical, so a container that sorted its keys
// would fail the comparison.
const std::vector<std::string> kKeys = {"u_DataZ", "u_DataA", "u_DataM",
                                        "u_DataV", "u_DataE", "u_DataNone"};

TEST_F(TemplatesTest, PolymorphicValuesAndOrderedDictionariesLoadInOrder) {
    auto asset = Load(Json::parse(kData));
    SceneObject* copy = Instantiate(*asset);
    ASSERT_NE(copy, nullptr);
    auto* table = copy->GetComponent<DataTable>();
    EXPECT_EQ(KeysOf(table->m_DataDic), kKeys);
    // Find gives a pointer to the stored unique_ptr, hence the two dereferences. Casting to a
    // reference throws std::bad_cast on a wrong class, so these lines check the cell's class along
    // with its value.
    EXPECT_EQ(dynamic_cast<IntCell&>(**table->m_DataDic.Find("u_DataZ")).m_Value, 5);
    EXPECT_EQ(dynamic_cast<TextCell&>(**table->m_DataDic.Find("u_DataA")).m_Value, "hi");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; it would come back as ...992 if
    // integers were read by way of one.
    EXPECT_EQ(dynamic_cast<LongListCell&>(**table->m_DataDic.Find("u_DataM")).m_Value,
              (std::vector<std::int64_t>{1, -2, 9007199254740993}));
    EXPECT_EQ(dynamic_cast<Vector3Cell&>(**table->m_DataDic.Find("u_DataV")).m_Value,
              engine::Vector3(1.5f, 2, -3));
    EXPECT_EQ(dynamic_cast<IntCell&>(**table->m_DataDic.Find("u_DataE")).m_Value, 0)
        << "a cell without fields keeps its class's values";
    // The key is present and its cell is null, which differs from a missing key, for which Find
    // itself returns null.
    EXPECT_EQ(*table->m_DataDic.Find("u_DataNone"), nullptr);

    // One entry per element of m_Values in kData, in the same order. The last two differ on
    // purpose: an "Object" whose value is null keeps the type Object, while a bare null becomes
    // None.
    const std::vector<ValueType> types = {
        ValueType::Bool,      ValueType::Int8,       ValueType::UInt8,   ValueType::Int16,
        ValueType::UInt16,    ValueType::Int32,      ValueType::UInt32,  ValueType::Int64,
        ValueType::UInt64,    ValueType::Float,      ValueType::Float,   ValueType::Double,
        ValueType::Double,    ValueType::String,     ValueType::Vector2, ValueType::Vector3,
        ValueType::Vector4,   ValueType::Color,      ValueType::List,    ValueType::Int32List,
        ValueType::Int64List, ValueType::StringList, ValueType::Object,  ValueType::Object,
        ValueType::None};
    // Has to stop the test on a mismatch, because the loop and the fixed indices below rely on the
    // size.
    ASSERT_EQ(table->m_Values.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(table->m_Values[i].type(), types[i]) << "value " << i;
    }
    const auto& values = table->m_Values;
    EXPECT_EQ(values[1].Get<std::int8_t>(), std::int8_t{-128});
    EXPECT_EQ(values[8].Get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(values[9].Get<float>(), 0.1f);
    // JSON has no number for NaN or the infinities, so kData stores them as strings. NaN compares
    // unequal to itself, hence isnan in place of a comparison.
    EXPECT_TRUE(std::isnan(*values[10].Get<float>()));
    EXPECT_EQ(values[12].Get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(values[18], Value(Value::List{std::int32_t{1}, "a"}));
    // The stored reference names "Child", and it must lead to the child of this very instance.
    EXPECT_EQ(values[22].GetObject<SceneObject>(), copy->transform()->GetChild(0)->sceneObject());
    EXPECT_EQ(table->m_Flags, (std::vector<bool>{true, false, true}));
}

TEST_F(TemplatesTest, PolymorphicValuesAndOrderedDictionariesSaveBackInOrder) {
    // Serves both as input and, apart from one cell, as the expected output.
    const Json document = Json::parse(kData);
    auto asset = Load(document);
    SceneObject* copy = Instantiate(*asset);
    ASSERT_NE(copy, nullptr);
    // The Float 0.1 has to be written as 0.1 to match the document: widened to a double, the float
    // nearest to it would read 0.10000000149011612.
    const std::optional<Json> saved = engine::SaveTemplate(*copy);
    ASSERT_TRUE(saved.has_value());
    Json expected = FieldsOf(document);
    // A cell stored without fields is saved with its class's values.
    expected["m_DataDic"]["u_DataE"]["fields"] = {{"m_Value", 0}};
    // Equal as JSON, order of keys included (numbers compare by value: 2 is 2.0).
    EXPECT_EQ(FieldsOf(*saved), expected);
}

TEST_F(TemplatesTest, ALiveCopyKeepsTheOrderAndCopiesTheCellsDeeply) {
    auto asset = Load(Json::parse(kData));
    SceneObject* original = Instantiate(*asset);
    auto* table = original->GetComponent<DataTable>();
    // The new cell also has another class, IntCell in place of TextCell, so the copy below shows
    // whether cells are copied by the class they have now or by what the asset stored.
    table->m_DataDic.Set("u_DataA", std::make_unique<IntCell>());  // replaced in its place
    table->m_DataDic.Remove("u_DataM");

    // Copies the changed live object, not the asset, so both edits must show up in the result.
    SceneObject* copy = Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<DataTable>();
    EXPECT_EQ(KeysOf(copied->m_DataDic),
              (std::vector<std::string>{"u_DataZ", "u_DataA", "u_DataV", "u_DataE", "u_DataNone"}));
    // Different addresses show that the copy owns cells of its own; sharing one would not fit the
    // unique_ptr that holds it.
    EXPECT_NE(copied->m_DataDic.Find("u_DataZ")->get(), table->m_DataDic.Find("u_DataZ")->get());
    EXPECT_NE(dynamic_cast<IntCell*>(copied->m_DataDic.Find("u_DataA")->get()), nullptr);
    // Index 22 is the reference to "Child". In the copy it must lead to the copy's child instead
    // of the original's.
    EXPECT_EQ(copied->m_Values[22].GetObject<SceneObject>(),
              copy->transform()->GetChild(0)->sceneObject());
    for (std::size_t i = 0; i < table->m_Values.size(); ++i) {
        if (i == 10 || i == 22) continue;  // NaN equals nothing; the reference was remapped
        EXPECT_EQ(copied->m_Values[i], table->m_Values[i]) << "value " << i;
    }
}

TEST_F(TemplatesTest, APlainPointerIsNeverStored) {
    auto asset = Load(Json::parse(kData));
    SceneObject* original = Instantiate(*asset);
    auto* table = original->GetComponent<DataTable>();
    int record = 0;
    // Takes the place of the Bool at index 0. A raw address means nothing outside the running
    // process, so neither a copy nor a saved file may carry it.
    table->m_Values[0] = Value::Pointer(&record);
    SceneObject* copy = Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    // The copy as a whole succeeds; just this value turns into none, and its slot stays so that
    // the later indices do not shift.
    EXPECT_TRUE(copy->GetComponent<DataTable>()->m_Values[0].isNone()) << "dropped in a copy";
    const std::optional<Json> saved = engine::SaveTemplate(*original);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(FieldsOf(*saved)["m_Values"][0].is_null()) << "saved as none";
    Json named = Json::parse(kData);
    // Names the type in the stored form directly, which saving does not produce. Reading is
    // stricter than saving here: the unknown type fails the whole template instead of becoming
    // none.
    named["objects"][0]["components"][0]["fields"]["m_Values"][0] = {{"type", "Pointer"},
                                                                     {"value", nullptr}};
    auto refused = Load(named);
    // Load still gives an asset that can be dereferenced; the null comes from Instantiate.
    EXPECT_EQ(Instantiate(*refused), nullptr) << "a stored pointer is refused";
    EXPECT_TRUE(log->Has(LogLevel::Error,
                         "Form.json: /objects/0/components/0/fields/m_Values/0/type: unknown value "
                         "type \"Pointer\""))
        << ::testing::PrintToString(log->Texts());
}

// Shapes name their class by a stored kind; optional fields store none as null.
const char* const kShapes = R"({"objects": [
  {"name": "Shapes", "components": [{"type": "tests.ShapeHolder", "fields": {
    "m_Shape": {"kind": 1, "text": null},
    "m_Shapes": [{"kind": 0, "radius": 2}, {"kind": 1, "text": ""}, {"kind": 1}, null],
    "m_Limit": null}}]}
]})";

// What the shapes of kShapes are after a load or a copy.
void ExpectShapes(const ShapeHolder& holder) {
    // A null holder.m_Shape gives a null cast result too, so the assertion below covers both a
    // missing shape and one of the wrong class. A failed ASSERT leaves this helper only, and the
    // calling test goes on.
    const auto* note = dynamic_cast<const Note*>(holder.m_Shape.get());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text, std::nullopt);
    ASSERT_EQ(holder.m_Shapes.size(), 4u);
    const auto* circle = dynamic_cast<const Circle*>(holder.m_Shapes[0].get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius, 2.0f);
    const auto* empty = dynamic_cast<const Note*>(holder.m_Shapes[1].get());
    ASSERT_NE(empty, nullptr);
    // An empty string is a value of its own and must not collapse into none, which the shape
    // before it in the holder stores as null.
    EXPECT_EQ(empty->text, std::optional<std::string>(""));
    const auto* absent = dynamic_cast<const Note*>(holder.m_Shapes[2].get());
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->text, std::nullopt) << "an absent field keeps its class's value";
    // A null element keeps its place in the list, which is why the size above is 4 and not 3.
    EXPECT_EQ(holder.m_Shapes[3], nullptr);
    EXPECT_EQ(holder.m_Limit, std::nullopt);
}

TEST_F(TemplatesTest, ValuesThatNameTheirClassThemselvesLoadCopyAndSaveBack) {
    const Json document = Json::parse(kShapes);
    auto asset = Load(document);
    SceneObject* loaded = Instantiate(*asset);
    ASSERT_NE(loaded, nullptr);
    ExpectShapes(*loaded->GetComponent<ShapeHolder>());

    // Made from the live object, so this goes through copying, while the first check covered
    // reading from the asset.
    SceneObject* copy = Instantiate(*loaded);
    ASSERT_NE(copy, nullptr);
    ExpectShapes(*copy->GetComponent<ShapeHolder>());

    const std::optional<Json> saved = engine::SaveTemplate(*loaded);
    ASSERT_TRUE(saved.has_value());
    Json expected = FieldsOf(document);
    // The third shape is stored as {"kind": 1} without a text. Saving writes the field anyway, as
    // null, so the expected document needs it added.
    expected["m_Shapes"][2]["text"] = nullptr;  // saved with its class's value
    EXPECT_EQ(FieldsOf(*saved), expected);
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_F(TemplatesTest, AValueThatNamesNoClassRefusesTheTemplate) {
    Json document = Json::parse(kShapes);
    // Replaces the second shape with a kind that no class answers to. One bad element is enough to
    // refuse the template, and the error's path ends in its index, 1.
    document["objects"][0]["components"][0]["fields"]["m_Shapes"][1] = {{"kind", 5}};
    auto asset = Load(document);
    EXPECT_EQ(Instantiate(*asset), nullptr);
    EXPECT_TRUE(
        log->Has(LogLevel::Error,
                 "Form.json: /objects/0/components/0/fields/m_Shapes/1: no shape of kind 5"))
        << ::testing::PrintToString(log->Texts());
}

TEST_F(TemplatesTest, ASavedTemplateLeavesOutWhatIsNotSavedAndNamesAssetsByPath) {
    // The resolver has to know the sprite under this path, because the saved template holds just
    // the path and is loaded back through it below.
    engine::Sprite& logo = resolver->AddSprite("Sprites/logo", {8, 8});
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* first = SceneObject::Create("Item", root->transform());
    SceneObject* second = SceneObject::Create("Item", root->transform());
    SceneObject* editorOnly = SceneObject::Create("EditorOnly", root->transform());
    // Keeps this object out of the saved template, which leaves the panel's NodeAlert pointing at
    // something that is not saved.
    editorOnly->SetHideFlags(engine::HideFlags::DontSave);
    first->AddComponent<Label>()->m_Text = "first";
    second->AddComponent<Label>()->m_Text = "second";
    auto* panel = root->AddComponent<Panel>();
    panel->Labels = {first->GetComponent<Label>(), second->GetComponent<Label>()};
    panel->NodeAlert = editorOnly;
    panel->Logo = &logo;

    const std::optional<Json> saved = engine::SaveTemplate(*root);
    ASSERT_TRUE(saved.has_value());
    // Root and the two Items; EditorOnly is left out.
    EXPECT_EQ((*saved)["objects"].size(), 3u);
    const Json& fields = (*saved)["objects"][0]["components"][0]["fields"];
    // The first "Item" is found by its path, the second only by its place in the list.
    EXPECT_EQ(fields["Labels"][0].dump(), R"({"object":"Item","component":"tests.Label"})");
    // Places count from the root at 0, so the first Item is 1 and the second is 2. The path "Item"
    // would lead to the first one again.
    EXPECT_EQ(fields["Labels"][1].dump(), R"({"object":2,"component":"tests.Label"})");
    EXPECT_TRUE(fields["NodeAlert"].is_null());
    EXPECT_EQ(fields["Logo"].dump(), R"({"asset":"Sprites/logo"})");
    EXPECT_TRUE(log->Has(LogLevel::Warning,
                         "saving \"Root\": /objects/0/components/0/fields/NodeAlert: the "
                         "reference to \"EditorOnly\" leads outside the saved objects; it is "
                         "saved as null"));

    auto asset = Load(*saved);
    ASSERT_NE(asset, nullptr);
    SceneObject* copy = Instantiate(*asset);
    ASSERT_NE(copy, nullptr);
    auto* loaded = copy->GetComponent<Panel>();
    // The texts tell the two Items apart, so a second reference resolved to the first object would
    // show up here.
    EXPECT_EQ(loaded->Labels[0]->m_Text, "first");
    EXPECT_EQ(loaded->Labels[1]->m_Text, "second");
    // The asset itself is shared, not copied: the path leads back to the same sprite.
    EXPECT_EQ(loaded->Logo.Get(), &logo);
}

TEST(OrderedDictionaryTest, KeepsInsertionOrderThroughChanges) {
    // The steps below run c=1, a=2, b=3, then c becomes 4 in place, d=5 goes to the end and a is
    // removed, which leaves c=4, b=3, d=5.
    OrderedDictionary<std::string, int> d;
    EXPECT_TRUE(d.TryAdd("c", 1));
    EXPECT_TRUE(d.TryAdd("a", 2));
    EXPECT_TRUE(d.TryAdd("b", 3));
    EXPECT_FALSE(d.TryAdd("a", 9)) << "the first value stays";
    d.Set("c", 4);  // replaced in its place
    d.Set("d", 5);  // added at the end
    EXPECT_TRUE(d.Remove("a"));
    // Removing a key that is already gone reports false and changes nothing.
    EXPECT_FALSE(d.Remove("a"));

    std::vector<std::pair<std::string, int>> entries(d.begin(), d.end());
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"c", 4}, {"b", 3}, {"d", 5}}));
    // Lookups after a removal still find the entries that moved up.
    ASSERT_NE(d.Find(std::string_view("b")), nullptr);
    // Removing "a" moved "b" from place 2 to 1 and "d" from 3 to 2. A lookup that kept the old
    // places would give 5 for "b" or run past the end for "d".
    EXPECT_EQ(*d.Find(std::string_view("b")), 3);
    EXPECT_EQ(*d.Find("d"), 5);
    EXPECT_EQ(d.Find("a"), nullptr);
    EXPECT_TRUE(d.Contains("c"));
    d.Clear();
    EXPECT_TRUE(d.empty());
    // Clearing must empty the lookup as well as the entries, or a key from before would still be
    // found.
    EXPECT_EQ(d.Find("c"), nullptr);
}

}  // namespace
}  // namespace templatestest
