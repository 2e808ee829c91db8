// Instantiating a template of 200 objects and 600 components (three per object: a label, a link
// with references to other objects and components of the template, and a small data table of
// tagged values), against building the same tree in code (objects, components, fields and
// references set directly, then attached); and the same tree copied from the live instance,
// against instantiating the template, which a copy must not be slower than; and saving 100
// stored values nested in one another, against saving the same 100 values side by side.

#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/support/Compare.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"

namespace {

using Json = nlohmann::ordered_json;

// Both builders and the reported counters use this count, so the two sides stay the same size.
// With 200 objects, object 49 is the last one with children (197 to 199), and objects 85 to 199
// form the lowest level.
constexpr int kObjects = 200;

class BenchLabel : public engine::Component {
public:
    // The names passed here are the keys that BuildTemplate writes under "fields", so renaming one
    // means changing both places.
    void VisitFields(engine::FieldVisitor& visitor) override {
        visitor.Field("m_Text", m_Text);
        visitor.Field("m_Color", m_Color);
    }
    std::string m_Text;
    engine::Color m_Color;
};

class BenchLink : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        visitor.Field("m_Parent", m_Parent);
        visitor.Field("m_OwnLabel", m_OwnLabel);
        visitor.Field("m_RootLabels", m_RootLabels);
    }
    // Holds the parent object; the root has none, so both builders point it at the root itself.
    engine::Ref<engine::SceneObject> m_Parent;
    engine::Ref<BenchLabel> m_OwnLabel;
    // A list of one reference in this benchmark, to the label of the root.
    std::vector<engine::Ref<BenchLabel>> m_RootLabels;
};

class BenchData : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("m_Data", m_Data); }
    // Keeps values of different types side by side: BuildTemplate and BuildInCode both store an
    // Int32 and a string here.
    engine::OrderedDictionary<std::string, engine::Value> m_Data;
};

// A stored value that holds the next one before a field of its own.
class BenchNode {
public:
    virtual ~BenchNode() = default;
    virtual void VisitFields(engine::FieldVisitor& visitor) {
        // Visiting the next node before the payload puts the whole rest of the chain between the
        // start of this value and its last field, so a save has to come back to every outer node
        // after finishing the inner ones.
        visitor.Field("m_Next", m_Next);
        visitor.Field("m_Payload", m_Payload);
    }
    std::unique_ptr<BenchNode> m_Next;
    // Every node carries the same 100 numbers, so 100 nodes hold 10,000 of them however they are
    // arranged.
    std::vector<std::int32_t> m_Payload = std::vector<std::int32_t>(100, 7);
};

class BenchNodes : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("m_Nodes", m_Nodes); }
    std::vector<std::unique_ptr<BenchNode>> m_Nodes;
};

// BenchNode is a plain value rather than a component, hence void as its base. The registered names
// of the label, link and data components are repeated as "type" strings in BuildTemplate and must
// match them.
STG_REGISTER_TYPE(BenchNode, void, "bench.BenchNode");
STG_REGISTER_TYPE(BenchNodes, engine::Component, "bench.BenchNodes");
STG_REGISTER_TYPE(BenchLabel, engine::Component, "bench.BenchLabel");
STG_REGISTER_TYPE(BenchLink, engine::Component, "bench.BenchLink");
STG_REGISTER_TYPE(BenchData, engine::Component, "bench.BenchData");

