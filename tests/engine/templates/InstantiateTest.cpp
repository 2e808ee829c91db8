/*
 * Object trees are built from a JSON template or from a live object, and the results are checked
 * for independence, references, placement and hook order. A reference stored in the template, or
 * one inside a live original, has to point at the matching object of the new copy, while
 * references to assets and to objects outside the copy stay as they are. Creation hooks are read
 * from a trace that is emptied when taken, so each reading covers what happened since the one
 * before. The later tests cover copies that are refused or made with a warning, and templates
 * built on worker threads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "TemplatesTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/templates/Instantiate.h"

namespace templatestest {
namespace {

using engine::Instantiate;
using engine::Object;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// A form with an inactive alert, a title carrying two labels, a footer with a disabled label,
// and a panel on the root that refers to all of them.
const char* const kForm = R"({"objects": [
  {"name": "Form", "rectTransform": {"sizeDelta": [800, 600]},
   "components": [
     {"type": "tests.Recorder"},
     {"type": "tests.Panel", "fields": {
       "NodeAlert": {"object": "Alert"},
       "Title": {"object": "Alert/Title", "component": "tests.Label"},
       "Labels": [{"object": "Alert/Title", "component": "tests.Label"},
                  {"object": "Alert/Title", "component": "tests.Label", "index": 1},
                  {"object": 3, "component": "tests.Label"}],
       "Binds": {"u_ComTitle": {"object": "Alert/Title", "component": "tests.Label"},
                 "u_ComRoot": {"object": "", "component": "engine.RectTransform"},
                 "u_ComFooter": {"object": "Footer", "component": "engine.Component", "index": 1}},
       "Logo": {"asset": "Sprites/logo"},
       "Count": 3,
       "State": 7,
       "Split": {"Panel": {"object": ""},
                 "AllCommonView": [{"object": "Alert", "component": "engine.RectTransform"}]}}}]},
  {"name": "Alert", "parent": 0, "active": false, "rectTransform": {"anchorMin": [0, 0]},
   "components": [{"type": "tests.Recorder"}]},
  {"name": "Title", "parent": 1,
   "components": [{"type": "tests.Label", "fields": {"m_Text": "Tips"}},
                  {"type": "tests.Label", "fields": {"m_Text": "Second"}},
                  {"type": "tests.Recorder"}]},
  {"name": "Footer", "parent": 0, "layer": 5,
   "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
   "components": [{"type": "tests.Label", "enabled": false, "fields": {"m_Text": "Footer"}},
                  {"type": "tests.Recorder"}]}
]})";

class InstantiateTest : public TemplatesTest {
protected:
    // The form names this sprite by its path, so it has to be known to the resolver before a
    // template is instantiated. Its address is kept because copies must refer to this same sprite.
    InstantiateTest() { logo = &resolver->AddSprite("Sprites/logo", {64, 32}); }

    std::unique_ptr<engine::TemplateAsset> LoadForm() { return Load(Json::parse(kForm)); }

    engine::Sprite* logo = nullptr;
};

// Looks below the object along a path such as "Alert/Title", and gives null instead of failing
// when nothing is there, so callers can assert on the result.
SceneObject* Child(SceneObject* object, std::string_view path) {
    engine::Transform* found = object->transform()->Find(path);
    return found != nullptr ? found->sceneObject() : nullptr;
}

// Whether every reference of the form's panel points at the expected object of `copy`.
void ExpectReferencesInside(SceneObject* copy, const engine::Sprite* logo) {
    // Names the copy in failure messages, since this helper runs for several copies within one
    // test.
    SCOPED_TRACE(copy->name());
    auto* panel = copy->GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    SceneObject* alert = Child(copy, "Alert");
    SceneObject* title = Child(copy, "Alert/Title");
    SceneObject* footer = Child(copy, "Footer");
    // A failed ASSERT leaves this helper but not the test that called it; here it keeps the lines
    // below from using null pointers.
    ASSERT_TRUE(alert && title && footer);
    const auto titleLabels = title->GetComponents<Label>();
    ASSERT_EQ(titleLabels.size(), 2u);

    EXPECT_EQ(panel->NodeAlert.Get(), alert);
    EXPECT_EQ(panel->Title.Get(), titleLabels[0]);
    ASSERT_EQ(panel->Labels.size(), 3u);
    EXPECT_EQ(panel->Labels[0].Get(), titleLabels[0]);
    // Two labels sit on one object, so the stored "index": 1 picks the second; a reference without
    // an index takes the first.
    EXPECT_EQ(panel->Labels[1].Get(), titleLabels[1]);
    // Stored by number instead of by path: 3 is the footer's place in the template's object array.
    EXPECT_EQ(panel->Labels[2].Get(), footer->GetComponent<Label>());
    std::vector<std::string> keys;
    for (const auto& [key, bound] : panel->Binds) keys.push_back(key);
    // Cuts off later additions, and if there were fewer than 3 keys it would pad with empty
    // strings, so the comparison below still fails. The three keys must come in the order of the
    // template.
    keys.resize(3);  // a live original may have gained more since
    EXPECT_EQ(keys, (std::vector<std::string>{"u_ComTitle", "u_ComRoot", "u_ComFooter"}));
    EXPECT_EQ(panel->Binds.Find("u_ComTitle")->Get(), titleLabels[0]);
    // An empty path stands for the root itself, here its transform and further down the object.
    EXPECT_EQ(panel->Binds.Find("u_ComRoot")->Get(), copy->transform());
    // Index 1 among every component of the footer: the one after its transform.
    EXPECT_EQ(panel->Binds.Find("u_ComFooter")->Get(), footer->GetComponent<Label>());
    EXPECT_EQ(panel->Split.Panel.Get(), copy);
    ASSERT_EQ(panel->Split.AllCommonView.size(), 1u);
    EXPECT_EQ(panel->Split.AllCommonView[0].Get(), alert->transform());
    // An asset is shared, not copied, so the copies refer to the one sprite.
    EXPECT_EQ(panel->Logo.Get(), logo);
}

TEST_F(InstantiateTest, TwoInstancesAreIndependentCopiesWhoseReferencesStayInside) {
    auto asset = LoadForm();
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->objectCount(), 4u);
    EXPECT_EQ(asset->rootName(), "Form");

    SceneObject* first = Instantiate(*asset);
    SceneObject* second = Instantiate(*asset);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(RootCount(), 2u);
    for (SceneObject* copy : {first, second}) {
        // The suffix goes on the root's name alone; the children keep theirs, which is why they
        // can still be found by path.
        EXPECT_EQ(copy->name(), "Form(Clone)");
        ExpectReferencesInside(copy, logo);
        ASSERT_EQ(copy->transform()->childCount(), 2u);
        EXPECT_EQ(copy->transform()->GetChild(0)->name(), "Alert");
        EXPECT_EQ(copy->transform()->GetChild(1)->name(), "Footer");
        EXPECT_FALSE(Child(copy, "Alert")->activeSelf());
        EXPECT_FALSE(Child(copy, "Footer")->GetComponent<Label>()->enabled());
        EXPECT_EQ(Child(copy, "Footer")->layer(), 5);
        EXPECT_EQ(Child(copy, "Footer")->transform()->localPosition(), Vector3(1, 2, 3));
        EXPECT_EQ(Child(copy, "Footer")->transform()->localScale(), Vector3(2, 2, 2));
        auto* rect = dynamic_cast<engine::RectTransform*>(copy->transform());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->sizeDelta(), engine::Vector2(800, 600));
        EXPECT_EQ(rect->pivot(), engine::Vector2(0.5f, 0.5f)) << "absent values keep the engine's";
        auto* panel = copy->GetComponent<Panel>();
        EXPECT_EQ(panel->Count, 3);
        // The template stores the enumeration as its number, 7, and it is read back as the named
        // value.
        EXPECT_EQ(panel->State, Panel::Mood::Busy);
        EXPECT_EQ(panel->Caption, "initial") << "an absent field keeps the class's value";
        EXPECT_EQ(panel->Ratio, 0.5f);
    }
    EXPECT_NE(first->GetComponent<Panel>()->Title.Get(),
              second->GetComponent<Panel>()->Title.Get());
    // Changes the text through one copy's reference; the other copy would show the change if the
    // two shared a label.
    first->GetComponent<Panel>()->Title->m_Text = "Changed";
    EXPECT_EQ(second->GetComponent<Panel>()->Title->m_Text, "Tips");

    // Only the active objects came alive; the inactive alert waits for its activation.
    EXPECT_EQ(TakeTrace(),
              (std::vector<std::string>{
                  "Form(Clone).Awake", "Form(Clone).OnEnable", "Footer.Awake", "Footer.OnEnable",
                  "Form(Clone).Awake", "Form(Clone).OnEnable", "Footer.Awake", "Footer.OnEnable"}));
    // Activating the alert wakes it and then the title below it, and the trace holds these hooks
    // alone because the earlier ones were taken.
    Child(first, "Alert")->SetActive(true);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"Alert.Awake", "Alert.OnEnable", "Title.Awake",
                                                     "Title.OnEnable"}));
}

TEST_F(InstantiateTest, AReferenceToADestroyedObjectReadsAsNone) {
    auto asset = LoadForm();
    SceneObject* first = Instantiate(*asset);
    SceneObject* second = Instantiate(*asset);
    // Destroy takes effect at the end of the frame, so the references are read only after a frame
    // has been stepped.
    Object::Destroy(Child(first, "Alert/Title"));
    player.StepFrames(1);

    auto* panel = first->GetComponent<Panel>();
    EXPECT_EQ(panel->Title.Get(), nullptr);
    EXPECT_EQ(panel->Labels[0].Get(), nullptr);
    EXPECT_EQ(panel->Binds.Find("u_ComTitle")->Get(), nullptr);
    // The title's parent was not destroyed, so the reference to it still holds.
    EXPECT_NE(panel->NodeAlert.Get(), nullptr);
    // The second instance has a title of its own and loses nothing.
    ExpectReferencesInside(second, logo);
}

TEST_F(InstantiateTest, CreationHooksRunOnceTheWholeCopyExists) {
    auto asset = LoadForm();
    SceneObject* copy = Instantiate(*asset);
    ASSERT_NE(copy, nullptr);
    // The root's recorder is its first component and wakes first, yet it already sees its
    // children, the stored text of a label below it and the panel's resolved references.
    auto* recorder = copy->GetComponent<Recorder>();
    // The two children counted are the alert and the footer; the title is a grandchild.
    EXPECT_EQ(recorder->childrenAtAwake, 2u);
    EXPECT_EQ(recorder->labelTextAtAwake, "Tips");
    EXPECT_TRUE(recorder->panelTitleSetAtAwake);
    // The footer wakes after the root, and it too finds the panel's title reference already set.
    auto* footer = Child(copy, "Footer")->GetComponent<Recorder>();
    EXPECT_TRUE(footer->panelTitleSetAtAwake);
}

TEST_F(InstantiateTest, UnderAParentKeepingOrNotKeepingTheWorldPosition) {
    const Json plain = Json::parse(R"({"objects": [
        {"name": "Stage", "transform": {"position": [1, 2, 3]}}]})");
    auto asset = Load(plain);
    SceneObject* holder = SceneObject::Create("Holder");
    holder->transform()->SetPosition({10, 0, 0});
    // The holder's offset of 10 and scale of 2 make local and world values differ, so a mix-up of
    // the two shows in the results below.
    holder->transform()->SetLocalScale({2, 2, 2});

    // Without keeping the world position, the template's values are taken as local to the parent.
    SceneObject* local = Instantiate(*asset, holder->transform(), false);
    EXPECT_EQ(local->transform()->parent(), holder->transform());
    EXPECT_EQ(local->transform()->localPosition(), Vector3(1, 2, 3));
    // Here the template's values are world values, and the local ones are worked out from them:
    // the position becomes ((1 - 10) / 2, 2 / 2, 3 / 2) = (-4.5, 1, 1.5) and the scale 0.5, which
    // the holder's scale of 2 brings back to 1.
    SceneObject* world = Instantiate(*asset, holder->transform(), true);
    EXPECT_EQ(world->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(world->transform()->lossyScale(), Vector3(1, 1, 1));

    // A live original under the holder sits at (10, 0, 0) + 2 * (1, 2, 3) in the world.
    SceneObject* keptWorld = Instantiate(*local, nullptr, true);
    EXPECT_EQ(keptWorld->transform()->parent(), nullptr);
    EXPECT_EQ(keptWorld->transform()->position(), Vector3(12, 4, 6));
    // With no parent left to double it, the copy's own scale must be the 2 the original had in the
    // world.
    EXPECT_EQ(keptWorld->transform()->localScale(), Vector3(2, 2, 2));
    // The original's local values are carried over as they are, so the copy lands at (1, 2, 3) and
    // not where the original is seen.
    SceneObject* keptLocal = Instantiate(*local, nullptr, false);
    EXPECT_EQ(keptLocal->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(keptLocal->name(), "Stage(Clone)(Clone)");
}

TEST_F(InstantiateTest, ACopyOfALiveObjectTakesItsCurrentFieldsAndRemapsItsReferences) {
    auto asset = LoadForm();
    SceneObject* original = Instantiate(*asset);
    SceneObject* outsider = SceneObject::Create("Outsider");
    auto* panel = original->GetComponent<Panel>();
    panel->Count = 42;
    panel->Ratio = 0.1f;
    // Points outside the tree to be copied, so there is no counterpart in the copy to turn to.
    panel->External = outsider;
    panel->Title->m_Text = "Changed";
    // Adds a fourth entry to the dictionary, beyond the three the reference helper compares.
    panel->Binds.TryAdd("u_ComOutside", outsider->transform());
    Child(original, "Footer")->transform()->SetLocalPosition({5, 6, 7});
    // Drops the hooks of the original's own creation, so that the trace below holds those of the
    // copy alone.
    TakeTrace();

    SceneObject* copy = Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Form(Clone)(Clone)");
    ExpectReferencesInside(copy, logo);
    auto* copied = copy->GetComponent<Panel>();
    EXPECT_EQ(copied->Count, 42);
    // Exact equality is meant: 0.1 has no exact binary form, so a copy that rounded the float on
    // its way would show here.
    EXPECT_EQ(copied->Ratio, 0.1f);
    EXPECT_EQ(copied->Title->m_Text, "Changed");
    EXPECT_EQ(copied->External.Get(), outsider) << "a reference outside the copy stays as it is";
    EXPECT_EQ(copied->Binds.Find("u_ComOutside")->Get(), outsider->transform());
    EXPECT_FALSE(Child(copy, "Alert")->activeSelf());
    EXPECT_FALSE(Child(copy, "Footer")->GetComponent<Label>()->enabled());
    EXPECT_EQ(Child(copy, "Footer")->transform()->localPosition(), Vector3(5, 6, 7));
    EXPECT_EQ(Child(copy, "Footer")->layer(), 5);
    EXPECT_EQ(TakeTrace(),
              (std::vector<std::string>{"Form(Clone)(Clone).Awake", "Form(Clone)(Clone).OnEnable",
                                        "Footer.Awake", "Footer.OnEnable"}));
    // The original keeps its text, and the copy's panel refers to a different label with equal
    // text.
    EXPECT_EQ(panel->Title->m_Text, "Changed");
    EXPECT_NE(copied->Title.Get(), panel->Title.Get());
}

TEST_F(InstantiateTest, ACopyOfAComponentOfAnUnregisteredClassIsRefused) {
    // A class local to this test, which nothing here registers under a stored name.
    struct Unregistered : engine::Component {};
    SceneObject* original = SceneObject::Create("Original");
    original->AddComponent<Unregistered>();
    EXPECT_EQ(Instantiate(*original), nullptr);
    EXPECT_TRUE(log->Contains("copy of \"Original\": /objects/0/components/0: the class "));
    // The one root left is the original, so the refused copy leaves nothing in the scene.
    EXPECT_EQ(RootCount(), 1u);
}

// A copy is made field by field; where a copy through the stored form would log a warning or
// refuse the copy, the copy is made that way, so it logs the same line, once, and ends the same.
TEST_F(InstantiateTest, ACopyLogsAndEndsAsTheStoredFormWouldWhereThatFormComplains) {
    struct UnregisteredCell : Cell {};
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> make;  // adds the component to copy
        bool copied;
        engine::LogLevel level;
        // A part of the expected line; it is searched for within the logged text, not compared
        // with the whole.
        std::string line;
    };
    const Case cases[] = {
        {"a field stored but not read back",
         [](SceneObject& o) {
             // Both fields get values other than 0, so the copy shows which was carried over:
             // m_Kept arrives as 4, while m_SavedOnly stays at 0 and causes the warning.
             auto* c = o.AddComponent<Conditional>();
             c->m_Kept = 4;
             c->m_SavedOnly = 5;
         },
         true, engine::LogLevel::Warning,
         "copy of \"Original\": /objects/0/components/0/fields/m_SavedOnly: no stored field of "
         "this name; ignored"},
        {"a class's own check refuses the value",
         [](SceneObject& o) { o.AddComponent<Checked>()->m_Count = -1; }, false,
         engine::LogLevel::Error,
         "copy of \"Original\": /objects/0/components/0/fields: the count must not be negative"},
        {"the class throws while it is read",
         [](SceneObject& o) { o.AddComponent<Gauge>()->m_Percent = 150; }, false,
         engine::LogLevel::Error,
         "copy of \"Original\": /objects/0/components/0/fields: exception while visiting the "
         "stored fields: percent above 100"},
        {"a polymorphic value of an unregistered class",
         [](SceneObject& o) {
             // The table takes ownership of the cell. The failure lies in the value's class, not
             // in the component's, so the logged path leads down to the dictionary key.
             o.AddComponent<DataTable>()->m_DataDic.TryAdd("u_Cell",
                                                           std::make_unique<UnregisteredCell>());
         },
         false, engine::LogLevel::Error,
         "/objects/0/components/0/fields/m_DataDic/u_Cell: the class "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        SceneObject* original = SceneObject::Create("Original");
        c.make(*original);
        // The originals of earlier cases are still in the scene, so the number of roots is taken
        // anew for each case before the copy is tried.
        const std::size_t roots = RootCount();
        SceneObject* copy = Instantiate(*original);
        EXPECT_EQ(copy != nullptr, c.copied);
        EXPECT_EQ(RootCount(), roots + (c.copied ? 1 : 0));
        // Counts the matching lines instead of asking whether there is one: a copy tried field by
        // field and then made through the stored form could otherwise log the same complaint twice
        // unnoticed.
        std::size_t lines = 0;
        for (const engine::LogRecord& record : log->Records()) {
            if (record.level == c.level && record.text.find(c.line) != std::string::npos) ++lines;
        }
        EXPECT_EQ(lines, 1u) << testing::PrintToString(log->Texts());
        // Of the four cases just the first yields a copy, and its component is the one read here.
        if (copy != nullptr) {
            EXPECT_EQ(copy->GetComponent<Conditional>()->m_Kept, 4);
            EXPECT_EQ(copy->GetComponent<Conditional>()->m_SavedOnly, 0);  // not read back
        }
    }
}

TEST_F(InstantiateTest, AnUnknownStoredFieldIsIgnoredWithAWarning) {
    const Json document = Json::parse(R"({"objects": [{"name": "Form", "components": [
        {"type": "tests.Label", "fields": {"m_Text": "kept", "m_Removed": 1}}]}]})");
    auto asset = Load(document);
    SceneObject* copy = Instantiate(*asset);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Label>()->m_Text, "kept");
    // A field the class does not know is a warning, not an error: the copy is made and the known
    // field beside it is filled.
    EXPECT_TRUE(log->Has(engine::LogLevel::Warning,
                         "Form.json: /objects/0/components/0/fields/m_Removed: no stored field of "
                         "this name; ignored"));
}

TEST_F(InstantiateTest, TemplatesBuiltOnOtherThreadsInstantiateOnTheMainThread) {
    // An asset package builds its assets off the main thread; two do so at once here.
    std::unique_ptr<engine::TemplateAsset> built[2];
    std::thread workers[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs; the rest is captured by reference and outlives the threads, which are joined
        // below.
        workers[i] = std::thread([&, i] {
            built[i] = engine::TemplateAsset::FromBytes(kForm, "Form", resolver, "Form.json");
        });
    }
    // Both threads must be finished before the results are read, and joining also makes their
    // writes visible to this thread.
    for (std::thread& worker : workers) worker.join();
    for (const auto& asset : built) {
        ASSERT_NE(asset, nullptr);
        SceneObject* copy = Instantiate(*asset);
        ASSERT_NE(copy, nullptr);
        ExpectReferencesInside(copy, logo);
    }
}

}  // namespace
}  // namespace templatestest
