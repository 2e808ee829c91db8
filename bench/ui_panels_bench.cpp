// The panel framework's hot paths.
// - The recycled list view: the cost of a frame that scrolls it by one cell, its cells UI objects
//   made by the factory and filled through the list's renderer with their selection, against the
//   same list of 1,000 items, so that a cost that grew with the item count would show as a ratio
//   above 1.
// - A panel of 50 binds (text binds over the data of its tables, click binds raising its events)
//   with two views standing in it: its creation by the factory (load, instantiation, the UI
//   objects of the views and of the panel with their binding steps) against instantiating the
//   same template, which already initialises every bind: the ratio is the framework's own cost.
// - The same panel opened and closed through the panel manager, not cached, so that every cycle
//   creates and destroys it, with the frames the game runs meanwhile; against instantiating and
//   destroying its template.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/support/Compare.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/MgrCenter.h"
#include "foundation/Singleton.h"
#include "ui/loading/LumoLoadDI.h"
#include "ui/panels/BasePanel.h"
#include "ui/panels/BaseView.h"
#include "ui/panels/LumoFactory.h"
#include "ui/panels/LumoLoopScroll.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindHelper.h"

namespace uipanelsbench {

class Cell : public LumoFramework::BaseComponent {};
class BenchPanel : public LumoFramework::BasePanel {};
class BenchInfoView : public LumoFramework::BaseView {};
class BenchShopView : public LumoFramework::BaseView {};

}  // namespace uipanelsbench

STG_REGISTER_TYPE(uipanelsbench::Cell, LumoFramework::BaseComponent, "bench.Cell");
STG_REGISTER_TYPE(uipanelsbench::BenchPanel, LumoFramework::BasePanel, "bench.BenchPanel");
STG_REGISTER_TYPE(uipanelsbench::BenchInfoView, LumoFramework::BaseView, "bench.BenchInfoView");
STG_REGISTER_TYPE(uipanelsbench::BenchShopView, LumoFramework::BaseView, "bench.BenchShopView");

namespace {

using namespace LumoFramework;
using engine::RectTransform;
using engine::SceneObject;
using Json = nlohmann::ordered_json;
using uipanelsbench::BenchInfoView;
using uipanelsbench::BenchPanel;
using uipanelsbench::BenchShopView;

constexpr float kCell = 50.0f;
constexpr int kVisible = 20;

const char* const kCellTemplate = R"({"objects": [
  {"name": "Cell", "rectTransform": {"sizeDelta": [300, 50]}, "components": [
    {"type": "LumoBind.UIBindEventTable", "fields": {"m_EventDic": {
      "u_EventClick": {"m_EventName": "u_EventClick", "AllEventParamType": []}}}},
    {"type": "LumoFramework.UIBindCDETable", "fields": {
      "EventTable": {"object": "", "component": "LumoBind.UIBindEventTable"},
      "PkgName": "Bench", "ResName": "Cell"}}]}
]})";

// The panel's binds: its own, and each view's.
constexpr int kPanelTexts = 20;
constexpr int kPanelClicks = 10;
constexpr int kViewTexts = 6;
constexpr int kViewClicks = 4;
const char* const kViews[] = {"BenchInfoView", "BenchShopView"};
constexpr int kBinds = kPanelTexts + kPanelClicks + 2 * (kViewTexts + kViewClicks);
static_assert(kBinds == 50);

Json Ref(const std::string& object, const char* component) {
    return {{"object", object}, {"component", component}};
}

// A template as the generator writes one: a flat list of objects, parents by index.
class TemplateWriter {
public:
    int Add(const std::string& name, int parent) {
        Json object = {{"name", name}, {"rectTransform", Json::object()}};
        if (parent >= 0) object["parent"] = parent;
        m_objects.push_back(std::move(object));
        return static_cast<int>(m_objects.size()) - 1;
    }
    void SetComponents(int object, Json components) {
        m_objects[static_cast<std::size_t>(object)]["components"] = std::move(components);
    }

