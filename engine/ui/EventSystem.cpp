/*
 * Finds the graphics under a screen point and plays a single pointer against them. Raycasters and
 * event systems list themselves in the UI stage's input state while enabled; RaycastAll gathers
 * the hits of the listed raycasters and sorts them front first. TestPointer takes the front hit,
 * sends enter, exit, press, drag and click events from it, and writes its position and button into
 * that same input state, from which Input answers. Drag events and a release need a press first: a
 * move without one only updates the position and the current hit.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/TestPointer.h"
#include "engine/ui/detail/RefLists.h"
#include "engine/ui/detail/UIStages.h"

namespace engine {

namespace {

// The canvas whose drawing order `canvas` is drawn in: the nearest of it and the canvases above
// it that is a root or overrides sorting.
const Canvas& SortingCanvas(const Canvas& canvas) {
    const Canvas* at = &canvas;
    while (!at->overrideSorting() && !at->isRootCanvas()) {
        // The search starts at the parent because NearestTo also looks at the object it is given,
        // and would return this same canvas again.
        const Transform* parent = at->transform()->parent();
        const Canvas* above = parent != nullptr ? Canvas::NearestTo(parent) : nullptr;
        if (above == nullptr) break;
        at = above;
    }
    return *at;
}

// Calls `visit` on the graphics drawn in the order of `sorting` (a sorting canvas), in drawing
// order: depth first through its object's subtree, leaving out the subtrees of the canvases in it
// that sort on their own.
template <class F>
void ForEachGraphicDrawnIn(const Canvas& sorting, const Transform& at, F&& visit) {
    const SceneObject& object = *at.sceneObject();
    if (!object.activeInHierarchy()) return;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* nested = dynamic_cast<Canvas*>(object.GetComponentAt(i));
        // The sorting canvas may itself override sorting, so it is excepted; otherwise the walk
        // would end at its own start. The check precedes the visits, so graphics on a nested
        // canvas's own object are left out too.
        if (nested != nullptr && nested != &sorting && nested->enabled() &&
            nested->overrideSorting()) {
            return;
        }
    }
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        if (auto* graphic = dynamic_cast<Graphic*>(object.GetComponentAt(i))) visit(*graphic);
    }
    // Children come after their parent and later siblings after earlier ones, so whatever is
    // visited later lies in front.
    for (std::size_t i = 0; i < at.childCount(); ++i) {
        ForEachGraphicDrawnIn(sorting, *at.GetChild(i), visit);
    }
}

}  // namespace

// ---- GraphicRaycaster ---------------------------------------------------------------------------

const Camera* GraphicRaycaster::eventCamera() const {
    const Canvas* canvas = GetComponent<Canvas>();
    if (canvas == nullptr) return nullptr;
    // How a canvas is shown is its root's to say.
    const Canvas* root = canvas->rootCanvas();
    // A camera-space canvas without a camera also ends up with none, and its hits then sort along
    // with those of overlays.
    if (root->renderMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
    return root->worldCamera();
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData,
                               std::vector<RaycastResult>& results) const {
    const Canvas* canvas = GetComponent<Canvas>();
    if (!isActiveAndEnabled() || canvas == nullptr || !canvas->isActiveAndEnabled()) return;
    const Camera* camera = eventCamera();
    const Vector2 point = eventData.position;
    // Nothing is seen outside the canvas's pixels (a camera's viewport).
    const Rect seen = camera != nullptr ? camera->pixelRect() : canvas->pixelRect();
    if (!seen.Contains(point)) return;
    const bool screenSpace = canvas->rootCanvas()->renderMode() != RenderMode::WorldSpace;
    // In screen space a graphic's facing is judged against the root canvas, so turning the whole
    // canvas reverses nothing. In world space it is judged against the camera, or the world's
    // forward axis without one.
    const Transform* view = screenSpace ? canvas->rootCanvas()->transform()
                                        : (camera != nullptr ? camera->transform() : nullptr);
    const Vector3 viewForward =
        view != nullptr ? view->rotation() * Vector3::forward : Vector3::forward;
    const int sortingOrder = canvas->sortingOrderInEffect();

    // Depths count in the drawing order the canvas shares, so that hits on a nested canvas and on
    // its parent compare.
    const Canvas& sorting = SortingCanvas(*canvas);
    int depth = 0;
    ForEachGraphicDrawnIn(sorting, *sorting.transform(), [&](Graphic& graphic) {
        // Counted before any test, so graphics that are skipped use up a number too. Raycasters of
        // canvases that share a sorting canvas thus number the same tree alike.
        const int drawn = depth++;
        if (graphic.canvas() != canvas) return;  // drawn by a nested canvas: its raycaster's
        if (!graphic.isActiveAndEnabled() || !graphic.raycastTarget()) return;
        const RectTransform* rect = graphic.rectTransform();
        if (rect == nullptr) return;
        if (const auto* renderer = graphic.GetComponent<CanvasRenderer>();
            renderer && renderer->cull()) {
            return;
        }
        // A graphic turned 60 degrees from the view gives 0.5 and stays; edge-on gives 0 and
        // turned right round gives -1, and both are left out.
        if (m_IgnoreReversedGraphics &&
            Vector3::Dot(viewForward, rect->rotation() * Vector3::forward) <= 0.0f) {
            return;
        }
        Vector3 world;
        if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, point, camera, world)) {
            return;
        }
        // Tested in the graphic's own space, so its rotation and scale are already accounted for.
        const Vector3 local = rect->InverseTransformPoint(world);
        if (!rect->rect().Contains({local.x, local.y})) return;
        // Stays 0 in screen space, where distance decides nothing. In world space it is measured
        // along the view direction: a camera at z = -10 looking along z sees a hit at z = 5 at
        // distance 15.
        float distance = 0.0f;
        if (!screenSpace && camera != nullptr) {
            distance = Vector3::Dot(world - camera->transform()->position(), viewForward);
            if (distance < 0.0f) return;  // behind the camera
        }
        // The walk up through the groups and the graphic's own test run only for graphics whose
        // rectangle holds the point.
        if (!CanvasGroup::AllowsRaycasts(rect)) return;
        if (!graphic.IsRaycastLocationValid(point, camera)) return;
        RaycastResult hit;
        hit.gameObject = graphic.sceneObject();
        hit.graphic = &graphic;
        hit.distance = distance;
        hit.sortingOrder = sortingOrder;
        hit.depth = drawn;
        hit.screenPosition = point;
        hit.worldPosition = world;
        hit.module = const_cast<GraphicRaycaster*>(this);
        results.push_back(hit);
    });
}

void GraphicRaycaster::OnEnable() {
    if (detail::UIStage* stage = detail::UIStage::Current())
        detail::AddOnce(stage->input().raycasters, *this);
}

void GraphicRaycaster::OnDisable() {
    if (detail::UIStage* stage = detail::UIStage::Current())
        detail::RemoveFrom(stage->input().raycasters, *this);
}

void GraphicRaycaster::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_IgnoreReversedGraphics", m_IgnoreReversedGraphics);
}

// ---- EventSystem --------------------------------------------------------------------------------

EventSystem* EventSystem::current() {
    detail::UIStage* stage = detail::UIStage::Current();
    if (stage == nullptr) return nullptr;
    for (const Ref<EventSystem>& each : stage->input().eventSystems) {
        // References whose object is gone are passed over, so the first live system in the list is
        // the current one.
        if (EventSystem* system = each.Get()) return system;
    }
    return nullptr;
}

namespace {

const Camera* EventCameraOf(const RaycastResult& hit) {
    const auto* raycaster = dynamic_cast<const GraphicRaycaster*>(hit.module.Get());
    return raycaster != nullptr ? raycaster->eventCamera() : nullptr;
}

// Front first (EventSystem.h).
bool InFront(const RaycastResult& a, const RaycastResult& b) {
    // The first key that differs decides: no camera before a camera, then higher camera depth,
    // higher sorting order, later drawing, shorter distance. An overlay hit of order 0 therefore
    // beats a camera hit of order 10.
    const Camera* cameraA = EventCameraOf(a);
    const Camera* cameraB = EventCameraOf(b);
    if ((cameraA == nullptr) != (cameraB == nullptr)) return cameraA == nullptr;  // overlays
    if (cameraA != nullptr && cameraA != cameraB && cameraA->depth() != cameraB->depth()) {
        return cameraA->depth() > cameraB->depth();
    }
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.distance < b.distance;
}

}  // namespace

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& results) const {
    results.clear();
    detail::UIStage* stage = detail::UIStage::Current();
    if (stage == nullptr) return;
    // A copy: a graphic's test may enable or disable raycasters.
    const std::vector<Ref<GraphicRaycaster>> raycasters = stage->input().raycasters;
    for (const Ref<GraphicRaycaster>& each : raycasters) {
        if (const GraphicRaycaster* raycaster = each.Get()) raycaster->Raycast(eventData, results);
    }
    // The sort is stable, so hits equal in every key keep the order of their raycasters in the
    // list.
    std::stable_sort(results.begin(), results.end(), InFront);
}

void EventSystem::OnEnable() {
    if (detail::UIStage* stage = detail::UIStage::Current())
        detail::AddOnce(stage->input().eventSystems, *this);
}

void EventSystem::OnDisable() {
    if (detail::UIStage* stage = detail::UIStage::Current())
        detail::RemoveFrom(stage->input().eventSystems, *this);
}

void EventSystem::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_DragThreshold", m_DragThreshold);
}

// ---- TestPointer --------------------------------------------------------------------------------

namespace {

// The common parent of `a` and `b` (either may be none), or none.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    if (a == nullptr || b == nullptr) return nullptr;
    for (Transform* t = a->transform(); t != nullptr; t = t->parent()) {
        // Climbing from `a` upwards makes the first match the nearest common parent, which keeps
        // the enter and exit events to the part of the tree that changed.
        if (b->transform()->IsChildOf(t)) return t->sceneObject();
    }
    return nullptr;
}

detail::InputState* InputOf() {
    detail::UIStage* stage = detail::UIStage::Current();
    return stage != nullptr ? &stage->input() : nullptr;
}

}  // namespace

TestPointer::~TestPointer() {
    // Ends a press still held, so the pressed object gets its up event and the shared button state
    // does not stay down.
    if (m_pressed) Release();
}

void TestPointer::Raycast() {
    // Emptied first, so that without an event system or a hit no earlier result remains.
    m_data.pointerCurrentRaycast = {};
    EventSystem* system = EventSystem::current();
    if (system == nullptr) return;
    std::vector<RaycastResult> hits;
    system->RaycastAll(m_data, hits);
    if (!hits.empty()) m_data.pointerCurrentRaycast = hits.front();
}

void TestPointer::EnterAndExit(SceneObject* entered) {
    SceneObject* previous = m_data.pointerEnter.Get();
    if (entered == nullptr || previous == nullptr) {
        // Leaving everything (or entering from nothing): every object hovered is left.
        const std::vector<Ref<SceneObject>> hovered = std::move(m_data.hovered);
        m_data.hovered.clear();
        for (const Ref<SceneObject>& each : hovered) {
            ExecuteEvents::Execute<IPointerExitHandler>(each.Get(), m_data);
        }
        m_data.pointerEnter = nullptr;
        if (entered == nullptr) return;
        previous = nullptr;
    }
    if (previous == entered) return;
    // Going from A/B/C to A/B/D gives B as the common root: C gets an exit and D an enter, while B
    // and A hear nothing. Without a common root both climbs go to the top.
    SceneObject* root = CommonRoot(previous, entered);
    if (previous != nullptr) {
        for (Transform* t = previous->transform(); t != nullptr; t = t->parent()) {
            if (root != nullptr && t->sceneObject() == root) break;
            ExecuteEvents::Execute<IPointerExitHandler>(t->sceneObject(), m_data);
            std::erase(m_data.hovered, Ref<SceneObject>(t->sceneObject()));
        }
    }
    m_data.pointerEnter = entered;
    std::vector<Ref<SceneObject>> newlyHovered;
    for (Transform* t = entered->transform(); t != nullptr; t = t->parent()) {
        if (root != nullptr && t->sceneObject() == root) break;
        ExecuteEvents::Execute<IPointerEnterHandler>(t->sceneObject(), m_data);
        newlyHovered.emplace_back(t->sceneObject());
    }
    // Deepest first: what was entered now lies below what stays hovered.
    m_data.hovered.insert(m_data.hovered.begin(), newlyHovered.begin(), newlyHovered.end());
}

void TestPointer::Press(Vector2 position) {
    // A press while one is held finishes the earlier one first, with its up, click and exit
    // events.
    if (m_pressed) Release();
    // Comes before m_pressed is set, so this move only updates the position and the hit; set
    // earlier, it would also run the drag steps.
    MoveTo(position);
    m_pressed = true;
    if (detail::InputState* input = InputOf()) input->pointerDown = true;
    SceneObject* hit = m_data.pointerCurrentRaycast.gameObject.Get();
    EnterAndExit(hit);

    m_data.Reset();
    m_data.eligibleForClick = true;
    m_data.delta = Vector2::zero;
    m_data.dragging = false;
    m_data.useDragThreshold = true;
    m_data.pressPosition = position;
    m_data.pointerPressRaycast = m_data.pointerCurrentRaycast;

    SceneObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, m_data);
    // An object that takes clicks but no down event still becomes the pressed one, so that Release
    // can click it.
    if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // A second press on the same object soon after counts as another click.
    const float now = Time::unscaledTime();
    // Presses on one object 0.2 seconds apart count 1, 2, 3; a gap of 0.4 starts again at 1. The
    // time is measured from press to press.
    if (pressed != nullptr && pressed == m_data.lastPress.Get() && now - m_data.clickTime < 0.3f) {
        ++m_data.clickCount;
    } else {
        m_data.clickCount = 1;
    }
    m_data.clickTime = now;
    m_data.pointerPress = pressed;
    m_data.rawPointerPress = hit;
    // The drag target is settled at the press and stays the same when the pointer later moves off
    // it.
    m_data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
}

void TestPointer::MoveTo(Vector2 position) {
    // Must be taken before the stored position is overwritten.
    m_data.delta = position - m_data.position;
    m_data.position = position;
    if (detail::InputState* input = InputOf()) input->pointerPosition = position;
    Raycast();
    if (!m_pressed) return;
    EnterAndExit(m_data.pointerCurrentRaycast.gameObject.Get());

    SceneObject* dragged = m_data.pointerDrag.Get();
    if (dragged == nullptr) return;
    if (!m_data.dragging) {
        const EventSystem* system = EventSystem::current();
        const float threshold =
            system != nullptr ? static_cast<float>(system->pixelDragThreshold()) : 0.0f;
        // Measured from the press position, so small moves add up. With a threshold of 10, an
        // offset of (6, 8) gives 100 against 100 and starts the drag, while (6, 7) gives 85 and
        // does not. Without an event system the threshold is 0 and the first move starts it.
        if (m_data.useDragThreshold &&
            (position - m_data.pressPosition).sqrMagnitude() < threshold * threshold) {
            return;
        }
        ExecuteEvents::Execute<IBeginDragHandler>(dragged, m_data);
        m_data.dragging = true;
    }
    // A drag of another object takes the press away from the pressed one.
    if (SceneObject* pressed = m_data.pointerPress.Get();
        pressed != nullptr && pressed != dragged) {
        ExecuteEvents::Execute<IPointerUpHandler>(pressed, m_data);
        m_data.eligibleForClick = false;
        m_data.pointerPress = nullptr;
        m_data.rawPointerPress = nullptr;
    }
    // Looked up again through the reference, since the handlers called above may have destroyed
    // the object.
    ExecuteEvents::Execute<IDragHandler>(m_data.pointerDrag.Get(), m_data);
}

void TestPointer::Release() {
    if (!m_pressed) return;
    // Cleared before any event goes out, so a handler that calls Release again returns at once.
    m_pressed = false;
    if (detail::InputState* input = InputOf()) input->pointerDown = false;
    SceneObject* pressed = m_data.pointerPress.Get();
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, m_data);
    SceneObject* under = ExecuteEvents::GetEventHandler<IPointerClickHandler>(
        m_data.pointerCurrentRaycast.gameObject.Get());
    // A click needs the release to be over the same click handler as the press; sliding off to
    // another object gives only the up event.
    if (pressed != nullptr && pressed == under && m_data.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(pressed, m_data);
    }
    m_data.eligibleForClick = false;
    // Has to be saved before pointerPress is cleared, as the next Press compares against it to
    // count clicks. After a drag that took the press away it is none, so counting restarts.
    m_data.lastPress = m_data.pointerPress;
    m_data.pointerPress = nullptr;
    m_data.rawPointerPress = nullptr;
    // Sent only when a drag really began, and after the up and click events.
    if (m_data.dragging) {
        ExecuteEvents::Execute<IEndDragHandler>(m_data.pointerDrag.Get(), m_data);
    }
    m_data.dragging = false;
    m_data.pointerDrag = nullptr;
    // The pointer leaves everything on release, as a lifted finger does, so the objects still
    // hovered get their exit.
    EnterAndExit(nullptr);
}

void TestPointer::Click(Vector2 position) {
    // Two calls within 0.3 seconds on the same object raise the click count, as a double click
    // would.
    Press(position);
    Release();
}

// ---- Input --------------------------------------------------------------------------------------

Vector3 Input::mousePosition() {
    const detail::InputState* input = InputOf();
    return input != nullptr ? Vector3(input->pointerPosition.x, input->pointerPosition.y, 0.0f)
                            : Vector3::zero;
}

bool Input::GetMouseButton(int button) {
    const detail::InputState* input = InputOf();
    // Only button 0 is ever held; other numbers answer false.
    return button == 0 && input != nullptr && input->pointerDown;
}

int Input::touchCount() {
    return GetMouseButton(0) ? 1 : 0;
}

STG_REGISTER_TYPE(engine::GraphicRaycaster, engine::Component, "engine.GraphicRaycaster");
STG_REGISTER_TYPE(engine::EventSystem, engine::Component, "engine.EventSystem");

}  // namespace engine
