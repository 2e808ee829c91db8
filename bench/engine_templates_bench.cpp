// Instantiating a template of 200 objects and 600 components (three per object: a label, a link
// with references to other objects and components of the template, and a small data table of
// tagged values), then the same tree copied from the live instance.

#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kObjects = 200;

class BenchLabel : public engine::Component {
public:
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
    engine::Ref<engine::SceneObject> m_Parent;
    engine::Ref<BenchLabel> m_OwnLabel;
    std::vector<engine::Ref<BenchLabel>> m_RootLabels;
};

class BenchData : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("m_Data", m_Data); }
    engine::OrderedDictionary<std::string, engine::Value> m_Data;
};

STG_REGISTER_TYPE(BenchLabel, engine::Component, "bench.BenchLabel");
STG_REGISTER_TYPE(BenchLink, engine::Component, "bench.BenchLink");
STG_REGISTER_TYPE(BenchData, engine::Component, "bench.BenchData");

// Object i > 0 hangs under object (i - 1) / 4, so the tree is four wide and four deep.
Json BuildTemplate(int objects) {
    Json list = Json::array();
    for (int i = 0; i < objects; ++i) {
        Json object = {{"name", "Node" + std::to_string(i)}};
        const int parent = (i - 1) / 4;
        if (i > 0) object["parent"] = parent;
        object["rectTransform"] = {{"sizeDelta", {200, 40}}, {"anchoredPosition", {i, -i}}};
        Json label = {
            {"type", "bench.BenchLabel"},
            {"fields", {{"m_Text", "Text " + std::to_string(i)}, {"m_Color", {1, 0.5, 0.25, 1}}}}};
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

// Times `instantiate` (which makes one copy) and destroys each copy outside the timing.
template <class Instantiate>
void MeasureCopies(benchmark::State& state, Instantiate instantiate) {
    for (auto _ : state) {
        engine::SceneObject* copy = instantiate();
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        engine::Object::DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.counters["objects"] = kObjects;
    state.counters["components"] = 3 * kObjects;
}

void BM_InstantiateTemplate(benchmark::State& state) {
    engine::Player player;
    const auto asset = engine::TemplateAsset::FromJson(BuildTemplate(kObjects), "Bench");
    MeasureCopies(state, [&] { return engine::Instantiate(*asset); });
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

void BM_CopyLiveObject(benchmark::State& state) {
    engine::Player player;
    const auto asset = engine::TemplateAsset::FromJson(BuildTemplate(kObjects), "Bench");
    const engine::SceneObject* original = engine::Instantiate(*asset);
    MeasureCopies(state, [&] { return engine::Instantiate(*original); });
}
BENCHMARK(BM_CopyLiveObject)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