    // Text binds over string data of the window's table and click binds raising its events, as
    // children of `window` (at `path` from the root); the window's three tables and its
    // UIBindCDETable (last) are the result.
    Json AddBinds(int window, const std::string& path, const std::string& resName, int texts,
                  int clicks) {
        const std::string prefix = path.empty() ? "" : path + "/";
        Json data = Json::object();
        Json events = Json::object();
        Json components = Json::object();
        for (int i = 0; i < texts; ++i) {
            const std::string name = "u_DataText" + std::to_string(i);
            const Json stored = {
                {"m_Name", name},
                {"m_DataGuid", ++m_guid},
                {"m_DataValue", {{"type", 1}, {"m_Value", "text " + std::to_string(i)}}}};
            data[name] = stored;
            const Json select = {{"m_DataName", name}, {"m_DataType", 1}, {"m_Data", stored}};
            SetComponents(Add("Text" + std::to_string(i), window),
                          {{{"type", "engine.Text"}, {"fields", {{"m_Text", ""}}}},
                           {{"type", "LumoBind.UIDataBindText"},
                            {"fields", {{"m_DataSelectDic", {{name, select}}}}}}});
        }
        for (int i = 0; i < clicks; ++i) {
            const std::string button = "Button" + std::to_string(i);
            const std::string name = "u_EventClick" + std::to_string(i);
            events[name] = {{"m_EventName", name}, {"AllEventParamType", Json::array()}};
            components["u_Com" + button] = Ref(prefix + button, "engine.Button");
            SetComponents(Add(button, window), {{{"type", "engine.Image"}},
                                                {{"type", "engine.Button"}},
                                                {{"type", "LumoBind.UIEventBindClick"},
                                                 {"fields", {{"m_EventName", name}}}}});
        }
        return {
            {{"type", "LumoBind.UIBindComponentTable"}, {"fields", {{"m_AllBindDic", components}}}},
            {{"type", "LumoBind.UIBindDataTable"}, {"fields", {{"m_DataDic", data}}}},
            {{"type", "LumoBind.UIBindEventTable"}, {"fields", {{"m_EventDic", events}}}},
            {{"type", "LumoFramework.UIBindCDETable"},
             {"fields",
              {{"ComponentTable", Ref(path, "LumoBind.UIBindComponentTable")},
               {"DataTable", Ref(path, "LumoBind.UIBindDataTable")},
               {"EventTable", Ref(path, "LumoBind.UIBindEventTable")},
               {"PkgName", "Bench"},
               {"ResName", resName}}}}};
    }

    Json Done() { return {{"objects", std::move(m_objects)}}; }

private:
    Json m_objects = Json::array();
    std::int64_t m_guid = 100;
};

// The panel: its binds, then "Views" holding the parent of each view with the view in it. The
// views are common views, which the panel makes when it is initialised; they are not among its
// nested tables, which the factory would make first.
Json PanelTemplate() {
    TemplateWriter writer;
    const int panel = writer.Add("BenchPanel", -1);
    Json tables = writer.AddBinds(panel, "", "BenchPanel", kPanelTexts, kPanelClicks);
    const int views = writer.Add("Views", panel);
    Json common = Json::array();
    for (const std::string view : kViews) {
        const std::string parentPath = "Views/" + view + "Parent";
        const std::string path = parentPath + "/" + view;
        const int object = writer.Add(view, writer.Add(view + "Parent", views));
        writer.SetComponents(object, writer.AddBinds(object, path, view, kViewTexts, kViewClicks));
        common.push_back(Ref(parentPath, "engine.RectTransform"));
    }
    Json& table = tables.back()["fields"];
    table["IsSplitData"] = true;
    table["PanelSplitData"] = {
        {"Panel", {{"object", ""}}},     {"AllViewParent", Ref("Views", "engine.RectTransform")},
        {"AllCommonView", common},       {"AllCreateView", Json::array()},
        {"AllPopupViewParent", nullptr}, {"AllPopupView", Json::array()}};
    writer.SetComponents(panel, std::move(tables));
    return writer.Done();
}

// The framework's UI root, which the panel manager's start loads through the game's loader.
Json RootTemplate() {
    std::ifstream file(std::string(STG_UI_RESOURCES_DIR) + "/Common/LumoRoot.json");
    return Json::parse(file, nullptr, false);
}

// The game's side: the records of its classes and a loader for their templates. Made before the
// Player, whose end destroys the copies that give their template back; installed once it runs.
class Game {
public:
    Game() {
        m_templates["Cell"] = engine::TemplateAsset::FromBytes(kCellTemplate, "Cell");
        m_templates["BenchPanel"] = engine::TemplateAsset::FromJson(PanelTemplate(), "BenchPanel");
        m_templates["LumoRoot"] = engine::TemplateAsset::FromJson(RootTemplate(), "LumoRoot");
    }

    ~Game() { SingletonMgr::Dispose(); }

