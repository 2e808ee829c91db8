// The recycling scroll list: the cost of a frame that scrolls it by one cell, against the same list
// of 1,000 items, so that a cost that grew with the item count would show as a ratio above 1.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/Compare.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LoopScrollRect.h"

namespace {

using engine::RectTransform;
using engine::SceneObject;

constexpr float kCell = 50.0f;
constexpr int kVisible = 20;

// A vertical list of `items` cells of 50 over a viewport of 20 of them, with pooled cells.
class ScrollingList : public engine::LoopScrollPrefabSource, public engine::LoopScrollDataSource {
public:
    explicit ScrollingList(int items) {
        m_cache = SceneObject::CreateUI("Cache");
        m_cache->SetActive(false);
        SceneObject* object = SceneObject::CreateUI("List");
        object->GetComponent<RectTransform>()->SetSizeDelta({300.0f, kCell * kVisible});
        SceneObject* content = SceneObject::CreateUI("Content", object->transform());
        auto* group = content->AddComponent<engine::VerticalLayoutGroup>();
        group->SetChildForceExpandHeight(false);
        m_list = object->AddComponent<engine::LoopVerticalScrollRect>();
        m_list->SetContent(content->GetComponent<RectTransform>());
        m_list->SetPrefabSource(this);
        m_list->SetDataSource(this);
        m_list->SetTotalCount(items);
        m_list->RefillCells();
    }
    virtual ~ScrollingList() = default;
    ScrollingList(const ScrollingList&) = delete;
    ScrollingList& operator=(const ScrollingList&) = delete;

    // One frame: the content moves by a cell, and the list keeps its view filled.
    void Frame() {
        if (m_list->itemEnd() >= m_list->totalCount()) m_list->RefillCells();
        m_list->ScrollBy(kCell);
        m_list->LateUpdate();
    }

    SceneObject* GetObject(int) override {
        if (!m_pool.empty()) {
            SceneObject* cell = m_pool.back();
            m_pool.pop_back();
            return cell;
        }
        SceneObject* cell = SceneObject::CreateUI("Cell", m_cache->transform());
        cell->AddComponent<engine::LayoutElement>()->SetPreferredHeight(kCell);
        return cell;
    }
    void ReturnObject(engine::Transform* cell) override {
        cell->SetParent(m_cache->transform(), false);
        m_pool.push_back(cell->sceneObject());
    }
    void ProvideData(engine::Transform* cell, int index) override {
        benchmark::DoNotOptimize(cell);
        benchmark::DoNotOptimize(index);
    }

private:
    SceneObject* m_cache = nullptr;
    engine::LoopVerticalScrollRect* m_list = nullptr;
    std::vector<SceneObject*> m_pool;
};

void BM_ScrollOneCellPerFrame(benchmark::State& state) {
    engine::Player player;
    ScrollingList list(static_cast<int>(state.range(0)));
    ScrollingList baseline(1000);
    stg::bench::Comparison compare(state, {"the same list of 1,000 items", 1.25});
    for (auto _ : state) {
        compare.Measure([&] { list.Frame(); }, [&] { baseline.Frame(); });
    }
}
BENCHMARK(BM_ScrollOneCellPerFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(stg::bench::Paired);

}  // namespace

BENCHMARK_MAIN();