// Object i > 0 hangs under object (i - 1) / 4, so the tree is four wide and four deep.
Json BuildTemplate(int objects) {
    Json list = Json::array();
    for (int i = 0; i < objects; ++i) {
        Json object = {{"name", "Node" + std::to_string(i)}};
        const int parent = (i - 1) / 4;
        // For i = 0 the division truncates to 0, which would make the root its own parent, so the
        // key is left out there. For the others the parent's index is smaller than their own:
        // object 5 hangs under 1, object 21 under 5.
        if (i > 0) object["parent"] = parent;
        // The JSON library turns a braced list into an object only if each element is a pair
        // starting with a string; {200, 40} therefore stays an array of two numbers, while the
        // list around it becomes an object.
        object["rectTransform"] = {{"sizeDelta", {200, 40}}, {"anchoredPosition", {i, -i}}};
        Json label = {
            {"type", "bench.BenchLabel"},
            {"fields", {{"m_Text", "Text " + std::to_string(i)}, {"m_Color", {1, 0.5, 0.25, 1}}}}};
        // References are written as data: an "object" entry alone for an object, with "component"
        // added for one of its components. The extra braces around the last one make m_RootLabels
        // an array with a single reference.
        Json link = {{"type", "bench.BenchLink"},
                     {"fields",
                      {{"m_Parent", {{"object", i > 0 ? parent : 0}}},
                       {"m_OwnLabel", {{"object", i}, {"component", "bench.BenchLabel"}}},
                       {"m_RootLabels", {{{"object", ""}, {"component", "bench.BenchLabel"}}}}}}};
        Json data = {{"type", "bench.BenchData"},
                     {"fields",
                      {{"m_Data",
                        {{"u_DataCount", {{"type", "Int32"}, {"value", i}}},
                         {"u_DataName", {{"type", "String"}, {"value", "node"}}}}}}}};
        object["components"] = {label, link, data};
        list.push_back(std::move(object));
    }
    return {{"objects", std::move(list)}};
}

// The same tree as BuildTemplate's, made in code: what instantiation has to do at the least.
engine::SceneObject* BuildInCode(int objects) {
    // The tree grows under a detached root that this pointer owns, and is attached in one step at
    // the end.
    std::unique_ptr<engine::SceneObject> root = engine::SceneObject::CreateDetached("Node0", true);
    std::vector<engine::SceneObject*> made;
    made.reserve(static_cast<std::size_t>(objects));
    std::vector<BenchLink*> links;
    for (int i = 0; i < objects; ++i) {
        // Parents come before their children in index order, so the parent looked up in `made`
        // already exists.
        engine::SceneObject* object =
            i == 0 ? root.get()
                   : engine::SceneObject::CreateUI(
                         "Node" + std::to_string(i),
                         made[static_cast<std::size_t>((i - 1) / 4)]->transform());
        // The cast is unchecked: it relies on each object made here, the root included, having a
        // RectTransform.
        auto* rect = static_cast<engine::RectTransform*>(object->transform());
        rect->SetSizeDelta({200, 40});
        rect->SetAnchoredPosition({static_cast<float>(i), static_cast<float>(-i)});
        auto* label = object->AddComponent<BenchLabel>();
        label->m_Text = "Text " + std::to_string(i);
        label->m_Color = {1, 0.5, 0.25, 1};
        links.push_back(object->AddComponent<BenchLink>());
        auto* data = object->AddComponent<BenchData>();
        data->m_Data.TryAdd("u_DataCount", engine::Value(static_cast<std::int32_t>(i)));
        data->m_Data.TryAdd("u_DataName", engine::Value(std::string("node")));
        made.push_back(object);
    }
    BenchLabel* rootLabel = made.front()->GetComponent<BenchLabel>();
    // References are set in a second pass, when every object and label exists. Object 6 gets
    // object 1 as its parent, its own label and the root's label, as in the template.
    for (int i = 0; i < objects; ++i) {
        BenchLink* link = links[static_cast<std::size_t>(i)];
        link->m_Parent = engine::Ref<engine::SceneObject>(
            made[static_cast<std::size_t>(i > 0 ? (i - 1) / 4 : 0)]);
        link->m_OwnLabel =
            engine::Ref<BenchLabel>(made[static_cast<std::size_t>(i)]->GetComponent<BenchLabel>());
        link->m_RootLabels = {engine::Ref<BenchLabel>(rootLabel)};
    }
    root->SetName("Node0(Clone)");
    // Gives up ownership of the root; the caller receives a plain pointer and destroys the copy
    // through it.
    return engine::SceneObject::Attach(std::move(root));
}

