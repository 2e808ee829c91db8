/*
 * One valid template is broken in one place per case, and the refusal is checked by its log line
 * and by what it leaves behind. Mistakes in the shape of the tree are found when the template is
 * loaded and give no asset; wrong classes, values and references are found when a copy is built
 * from a loaded asset. In both stages one error is logged, with the JSON pointer of the faulty
 * place, and neither an object nor a hook call may remain. The unbroken template is tested as
 * well, and the last tests cover text that is not JSON and a missing asset resolver.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "TemplatesTestSupport.h"
#include "engine/templates/Instantiate.h"

namespace templatestest {
namespace {

using engine::LogLevel;

// A valid template; each case below breaks one value of it.
const char* const kValid = R"({"objects": [
  {"name": "LaunchForm", "components": [
     {"type": "tests.Recorder"},
     {"type": "tests.Panel", "fields": {
       "NodeAlert": {"object": "Alert"},
       "Title": {"object": "Alert/Title", "component": "tests.Label"},
       "Labels": [null],
       "Binds": {},
       "Logo": {"asset": "Sprites/logo"},
       "Count": 1, "Ratio": 1, "State": 0}},
     {"type": "tests.Gauge", "fields": {"m_Percent": 5}},
     {"type": "tests.DataTable", "fields": {
       "m_DataDic": {"u_DataCount": {"type": "tests.IntCell", "fields": {"m_Value": 1}}},
       "m_Values": [{"type": "Int32", "value": 1}]}}]},
  {"name": "Alert", "parent": 0, "rectTransform": {},
   "components": [{"type": "tests.Recorder"}]},
  {"name": "Title", "parent": 1,
   "components": [{"type": "tests.Label", "fields": {"m_Text": "Tips"}},
                  {"type": "tests.Label", "fields": {"m_Text": "Body"}}]}
]})";

// Several cases end in this same list of accepted forms. It stands above the table because strings
// at file scope are initialised in the order written, and the table's lines are put together from
// it.
const std::string kReferenceForms =
    "expected a reference: null, {\"object\": path or index}, {\"object\": ..., \"component\": "
    "class, \"index\": n} or {\"asset\": path}";

// The stage at which a case must fail. It decides whether the test expects no asset at all, or an
// asset from which no copy can be made.
enum class RefusedAt { Load, Instantiate };

struct MalformedCase {
    const char* what;
    // It may also name a key the valid template lacks, and the value is then added there, as with
    // an unknown key.
    const char* pointer;      // the value replaced
    const char* replacement;  // JSON text
    RefusedAt refusedAt;
    // Compared with what was logged, so it includes the file name and the pointer to the fault,
    // which can lie deeper than the value replaced.
    std::string line;  // the error logged
};

// The root's components are numbered from 0 in the order of the template, so the panel is 1 and
// the data table 3.
const std::string kPanel = "LaunchForm.json: /objects/0/components/1/fields/";
const std::string kData = "LaunchForm.json: /objects/0/components/3/fields/";

// A case puts its JSON text at its pointer and leaves the rest of the template valid. Setting
// object 1's parent to 2 breaks the rule that a parent comes earlier in the array. Adding
// "transform" to object 1, which already has a "rectTransform", gives it two. A Count of
// 3000000000 is above 2147483647, the top of a 32-bit integer, and 1.5 gets the same message
// because a fraction is not a whole number. The text of a case's first member becomes its test
// name, so it has to be unique.
const MalformedCase kCases[] = {
    // The shape of the tree, checked when the template is loaded.
    {"no objects", "/objects", "[]", RefusedAt::Load,
     "LaunchForm.json: expected a JSON object with one key, \"objects\": an array of at least one "
     "object"},
    {"parent after its child", "/objects/1/parent", "2", RefusedAt::Load,
     "LaunchForm.json: /objects/1/parent: expected the index of an earlier object"},
    {"parent of the root", "/objects/0/parent", "0", RefusedAt::Load,
     "LaunchForm.json: /objects/0/parent: the first object is the root; it has no parent"},
    {"no parent", "/objects/2", R"({"name": "Title"})", RefusedAt::Load,
     "LaunchForm.json: /objects/2: missing \"parent\""},
    {"name of the wrong type", "/objects/1/name", "5", RefusedAt::Load,
     "LaunchForm.json: /objects/1/name: expected string"},
    {"layer out of range", "/objects/1/layer", "32", RefusedAt::Load,
     "LaunchForm.json: /objects/1/layer: expected integer from 0 to 31"},
    {"unknown key of an object", "/objects/1/colour", "1", RefusedAt::Load,
     "LaunchForm.json: /objects/1/colour: unknown key"},
    {"two transforms", "/objects/1/transform", "{}", RefusedAt::Load,
     "LaunchForm.json: /objects/1: both \"transform\" and \"rectTransform\"; an object has one "
     "transform"},
    {"transform value of the wrong size", "/objects/2/transform", R"({"position": [1, 2]})",
     RefusedAt::Load,
     "LaunchForm.json: /objects/2/transform/position: expected array of 3 numbers"},
    {"component without a class", "/objects/1/components/0", R"({"enabled": true})",
     RefusedAt::Load, "LaunchForm.json: /objects/1/components/0: missing \"type\""},
    {"unknown key of a component", "/objects/1/components/0/fieldz", "{}", RefusedAt::Load,
     "LaunchForm.json: /objects/1/components/0/fieldz: unknown key"},
    {"enabled flag of the wrong type", "/objects/1/components/0/enabled", "1", RefusedAt::Load,
     "LaunchForm.json: /objects/1/components/0/enabled: expected bool"},

    // Classes, values and references, checked while the copy is built.
    {"unknown class", "/objects/1/components/0/type", R"("tests.Nope")", RefusedAt::Instantiate,
     "LaunchForm.json: /objects/1/components/0/type: \"tests.Nope\": unknown class"},
    {"a transform as a component", "/objects/1/components/0/type", R"("engine.RectTransform")",
     RefusedAt::Instantiate,
     "LaunchForm.json: /objects/1/components/0/type: \"engine.RectTransform\": a transform is "
     "given by \"transform\" or \"rectTransform\""},
    {"not a component", "/objects/1/components/0/type", R"("engine.Sprite")",
     RefusedAt::Instantiate,
     "LaunchForm.json: /objects/1/components/0/type: \"engine.Sprite\": not a component"},
    {"constructor throws", "/objects/1/components/0/type", R"("tests.Fragile")",
     RefusedAt::Instantiate,
     "LaunchForm.json: /objects/1/components/0/type: \"tests.Fragile\" threw while it was "
     "created: fragile"},
    {"text of the wrong type", "/objects/2/components/1/fields/m_Text", "5", RefusedAt::Instantiate,
     "LaunchForm.json: /objects/2/components/1/fields/m_Text: expected string"},
    {"integer out of range", "/objects/0/components/1/fields/Count", "3000000000",
     RefusedAt::Instantiate, kPanel + "Count: expected integer from -2147483648 to 2147483647"},
    {"whole number given as a fraction", "/objects/0/components/1/fields/Count", "1.5",
     RefusedAt::Instantiate, kPanel + "Count: expected integer from -2147483648 to 2147483647"},
    {"enumeration out of range", "/objects/0/components/1/fields/State", "-3000000000",
     RefusedAt::Instantiate, kPanel + "State: expected integer from -2147483648 to 2147483647"},
    {"number of the wrong type", "/objects/0/components/1/fields/Ratio", R"("half")",
     RefusedAt::Instantiate, kPanel + "Ratio: expected number"},
    {"colour of the wrong size", "/objects/2/components/0/fields/m_Color", "[1, 1, 1]",
     RefusedAt::Instantiate,
     "LaunchForm.json: /objects/2/components/0/fields/m_Color: expected array of 4 numbers"},
    {"dictionary of the wrong type", "/objects/0/components/1/fields/Binds", "[]",
     RefusedAt::Instantiate, kPanel + "Binds: expected object"},
    {"broken object path", "/objects/0/components/1/fields/NodeAlert", R"({"object": "Missing"})",
     RefusedAt::Instantiate, kPanel + "NodeAlert: no object at \"Missing\" in the template"},
    {"object index out of range", "/objects/0/components/1/fields/NodeAlert", R"({"object": 9})",
     RefusedAt::Instantiate, kPanel + "NodeAlert: no object at index 9 in the template"},
    {"component index out of range", "/objects/0/components/1/fields/Title",
     R"({"object": "Alert/Title", "component": "tests.Label", "index": 2})", RefusedAt::Instantiate,
     kPanel + "Title: \"Alert/Title\" has no tests.Label at index 2"},
    {"reference of the wrong type", "/objects/0/components/1/fields/Title",
     R"({"object": "Alert"})", RefusedAt::Instantiate,
     kPanel + "Title: expected a reference to tests.Label, got engine.SceneObject"},
    {"reference to an unknown class", "/objects/0/components/1/fields/Title",
     R"({"object": "Alert", "component": "tests.Nope"})", RefusedAt::Instantiate,
     kPanel + "Title: unknown class \"tests.Nope\""},
    {"reference of no known form", "/objects/0/components/1/fields/Title", R"({"path": "Alert"})",
     RefusedAt::Instantiate, kPanel + "Title: " + kReferenceForms},
    {"reference of two forms", "/objects/0/components/1/fields/Title",
     R"({"object": "Alert", "asset": "Sprites/logo"})", RefusedAt::Instantiate,
     kPanel + "Title: " + kReferenceForms},
    {"copy-only reference in a file", "/objects/0/components/1/fields/Title", R"({"external": 0})",
     RefusedAt::Instantiate, kPanel + "Title: " + kReferenceForms},
    {"missing asset", "/objects/0/components/1/fields/Logo", R"({"asset": "Sprites/none"})",
     RefusedAt::Instantiate, kPanel + "Logo: the asset \"Sprites/none\" was not found"},
    {"list element of the wrong type", "/objects/0/components/1/fields/Labels", "[null, 5]",
     RefusedAt::Instantiate, kPanel + "Labels/1: " + kReferenceForms},
    {"polymorphic value of a foreign class", "/objects/0/components/3/fields/m_DataDic/u_DataCount",
     R"({"type": "tests.Label"})", RefusedAt::Instantiate,
     kData + "m_DataDic/u_DataCount/type: \"tests.Label\" is not a tests.Cell"},
    {"polymorphic value of an unknown class",
     "/objects/0/components/3/fields/m_DataDic/u_DataCount", R"({"type": "tests.NoCell"})",
     RefusedAt::Instantiate, kData + "m_DataDic/u_DataCount/type: unknown class \"tests.NoCell\""},
    {"field of a polymorphic value", "/objects/0/components/3/fields/m_DataDic/u_DataCount",
     R"({"type": "tests.IntCell", "fields": {"m_Value": "one"}})", RefusedAt::Instantiate,
     kData + "m_DataDic/u_DataCount/fields/m_Value: expected integer from -2147483648 to "
             "2147483647"},
    {"unknown value tag", "/objects/0/components/3/fields/m_Values/0/type", R"("Int33")",
     RefusedAt::Instantiate, kData + "m_Values/0/type: unknown value type \"Int33\""},
    {"tagged value out of range", "/objects/0/components/3/fields/m_Values/0",
     R"({"type": "UInt8", "value": -1})", RefusedAt::Instantiate,
     kData + "m_Values/0/value: expected integer from 0 to 255"},
    {"class's own check throws", "/objects/0/components/2/fields/m_Percent", "150",
     RefusedAt::Instantiate,
     "LaunchForm.json: /objects/0/components/2/fields: exception while visiting the stored "
     "fields: percent above 100"},
};

// Used in failure messages, where it shows what was logged in place of the expected line; an empty
// log gives a fixed text instead.
std::string FirstLine(const engine::CaptureSink& sink) {
    const auto texts = sink.Texts();
    return texts.empty() ? std::string("nothing logged") : texts.front();
}

// Adds the case as a parameter to the shared fixture, so a case starts with a fresh log, scene and
// resolver.
class MalformedTemplateTest : public TemplatesTest,
                              public ::testing::WithParamInterface<MalformedCase> {};

// Guards the cases below: if the template were faulty to begin with, they could be refused for
// that fault and not for the value they replace.
TEST_F(TemplatesTest, TheValidTemplateOfTheMalformedCasesInstantiates) {
    // The template refers to this path, and without the sprite its Logo field would be refused as
    // a missing asset.
    resolver->AddSprite("Sprites/logo", {1, 1});
    auto asset = Load(Json::parse(kValid), "LaunchForm.json");
    ASSERT_NE(asset, nullptr);
    EXPECT_NE(engine::Instantiate(*asset), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
    // Warnings count too, since an ignored field would not stop the copy but would mean the
    // template no longer fits the classes.
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_P(MalformedTemplateTest, IsRefusedWithItsLogLineAndLeavesNoObject) {
    const MalformedCase& c = GetParam();
    resolver->AddSprite("Sprites/logo", {1, 1});
    // Parsed anew for each case, so a change made by one does not reach the next.
    Json document = Json::parse(kValid);
    // The index operator on a changeable document creates a missing last key. That lets
    // "/objects/1/colour" add an unknown key, where "/objects/1/name" replaces a value already
    // there.
    document[Json::json_pointer(c.pointer)] = Json::parse(c.replacement);

    auto asset = Load(document, "LaunchForm.json");
    if (c.refusedAt == RefusedAt::Load) {
        EXPECT_EQ(asset, nullptr);
    } else {
        // A case meant for the second stage has to pass the first, or its error would come from
        // the wrong check; the logged line is printed to show which one spoke.
        ASSERT_NE(asset, nullptr) << FirstLine(log.sink());
        EXPECT_EQ(engine::Instantiate(*asset), nullptr);
    }
    EXPECT_TRUE(log->Has(LogLevel::Error, c.line)) << FirstLine(log.sink());
    // The first fault ends the work, so one broken value gives one error and no further ones that
    // follow from it.
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    // Some faults are met when part of the copy already exists, such as a bad field on the third
    // object, and that part has to be gone again.
    EXPECT_EQ(RootCount(), 0u);
    // The valid template has recorders on the root and the alert, so a hook that ran before the
    // refusal would have left a line in the trace.
    EXPECT_TRUE(TakeTrace().empty()) << "no hook ran on the refused copy";
}

// Google Test takes letters and digits in parameter names but no spaces or punctuation, so those
// are left out: "no objects" becomes "noobjects". Two descriptions that differ in nothing else
// would end up with the same name, which the framework rejects.
std::string CaseName(const ::testing::TestParamInfo<MalformedCase>& tested) {
    std::string name;
    for (const char* p = tested.param.what; *p != '\0'; ++p) {
        // The cast matters because isalnum is undefined for negative values, and a plain char may
        // be negative.
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    }
    return name;
}

// Makes one test per entry of the table, so a new entry is run without further code.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedTemplateTest, ::testing::ValuesIn(kCases), CaseName);

TEST_F(TemplatesTest, BytesThatAreNotJsonAreRefusedWithTheParserReason) {
    // The text breaks off inside the array, so it fails in the parser, before the shape of the
    // tree is looked at.
    EXPECT_EQ(engine::TemplateAsset::FromBytes(R"({"objects": [)", "LaunchForm", resolver,
                                               "LaunchForm.json"),
              nullptr);
    ASSERT_EQ(log->Count(LogLevel::Error), 1u);
    // Matched up to the colon, since what follows is the parser's own wording.
    EXPECT_TRUE(log->Contains("LaunchForm.json: not valid JSON: "));
}

TEST_F(TemplatesTest, AnAssetReferenceWithoutAResolverIsRefused) {
    const Json document = Json::parse(R"({"objects": [{"name": "Form", "components": [
        {"type": "tests.Panel", "fields": {"Logo": {"asset": "Sprites/logo"}}}]}]})");
    // Loading succeeds without a resolver because assets are looked up when a copy is built, so
    // the refusal comes from Instantiate. No file name is passed here either, and the logged line
    // starts with the template's name, "Form", instead.
    auto asset = engine::TemplateAsset::FromJson(document, "Form");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(engine::Instantiate(*asset), nullptr);
    EXPECT_TRUE(log->Has(LogLevel::Error,
                         "Form: /objects/0/components/0/fields/Logo: the asset \"Sprites/logo\" "
                         "cannot be resolved: no asset resolver"));
}

}  // namespace
}  // namespace templatestest