    // With `panelMgr`, the registry is left to the panel manager's start, which builds it.
    void Install(bool panelMgr = false) {
        SingletonMgr::Initialize();
        UIBindHelper::Reset();
        UIBindHelper::SetInternalGameGetUIBindVoFunc([] {
            using uipanelsbench::Cell;
            return std::vector<UIBindVo>{
                UIBindVo::Of<BaseComponent, Cell, Cell>("Bench", "Cell"),
                UIBindVo::Of<BasePanel, BenchPanel, BenchPanel>("Bench", "BenchPanel"),
                UIBindVo::Of<BaseView, BenchInfoView, BenchInfoView>("Bench", "BenchInfoView"),
                UIBindVo::Of<BaseView, BenchShopView, BenchShopView>("Bench", "BenchShopView")};
        });
        if (!panelMgr) UIBindHelper::InitAllBind();
        LumoLoadDI::SetLoadAssetFunc(
            [this](const std::string&, const std::string& resName, const engine::TypeInfo&) {
                return LoadAssetResult{Template(resName), ++m_handle};
            });
        LumoLoadDI::SetLoadAssetAsyncFunc(
            [this](std::string, std::string resName,
                   const engine::TypeInfo&) -> engine::Task<LoadAssetResult> {
                co_return LoadAssetResult{Template(resName), ++m_handle};
            });
        LumoLoadDI::SetReleaseAction([](std::int32_t) {});
    }

    // None for a name it does not have.
    engine::TemplateAsset* Template(const std::string& resName) const {
        const auto found = m_templates.find(resName);
        return found != m_templates.end() ? found->second.get() : nullptr;
    }

private:
    std::map<std::string, std::unique_ptr<engine::TemplateAsset>> m_templates;
    std::int32_t m_handle = 0;
};

// A vertical list view of `items` cells of 50 over a viewport of 20 of them, every third selected.
class ScrollingList {
public:
    explicit ScrollingList(int items) {
        SceneObject* object = SceneObject::CreateUI("List");
        object->GetComponent<RectTransform>()->SetSizeDelta({300.0f, kCell * kVisible});
        SceneObject* content = SceneObject::CreateUI("Content", object->transform());
        m_control = object->AddComponent<engine::LoopVerticalScrollRect>();
        m_control->SetContent(content->GetComponent<RectTransform>());
        m_control->u_MaxClickCount = items;
        m_list = std::make_unique<List>(
            m_control, [](int index, const int& value, uipanelsbench::Cell* cell, bool select) {
                benchmark::DoNotOptimize(index);
                benchmark::DoNotOptimize(value);
                benchmark::DoNotOptimize(cell);
                benchmark::DoNotOptimize(select);
            });
        m_list->SetOnClickInfo("u_EventClick", [](int, const int&, uipanelsbench::Cell*, bool) {});
        std::vector<int> data(static_cast<std::size_t>(items));
        std::vector<int> selected;
        for (int i = 0; i < items; ++i) {
            data[static_cast<std::size_t>(i)] = i;
            if (i % 3 == 0) selected.push_back(i);
        }
        m_list->SetDataRefresh(std::move(data), selected);
    }

    // One frame: the content moves by a cell, and the list keeps its view filled.
    void Frame() {
        if (m_list->ItemEnd() >= m_list->TotalCount()) m_list->RefillCells();
        m_control->ScrollBy(kCell);
        m_control->LateUpdate();
    }

private:
    using List = LumoLoopScroll<int, uipanelsbench::Cell>;
    engine::LoopVerticalScrollRect* m_control = nullptr;
    std::unique_ptr<List> m_list;
};