// Times `project` and `baseline` (each makes one copy) in turns and destroys the copies outside
// the timing.
template <class Project, class Baseline>
void MeasureCopies(benchmark::State& state, stg::bench::Baseline name, Project project,
                   Baseline baseline) {
    engine::SceneObject* projectCopy = nullptr;
    engine::SceneObject* baselineCopy = nullptr;
    {
        stg::bench::Comparison compare(state, name);
        for (auto _ : state) {
            // Each side keeps just its latest copy, so this relies on one call per side in each
            // measurement.
            compare.Measure([&] { projectCopy = project(); }, [&] { baselineCopy = baseline(); });
            if (projectCopy == nullptr || baselineCopy == nullptr) {
                state.SkipWithError("a copy was not made");
                break;
            }
            // Without this, each iteration would leave 400 more objects in the scene, and later
            // iterations would run beside them.
            engine::Object::DestroyImmediate(projectCopy);
            engine::Object::DestroyImmediate(baselineCopy);
        }
    }
    state.counters["objects"] = kObjects;
    // Three components per object, as both builders add; change the factor along with them.
    state.counters["components"] = 3 * kObjects;
}

void BM_InstantiateTemplate(benchmark::State& state) {
    engine::Player player;
    // The JSON is built and parsed once, before the timing, so only instantiation is measured.
    const auto asset = engine::TemplateAsset::FromJson(BuildTemplate(kObjects), "Bench");
    MeasureCopies(
        state, {"the same tree built in code"}, [&] { return engine::Instantiate(*asset); },
        [] { return BuildInCode(kObjects); });
}
BENCHMARK(BM_InstantiateTemplate)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);

void BM_CopyLiveObject(benchmark::State& state) {
    engine::Player player;
    const auto asset = engine::TemplateAsset::FromJson(BuildTemplate(kObjects), "Bench");
    // The source of the copies is itself an instance of the template, so both sides produce the
    // same 200 objects and differ only in what they read from.
    const engine::SceneObject* original = engine::Instantiate(*asset);
    MeasureCopies(
        state, {"instantiating the template", 1.0}, [&] { return engine::Instantiate(*original); },
        [&] { return engine::Instantiate(*asset); });
}
BENCHMARK(BM_CopyLiveObject)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);

void BM_SaveNestedValues(benchmark::State& state) {
    constexpr int kNodes = 100;
    engine::Player player;
    engine::SceneObject* nested = engine::SceneObject::Create("Nested");
    engine::SceneObject* flat = engine::SceneObject::Create("Flat");
    std::unique_ptr<BenchNode> chain;
    auto* sideBySide = flat->AddComponent<BenchNodes>();
    for (int i = 0; i < kNodes; ++i) {
        auto node = std::make_unique<BenchNode>();
        // Each new node takes the chain so far as its next, so the first node made ends up
        // innermost and the last one, node 99, at the head. The flat side gets a node with an
        // empty m_Next in the same turn, which keeps the counts equal.
        node->m_Next = std::move(chain);
        chain = std::move(node);
        sideBySide->m_Nodes.push_back(std::make_unique<BenchNode>());
    }
    nested->AddComponent<BenchNodes>()->m_Nodes.push_back(std::move(chain));
    // A save that copied the inner result again at every level would handle 100 + 99 + ... + 1 =
    // 5,050 node results instead of 100, far beyond the goal of 2.0.
    stg::bench::Comparison compare(state, {"saving the same values side by side", 2.0});
    for (auto _ : state) {
        compare.Measure([&] { benchmark::DoNotOptimize(engine::SaveTemplate(*nested)); },
                        [&] { benchmark::DoNotOptimize(engine::SaveTemplate(*flat)); });
    }
}
BENCHMARK(BM_SaveNestedValues)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
