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

namespace engine {

void LayoutRebuild::MarkForRebuild(RectTransform* rect) {
    if (rect == nullptr) return;
    if (detail::UIStage* stage = detail::UIStage::Current()) stage->MarkLayout(*rect);
}

bool LayoutRebuild::IsMarked(const RectTransform* rect) {
    const detail::UIStage* stage = rect != nullptr ? detail::UIStage::Current() : nullptr;
    return stage != nullptr && stage->IsLayoutMarked(*rect);
}

namespace detail {
namespace {

std::size_t Depth(const Transform& transform) {
    std::size_t depth = 0;
    for (const Transform* t = transform.parent(); t != nullptr; t = t->parent()) ++depth;
    return depth;
}

// Runs `call` on a component, logging what it throws as the component's exception in `where`.
template <class F>
void CallLogged(Component& component, std::string_view where, F&& call) {
    const ObjectHandle handle = component.handle();
    const TypeInfo* type = component.GetType();
    try {
        call();
    } catch (const std::exception& e) {
        LogComponentException(handle, type, where, e.what());
    } catch (...) {
        LogComponentException(handle, type, where, "unknown exception");
    }
}

void Rebuild(RectTransform& rect) {
    const SceneObject& object = *rect.sceneObject();
    // Targets may add or remove components while they lay out.
    std::vector<Ref<Component>> targets;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component* component = object.GetComponentAt(i);
        if (dynamic_cast<LayoutRebuildTarget*>(component) != nullptr)
            targets.emplace_back(component);
    }
    for (const Ref<Component>& each : targets) {
        Component* component = each.Get();
        if (component == nullptr || !component->isActiveAndEnabled()) continue;
        CallLogged(*component, "OnLayoutRebuild", [component] {
            dynamic_cast<LayoutRebuildTarget*>(component)->OnLayoutRebuild();
        });
    }
}

// Lists of live objects in the order they joined: each object once; a removal also drops the
// entries of objects gone meanwhile.
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& object) {
    const Ref<T> ref(&object);
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, const T& object) {
    const Ref<T> ref(const_cast<T*>(&object));
    std::erase_if(list, [&](const Ref<T>& each) { return each == ref || !each; });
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

void UIStage::MarkLayout(RectTransform& rect) {
    const Ref<RectTransform> ref(&rect);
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
    if (m_layouts.empty()) return;
    m_rebuilding.swap(m_layouts);
    m_marked.clear();
    struct Entry {
        std::size_t depth;
        RectTransform* rect;
    };
    std::vector<Entry> order;
    order.reserve(m_rebuilding.size());
    for (const Ref<RectTransform>& each : m_rebuilding) {
        if (RectTransform* rect = each.Get()) order.push_back({Depth(*rect), rect});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    // Refs again: a rebuild may destroy rectangles further down the list.
    std::vector<Ref<RectTransform>> rects;
    rects.reserve(order.size());
    for (const Entry& entry : order) rects.emplace_back(entry.rect);
    for (const Ref<RectTransform>& each : rects) {
        RectTransform* rect = each.Get();
        if (rect != nullptr && rect->sceneObject()->activeInHierarchy()) Rebuild(*rect);
    }
    m_rebuilding.clear();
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
