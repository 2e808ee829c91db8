#include "engine/ui/detail/UIStages.h"

#include <algorithm>
#include <exception>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/detail/Facility.h"
#include "engine/core/detail/LifeCycle.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuild.h"
#include "engine/ui/detail/CallLogged.h"
#include "engine/ui/detail/LayoutWalk.h"
#include "engine/ui/detail/RefLists.h"

namespace engine {

void LayoutRebuild::MarkForRebuild(RectTransform* rect) {
    if (rect == nullptr) return;
    detail::UIStage* stage = detail::UIStage::Current();
    if (stage == nullptr) return;
    if (RectTransform* root = detail::LayoutRootOf(*rect)) stage->MarkLayout(*root);
}

bool LayoutRebuild::IsMarked(const RectTransform* rect) {
    const detail::UIStage* stage = rect != nullptr ? detail::UIStage::Current() : nullptr;
    return stage != nullptr && stage->IsLayoutMarked(*rect);
}

void LayoutRebuild::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (rect != nullptr) detail::LayOut(*rect);
}

namespace detail {
namespace {

std::size_t Depth(const Transform& transform) {
    std::size_t depth = 0;
    for (const Transform* t = transform.parent(); t != nullptr; t = t->parent()) ++depth;
    return depth;
}

}  // namespace

// ---- The UI stage -------------------------------------------------------------------------------

UIStage* UIStage::Current() {
    return Facility<UIStage>::Get();
}

void UIStage::AddCanvas(Canvas& canvas) {
    AddOnce(m_enabled, canvas);
}

void UIStage::RemoveCanvas(const Canvas& canvas) {
    RemoveFrom(m_enabled, canvas);
}

void UIStage::CameraChanged(const Camera& camera) {
    for (const Ref<Canvas>& each : m_enabled) {
        Canvas* canvas = each.Get();
        if (canvas != nullptr && canvas->renderMode() == RenderMode::ScreenSpaceCamera &&
            canvas->worldCamera() == &camera) {
            MarkCanvas(*canvas);
        }
    }
}

void UIStage::MarkCanvas(Canvas& canvas) {
    AddOnce(m_canvases, canvas);
}

void UIStage::MarkLayout(RectTransform& root) {
    const Ref<RectTransform> ref(&root);
    // A root laid out in this frame's pass already waits for the next frame: laying it out may
    // have changed its own size, which marks it again.
    if (m_rebuilt.contains(ref)) return;
    if (m_marked.insert(ref).second) m_layouts.push_back(ref);
}

bool UIStage::IsLayoutMarked(const RectTransform& rect) const {
    return m_marked.contains(Ref<RectTransform>(const_cast<RectTransform*>(&rect)));
}

void UIStage::RunFrame() {
    // Canvases first: sizing one may mark layouts, which then go in this frame's rebuilds. What
    // the updates mark again (a canvas inside another that was sized) gets a few more rounds.
    for (int round = 0; round < 4 && !m_canvases.empty(); ++round) {
        std::vector<Ref<Canvas>> canvases = std::move(m_canvases);
        m_canvases.clear();
        for (const Ref<Canvas>& each : canvases) {
            Canvas* canvas = each.Get();
            if (canvas == nullptr || !canvas->isActiveAndEnabled()) continue;
            CallLogged(*canvas, "the canvas update", [canvas] { canvas->UpdateCanvas(); });
        }
    }
    RebuildLayouts();
    RebuildGraphics();
}

void UIStage::MarkGraphic(Graphic& graphic) {
    m_graphics.emplace_back(&graphic);
}

void UIStage::RebuildGraphics() {
    // Marks made while the graphics rebuild wait for the next frame.
    m_redrawing.swap(m_graphics);
    for (const Ref<Graphic>& each : m_redrawing) {
        if (Graphic* graphic = each.Get()) {
            CallLogged(*graphic, "the graphic rebuild", [graphic] { graphic->Rebuild(); });
        }
    }
    m_redrawing.clear();
}

void UIStage::RebuildLayouts() {
    // Roots marked while the pass runs join it, after the roots marked before.
    while (!m_layouts.empty()) {
        m_rebuilding.swap(m_layouts);
        m_layouts.clear();
        struct Entry {
            std::size_t depth;
            Ref<RectTransform> rect;
        };
        std::vector<Entry> order;
        order.reserve(m_rebuilding.size());
        for (const Ref<RectTransform>& each : m_rebuilding) {
            m_marked.erase(each);
            if (RectTransform* rect = each.Get()) order.push_back({Depth(*rect), each});
        }
        m_rebuilding.clear();
        std::stable_sort(order.begin(), order.end(),
                         [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
        for (const Entry& entry : order) {
            // Refs: a rebuild may destroy rectangles further down the list.
            RectTransform* rect = entry.rect.Get();
            if (rect == nullptr || !m_rebuilt.insert(entry.rect).second) continue;
            if (rect->sceneObject()->activeInHierarchy()) LayOut(*rect);
        }
    }
    m_rebuilt.clear();
}

// ---- The rendering stage ------------------------------------------------------------------------

CameraStage* CameraStage::Current() {
    return Facility<CameraStage>::Get();
}

void CameraStage::Add(Camera& camera) {
    AddOnce(m_cameras, camera);
}

void CameraStage::Remove(const Camera& camera) {
    RemoveFrom(m_cameras, camera);
}

void CameraStage::RunFrame() {
    std::erase_if(m_cameras, [](const Ref<Camera>& each) { return !each; });
    if (m_cameras.empty()) return;
    // A copy: rendering may enable or disable cameras, which then count from the next frame.
    m_rendering = m_cameras;
    std::stable_sort(
        m_rendering.begin(), m_rendering.end(),
        [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth() < b->depth(); });
    for (const Ref<Camera>& each : m_rendering) {
        Camera* camera = each.Get();
        if (camera == nullptr || !camera->isActiveAndEnabled()) continue;
        CallLogged(*camera, "Render", [camera] { camera->Render(); });
    }
    m_rendering.clear();
}

}  // namespace detail
}  // namespace engine
