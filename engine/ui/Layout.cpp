/*
 * Reads sizes off an object's components and runs the layout walks over a tree of rectangles.
 * LayoutRootOf finds the rectangle to start from, and LayOut walks down from it, finishing the
 * horizontal axis before it starts the vertical one. On each axis CalculateInput gathers sizes
 * from the leaves up, then Control sets rectangles from the root down. The walks hold components
 * and children as Refs and check them again before use, since the layout code they call may change
 * the tree. The LayoutUtility functions start no calculation; they read what the elements report
 * at that moment.
 */
#include "engine/ui/Layout.h"

#include <functional>
#include <limits>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/detail/CallLogged.h"
#include "engine/ui/detail/LayoutWalk.h"

namespace engine {

void RectOffset::VisitFields(FieldVisitor& visitor) {
    visitor.Field("m_Left", m_Left);
    visitor.Field("m_Right", m_Right);
    visitor.Field("m_Top", m_Top);
    visitor.Field("m_Bottom", m_Bottom);
}

// ---- LayoutUtility ------------------------------------------------------------------------------

namespace {

// Gives null for a component of another kind or one that is not enabled. A null component gives
// null too, as the cast yields null and the test stops there.
template <class I>
I* AsEnabled(Component* component) {
    auto* found = dynamic_cast<I*>(component);
    return found != nullptr && component->isActiveAndEnabled() ? found : nullptr;
}

// The value of the highest-priority enabled element that says something (0 or more); among
// equal priorities the largest; `fallback` when none says anything.
float LayoutProperty(const RectTransform* rect, float (*read)(const ILayoutElement&),
                     float fallback) {
    if (rect == nullptr) return 0.0f;
    float value = fallback;
    // Starting at the lowest int lets negative priorities count. Elements with priorities 1, 2, 2
    // and values 80, 30, 50 give 50: the higher priority replaces the larger value, then size
    // settles the tie.
    int priority = std::numeric_limits<int>::min();
    const SceneObject& object = *rect->sceneObject();
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const auto* element = AsEnabled<ILayoutElement>(object.GetComponentAt(i));
        if (element == nullptr) continue;
        const float said = read(*element);
        // The negated test skips NaN together with the negative values; `said < 0` would let NaN
        // through.
        if (!(said >= 0.0f)) continue;
        const int elementPriority = element->layoutPriority();
        if (elementPriority > priority) {
            priority = elementPriority;
            value = said;
        } else if (elementPriority == priority && said > value) {
            value = said;
        }
    }
    return value;
}

bool Horizontal(LayoutUtility::Axis axis) {
    return axis == LayoutUtility::Axis::Horizontal;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, Axis axis) {
    // The lambdas must capture nothing, because LayoutProperty takes a plain function pointer.
    return Horizontal(axis)
               ? LayoutProperty(
                     rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f)
               : LayoutProperty(
                     rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, Axis axis) {
    const float preferred =
        Horizontal(axis)
            ? LayoutProperty(
                  rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f)
            : LayoutProperty(
                  rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f);
    // The two sizes may come from different elements, so they can disagree: a minimum of 40 and a
    // preferred size of 25 give 40.
    return Mathf::Max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, Axis axis) {
    return Horizontal(axis)
               ? LayoutProperty(
                     rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f)
               : LayoutProperty(
                     rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    if (rect == nullptr) return false;
    const SceneObject& object = *rect->sceneObject();
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const auto* ignorer = AsEnabled<ILayoutIgnorer>(object.GetComponentAt(i));
        // One enabled ignorer that says yes is enough, whatever the others on the object say.
        if (ignorer != nullptr && ignorer->ignoreLayout()) return true;
    }
    return false;
}

// ---- The walks of a rebuild ---------------------------------------------------------------------

namespace detail {
namespace {

// The enabled components of `object` that are `I`, as Refs: layout code may change them.
template <class I>
std::vector<Ref<Component>> ComponentsOf(const SceneObject& object) {
    std::vector<Ref<Component>> found;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component* component = object.GetComponentAt(i);
        if (AsEnabled<I>(component) != nullptr) found.emplace_back(component);
    }
    return found;
}

// `is` gets enabled components only, so the tests passed to it need to look at nothing but the
// type.
bool HasEnabled(const SceneObject& object, bool (*is)(Component*)) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component* component = object.GetComponentAt(i);
        if (component->isActiveAndEnabled() && is(component)) return true;
    }
    return false;
}

bool IsGroup(Component* c) {
    return dynamic_cast<ILayoutGroup*>(c) != nullptr;
}
bool IsController(Component* c) {
    return dynamic_cast<ILayoutController*>(c) != nullptr;
}
bool IsElementOrGroup(Component* c) {
    return dynamic_cast<ILayoutElement*>(c) != nullptr || IsGroup(c);
}

// A snapshot, so the walks can go on when layout code adds, removes or reorders children. A child
// that is not a RectTransform is left out, and the walks do not reach anything below it either.
std::vector<Ref<RectTransform>> ChildRects(const RectTransform& rect) {
    std::vector<Ref<RectTransform>> children;
    for (std::size_t i = 0; i < rect.childCount(); ++i) {
        if (auto* child = dynamic_cast<RectTransform*>(rect.GetChild(i)))
            children.emplace_back(child);
    }
    return children;
}

using Axis = RectTransform::Axis;

// Children first: what a parent reads of its children is worked out before it.
void CalculateInput(RectTransform& rect, Axis axis) {
    const SceneObject& object = *rect.sceneObject();
    // An object without an enabled element or group ends the walk here: elements deeper down are
    // not asked for input, even if there are some.
    if (!object.activeInHierarchy() || !HasEnabled(object, &IsElementOrGroup)) return;
    for (const Ref<RectTransform>& child : ChildRects(rect)) {
        if (RectTransform* each = child.Get()) CalculateInput(*each, axis);
    }
    // Gathered after the children have been walked, so changes their code made to this object's
    // components are seen. The check in the loop catches those made by this object's own elements.
    for (const Ref<Component>& each : ComponentsOf<ILayoutElement>(object)) {
        Component* component = each.Get();
        if (component == nullptr || !component->isActiveAndEnabled()) continue;
        auto* element = dynamic_cast<ILayoutElement*>(component);
        if (axis == Axis::Horizontal) {
            CallLogged(*component, "CalculateLayoutInputHorizontal",
                       [element] { element->CalculateLayoutInputHorizontal(); });
        } else {
            CallLogged(*component, "CalculateLayoutInputVertical",
                       [element] { element->CalculateLayoutInputVertical(); });
        }
    }
}

void SetLayout(Component& component, Axis axis) {
    // Control passes only components picked by ComponentsOf<ILayoutController>, so the cast finds
    // its interface.
    auto* controller = dynamic_cast<ILayoutController*>(&component);
    if (axis == Axis::Horizontal) {
        CallLogged(component, "SetLayoutHorizontal",
                   [controller] { controller->SetLayoutHorizontal(); });
    } else {
        CallLogged(component, "SetLayoutVertical",
                   [controller] { controller->SetLayoutVertical(); });
    }
}

// Parents first: a child is laid out in the size its parent gave it.
void Control(RectTransform& rect, Axis axis) {
    const SceneObject& object = *rect.sceneObject();
    if (!object.activeInHierarchy()) return;
    const std::vector<Ref<Component>> controllers = ComponentsOf<ILayoutController>(object);
    // Without an enabled controller the walk ends, and rectangles further down keep what they
    // have, even where controllers sit deeper in the tree.
    if (controllers.empty()) return;
    // An object's own size is set before it places its children.
    for (const bool self : {true, false}) {
        for (const Ref<Component>& each : controllers) {
            Component* component = each.Get();
            if (component == nullptr || !component->isActiveAndEnabled()) continue;
            // Self controllers match in the first pass and the others in the second. A group on
            // the same object therefore divides the size that the self controller has just set,
            // not the old one.
            if ((dynamic_cast<ILayoutSelfController*>(component) != nullptr) == self) {
                SetLayout(*component, axis);
            }
        }
    }
    for (const Ref<RectTransform>& child : ChildRects(rect)) {
        if (RectTransform* each = child.Get()) Control(*each, axis);
    }
}

}  // namespace

// Climbs while the parent has an enabled group: with groups on A and B in the chain A, B, C, a
// call for C returns A. A parent without one ends the climb even if there are groups higher up.
// Null means there is nothing to lay out, with no group directly above and no enabled controller
// on the rectangle itself.
RectTransform* LayoutRootOf(RectTransform& rect) {
    RectTransform* root = &rect;
    for (;;) {
        auto* parent = dynamic_cast<RectTransform*>(root->parent());
        if (parent == nullptr || !HasEnabled(*parent->sceneObject(), &IsGroup)) break;
        root = parent;
    }
    if (root == &rect && !HasEnabled(*rect.sceneObject(), &IsController)) return nullptr;
    return root;
}

void LayOut(RectTransform& root) {
    // Layout code run by one walk may destroy the root before the next, so it is fetched again
    // each time and the remaining walks are skipped once it is gone.
    const Ref<RectTransform> kept(&root);
    for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        // Vertical input is asked for only after the widths have been set, so an element whose
        // height depends on its width, such as wrapped text, can work from the new width.
        if (RectTransform* rect = kept.Get()) CalculateInput(*rect, axis);
        if (RectTransform* rect = kept.Get()) Control(*rect, axis);
    }
}

}  // namespace detail

}  // namespace engine
