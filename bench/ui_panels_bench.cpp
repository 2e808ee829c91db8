// The recycled list view: the cost of a frame that scrolls it by one cell, its cells UI objects
// made by the factory and filled through the list's renderer with their selection, against the
// same list of 1,000 items, so that a cost that grew with the item count would show as a ratio
// above 1.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/Compare.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/LoopScrollRect.h"
#include "foundation/Singleton.h"
#include "ui/loading/LumoLoadDI.h"
#include "ui/panels/LumoLoopScroll.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindHelper.h"

namespace uipanelsbench {

class Cell : public LumoFramework::BaseComponent {};

}  // namespace uipanelsbench

STG_REGISTER_TYPE(uipanelsbench::Cell, LumoFramework::BaseComponent, "bench.Cell");

namespace {

using namespace LumoFramework;
using engine::RectTransform;
using engine::SceneObject;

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

// The game's side: the record of the cell class and a loader for its template. Made before the
// Player, whose end destroys the copies that give their template back; installed once it runs.
class Game {
public:
    Game() : m_asset(engine::TemplateAsset::FromBytes(kCellTemplate, "Cell")) {}

    ~Game() { SingletonMgr::Dispose(); }

    void Install() {
        SingletonMgr::Initialize();
        UIBindHelper::Reset();
        UIBindHelper::SetInternalGameGetUIBindVoFunc([] {
            return std::vector<UIBindVo>{
                UIBindVo::Of<BaseComponent, uipanelsbench::Cell, uipanelsbench::Cell>("Bench",
                                                                                      "Cell")};
        });
        UIBindHelper::InitAllBind();
        LumoLoadDI::SetLoadAssetFunc(
            [this](const std::string&, const std::string&, const engine::TypeInfo&) {
                return LoadAssetResult{m_asset.get(), 1};
            });
        LumoLoadDI::SetReleaseAction([](std::int32_t) {});
    }

private:
    std::unique_ptr<engine::TemplateAsset> m_asset;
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

}  // namespace

BENCHMARK_MAIN();