void BM_ListViewScrollOneCellPerFrame(benchmark::State& state) {
    Game game;
    engine::Player player;
    game.Install();
    ScrollingList list(static_cast<int>(state.range(0)));
    ScrollingList baseline(1000);
    stg::bench::Comparison compare(state, {"the same list view of 1,000 items", 1.25});
    for (auto _ : state) {
        compare.Measure([&] { list.Frame(); }, [&] { baseline.Frame(); });
    }
}
BENCHMARK(BM_ListViewScrollOneCellPerFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Apply(stg::bench::Paired);

// A copy of the panel's template whose binds show their data, in the panel and in each view.
bool Bound(const SceneObject* copy) {
    if (copy == nullptr) return false;
    const char* const windows[] = {"", "Views/BenchInfoViewParent/BenchInfoView/",
                                   "Views/BenchShopViewParent/BenchShopView/"};
    for (const char* window : windows) {
        const engine::Transform* text = copy->transform()->Find(std::string(window) + "Text0");
        const auto* shown = text != nullptr ? text->GetComponent<engine::Text>() : nullptr;
        if (shown == nullptr || shown->text() != "text 0") return false;
    }
    return true;
}

// The panel made as the panel manager makes one for an open: bound, with its two views.
bool Made(const UIBase* ui) {
    const auto* panel = dynamic_cast<const BenchPanel*>(ui);
    if (panel == nullptr || !Bound(panel->OwnerObject())) return false;
    for (const char* view : kViews) {
        if (panel->ExistView(view).second == nullptr) return false;
    }
    return true;
}

void BM_CreatePanelWith50BindsAnd2Views(benchmark::State& state) {
    Game game;
    engine::Player player;
    game.Install();
    const engine::TemplateAsset& asset = *game.Template("BenchPanel");
    UIBase* panel = nullptr;
    SceneObject* bare = nullptr;
    {
        stg::bench::Comparison compare(state, {"instantiating the same template"});
        for (auto _ : state) {
            compare.Measure([&] { panel = LumoFactory::CreatePanel("Bench", "BenchPanel"); },
                            [&] { bare = engine::Instantiate(asset); });
            if (!Made(panel) || !Bound(bare)) {
                state.SkipWithError("the panel was not made with its views and binds");
                break;
            }
            // Gives the template back: the next creation loads it again, as an uncached panel's.
            engine::Object::DestroyImmediate(panel->OwnerObject());
            engine::Object::DestroyImmediate(bare);
        }
    }
    state.counters["binds"] = kBinds;
    state.counters["views"] = 2;
}
BENCHMARK(BM_CreatePanelWith50BindsAnd2Views)
    ->Apply(stg::bench::Paired)
    ->Unit(benchmark::kMicrosecond);

// Steps frames until the task has completed: how many it took, -1 when 100 were not enough.
template <class T>
int Finish(engine::Player& player, const engine::Task<T>& task) {
    int frames = 0;
    for (; !task.IsCompleted(); ++frames) {
        if (frames == 100) return -1;
        player.StepFrames(1);
    }
    return frames;
}

// One open and close of the panel as the game drives them, with the frame that destroys it: the
// frames it took, -1 when it did not open or close. `check`: that the panel opened as made.
int OpenAndClose(engine::Player& player, PanelMgr& panelMgr, bool check) {
    engine::Task<BasePanel*> opening = panelMgr.OpenPanelAsync("BenchPanel");
    const int opened = Finish(player, opening);
    if (opened < 0 || opening.Result() == nullptr || (check && !Made(opening.Result()))) return -1;
    engine::Task<void> closing = panelMgr.ClosePanelAsync("BenchPanel");
    const int closed = Finish(player, closing);
    if (closed < 0) return -1;
    player.StepFrames(1);  // a destroyed object goes at the end of the frame
    if (panelMgr.GetPanel("BenchPanel") != nullptr) return -1;
    return opened + closed + 1;
}

// Disposes the singletons (the manager centre, the panel manager) before the Player's end
// destroys their scene objects.
struct DisposeFirst {
    DisposeFirst() = default;
    DisposeFirst(const DisposeFirst&) = delete;
    DisposeFirst& operator=(const DisposeFirst&) = delete;
    ~DisposeFirst() { SingletonMgr::Dispose(); }
};

void BM_OpenAndClosePanelWith50BindsAnd2Views(benchmark::State& state) {
    Game game;
    engine::Player player;
    const DisposeFirst disposeFirst;
    game.Install(true);
    const std::shared_ptr<PanelMgr> panelMgr = PanelMgr::Inst();
    const engine::Task<bool> started = MgrCenter::Inst()->Register(panelMgr.get());
    if (Finish(player, started) < 0 || !started.Result()) {
        state.SkipWithError("the panel manager did not start");
        return;
    }
    const int frames = OpenAndClose(player, *panelMgr, true);
    if (frames < 0) {
        state.SkipWithError("the panel did not open with its views and binds, or did not close");
        return;
    }
    const engine::TemplateAsset& asset = *game.Template("BenchPanel");
    int cycle = 0;
    {
        stg::bench::Comparison compare(state, {"instantiating and destroying the same template"});
        for (auto _ : state) {
            compare.Measure([&] { cycle = OpenAndClose(player, *panelMgr, false); },
                            [&] { engine::Object::DestroyImmediate(engine::Instantiate(asset)); });
            if (cycle < 0) {
                state.SkipWithError("an open and close failed");
                break;
            }
        }
    }
    state.counters["frames"] = frames;
    state.counters["binds"] = kBinds;
    state.counters["views"] = 2;
}
BENCHMARK(BM_OpenAndClosePanelWith50BindsAnd2Views)
    ->Apply(stg::bench::Paired)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
