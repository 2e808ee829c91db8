/*
 * Lays children out in a row or a column. For each axis CalcAlongAxis first adds up what the
 * children ask for and stores the totals; SetChildrenAlongAxis then compares those totals with the
 * size the rectangle really has and places each child through SetChildAlongAxis. The list of
 * children is gathered in CalculateLayoutInputHorizontal and used by the later steps on both axes,
 * so that call has to come first. Rows and columns share all of this code and differ in the
 * isVertical flag they pass.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/LayoutRebuild.h"

namespace engine {

namespace {

// One axis of a vector: 0 is x, 1 is y.
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Get(const Vector3& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// Whether the object above `rect` is laid out by a group, which then lays out this one too.
bool ParentIsLayoutGroup(const RectTransform& rect) {
    const Transform* parent = rect.parent();
    if (parent == nullptr) return false;
    for (auto* group : parent->GetComponents<LayoutGroup>()) {
        if (group->isActiveAndEnabled()) return true;
    }
    return false;
}

}  // namespace

// ---- LayoutGroup --------------------------------------------------------------------------------

RectTransform* LayoutGroup::rectTransform() const {
    return GetComponent<RectTransform>();
}

void LayoutGroup::SetDirty() {
    LayoutRebuild::MarkForRebuild(rectTransform());
}

void LayoutGroup::OnRectDimensionsChanged() {
    // Inside another group this one is laid out with it; only a root follows its own size.
    const RectTransform* rect = rectTransform();
    if (rect != nullptr && !ParentIsLayoutGroup(*rect)) SetDirty();
}

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> children;
    children.reserve(m_rectChildren.size());
    for (const Ref<RectTransform>& each : m_rectChildren) {
        // Children that have gone since the list was gathered are dropped, so the result can be
        // shorter than the stored list.
        if (RectTransform* child = each.Get()) children.push_back(child);
    }
    return children;
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // Emptied before the null check, so that a group without a rectangle does not keep children
    // from an earlier rebuild.
    m_rectChildren.clear();
    const RectTransform* rect = rectTransform();
    if (rect == nullptr) return;
    for (std::size_t i = 0; i < rect->childCount(); ++i) {
        auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i));
        if (child == nullptr || !child->sceneObject()->activeInHierarchy()) continue;
        // A child left out here counts for nothing in this rebuild: it adds neither size nor
        // spacing and is not moved.
        if (LayoutUtility::IgnoresLayout(child)) continue;
        m_rectChildren.emplace_back(child);
    }
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    // The values 0 to 8 run row by row, three to a row: the remainder is the column and the
    // quotient the row, and half of that is 0, 0.5 or 1. A value of 5 gives 1 across (right) and
    // 0.5 down (middle).
    const int anchor = static_cast<int>(m_ChildAlignment);
    return axis == 0 ? static_cast<float>(anchor % 3) * 0.5f
                     : static_cast<float>(anchor / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float inset =
        static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
    const RectTransform* rect = rectTransform();
    const float available = rect != nullptr ? Get(rect->rect().size(), axis) : 0.0f;
    // With a width of 100, padding of 10 left and 20 right and content of 40, the surplus is 30,
    // and centred content starts at 10 + 15 = 25. Content that does not fit makes the surplus
    // negative, so centred content sticks out on both sides and right-aligned content on the left.
    const float surplus = available - (requiredSpaceWithoutPadding + inset);
    const float edge = static_cast<float>(axis == 0 ? m_Padding.m_Left : m_Padding.m_Top);
    return edge + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    m_totalMin[axis] = min;
    m_totalPreferred[axis] = preferred;
    m_totalFlexible[axis] = flexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size,
                                    float scale) {
    // With both anchors on the parent's top left corner, sizeDelta is the child's size itself and
    // anchoredPosition is measured from that corner. The sums below rely on both.
    child.SetAnchorMin({0.0f, 1.0f});
    child.SetAnchorMax({0.0f, 1.0f});
    Vector2 sizeDelta = child.sizeDelta();
    // A negative size means the child keeps its own on this axis; it is still needed to find the
    // pivot.
    if (size >= 0.0f) {
        At(sizeDelta, axis) = size;
        child.SetSizeDelta(sizeDelta);
    } else {
        size = Get(sizeDelta, axis);
    }
    // The pivot's place: from the left edge going right, from the top edge going down.
    const float pivot = axis == 0 ? child.pivot().x : child.pivot().y;
    // Vertical positions grow upwards, hence the minus signs. For position 10, size 40, pivot 0.25
    // and scale 1, x is 10 + 40 * 0.25 = 20, and y is -10 - 40 * 0.75 = -40.
    Vector2 anchored = child.anchoredPosition();
    At(anchored, axis) =
        axis == 0 ? position + size * pivot * scale : -position - size * (1.0f - pivot) * scale;
    child.SetAnchoredPosition(anchored);
}

// The child list and the totals are not visited, because a rebuild works them out afresh.
void LayoutGroup::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Padding", m_Padding);
    visitor.Field("m_ChildAlignment", m_ChildAlignment);
}

// ---- Rows and columns ---------------------------------------------------------------------------

HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::GetChildSizes(
    const RectTransform& child, int axis, bool controlSize, bool forceExpand) const {
    ChildSizes sizes{};
    if (controlSize) {
        const auto along =
            axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical;
        sizes = {LayoutUtility::GetMinSize(&child, along),
                 LayoutUtility::GetPreferredSize(&child, along),
                 LayoutUtility::GetFlexibleSize(&child, along)};
    } else {
        const float own = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
        // A child that keeps its own size offers no range: minimum and preferred are the same, so
        // a shortage of room does not shrink it.
        sizes = {own, own, 0.0f};
    }
    // With force expand, children of flexible size 0 and 3 share a surplus 1 to 3. For a child
    // that keeps its own size only the room around it grows.
    if (forceExpand) sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float inset =
        static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool useScale = axis == 0 ? m_ChildScaleWidth : m_ChildScaleHeight;
    const bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    // Across the row the largest child counts; along it, the children add up.
    const bool across = isVertical != (axis == 1);

    // Three children of preferred size 50 with spacing 10 and a padding sum of 20 come to 20 + 3 *
    // 60 - 10 = 190 along the axis, and to 50 + 20 = 70 across it. Without children only the
    // padding is left.
    float totalMin = inset;
    float totalPreferred = inset;
    float totalFlexible = 0.0f;
    const std::vector<RectTransform*> children = rectChildren();
    for (const RectTransform* child : children) {
        ChildSizes sizes = GetChildSizes(*child, axis, controlSize, forceExpand);
        if (useScale) {
            const float scale = Get(child->localScale(), axis);
            // The flexible size is scaled as well, because SetChildrenAlongAxis moves on by room *
            // scale for each child. Only then do the shares it hands out add up to the whole
            // surplus.
            sizes = {sizes.min * scale, sizes.preferred * scale, sizes.flexible * scale};
        }
        if (across) {
            totalMin = std::max(sizes.min + inset, totalMin);
            totalPreferred = std::max(sizes.preferred + inset, totalPreferred);
            totalFlexible = std::max(sizes.flexible, totalFlexible);
        } else {
            totalMin += sizes.min + m_Spacing;
            totalPreferred += sizes.preferred + m_Spacing;
            totalFlexible += sizes.flexible;
        }
    }
    // Spacing was added after every child, so the one after the last comes off again. With no
    // children there is none to take back.
    if (!across && !children.empty()) {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    SetLayoutInputForAxis(totalMin, std::max(totalMin, totalPreferred), totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const RectTransform* rect = rectTransform();
    if (rect == nullptr) return;
    const float size = Get(rect->rect().size(), axis);
    const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool useScale = axis == 0 ? m_ChildScaleWidth : m_ChildScaleHeight;
    const bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool across = isVertical != (axis == 1);
    const float inset =
        static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());

    std::vector<RectTransform*> children = rectChildren();
    // Matters along the axis only: the totals do not depend on the order, and across the axis each
    // child is placed by itself.
    if (m_ReverseArrangement) std::reverse(children.begin(), children.end());

    // A child that keeps its own size is placed by the alignment inside the room it gets.
    auto place = [&](RectTransform& child, float position, float room, float scale) {
        if (controlSize) {
            SetChildAlongAxis(child, axis, position, room, scale);
        } else {
            const float own = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
            // In a room of 100, a child of 40 with alignment 0.5 is moved in by 30. The -1 tells
            // SetChildAlongAxis to leave its size alone.
            SetChildAlongAxis(child, axis, position + (room - own) * alignment, -1.0f, scale);
        }
    };

    if (across) {
        const float inner = size - inset;
        for (RectTransform* child : children) {
            const ChildSizes sizes = GetChildSizes(*child, axis, controlSize, forceExpand);
            const float scale = useScale ? Get(child->localScale(), axis) : 1.0f;
            // A flexible child may fill the inner space, another stops at its preferred size, and
            // the minimum holds even when it is more than the inner space. For size 100, padding
            // 20, minimum 30 and preferred 50 the room is 50, or 80 if the child is flexible.
            const float room =
                Mathf::Clamp(inner, sizes.min, sizes.flexible > 0.0f ? size : sizes.preferred);
            place(*child, GetStartOffset(axis, room * scale), room, scale);
        }
        return;
    }

    float position = static_cast<float>(axis == 0 ? padding().m_Left : padding().m_Top);
    float perFlexible = 0.0f;
    const float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0.0f) {
        if (GetTotalFlexibleSize(axis) == 0.0f) {
            // No child takes the surplus, so the children are shifted by the alignment as one
            // block. GetStartOffset adds the padding itself, which is why it comes off the total
            // here.
            position = GetStartOffset(axis, GetTotalPreferredSize(axis) - inset);
        } else {
            // A surplus of 60 over flexible sizes 1 and 2 gives 20 a unit, so the children get 20
            // and 40 on top of their preferred sizes.
            perFlexible = surplus / GetTotalFlexibleSize(axis);
        }
    }
    // Between the minimum and the preferred sizes, as far as the room goes.
    float towardsPreferred = 0.0f;
    // Equal totals would divide by zero, and there is then no gap to bridge. With totals of 100
    // and 200 and a size of 150 the factor is 0.5, so a child between 40 and 80 gets 60. Below the
    // total minimum it stays 0 and the children run over the edge.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis)) {
        towardsPreferred = Mathf::Clamp01((size - GetTotalMinSize(axis)) /
                                          (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    }
    for (RectTransform* child : children) {
        const ChildSizes sizes = GetChildSizes(*child, axis, controlSize, forceExpand);
        const float scale = useScale ? Get(child->localScale(), axis) : 1.0f;
        const float room = Mathf::Lerp(sizes.min, sizes.preferred, towardsPreferred) +
                           sizes.flexible * perFlexible;
        place(*child, position, room, scale);
        // Moves on by the room, not by the child's own size, so a smaller child that is not
        // resized still takes up its full share.
        position += room * scale + m_Spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::VisitFields(FieldVisitor& visitor) {
    LayoutGroup::VisitFields(visitor);
    visitor.Field("m_Spacing", m_Spacing);
    visitor.Field("m_ChildForceExpandWidth", m_ChildForceExpandWidth);
    visitor.Field("m_ChildForceExpandHeight", m_ChildForceExpandHeight);
    visitor.Field("m_ChildControlWidth", m_ChildControlWidth);
    visitor.Field("m_ChildControlHeight", m_ChildControlHeight);
    visitor.Field("m_ChildScaleWidth", m_ChildScaleWidth);
    visitor.Field("m_ChildScaleHeight", m_ChildScaleHeight);
    visitor.Field("m_ReverseArrangement", m_ReverseArrangement);
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // Gathers the children first, since CalcAlongAxis reads the list at once.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
    // Works on the list from the horizontal step, so a child added since then waits for the next
    // rebuild.
    CalcAlongAxis(1, false);
}
void HorizontalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, false);
}
void HorizontalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    // For a column this is the axis across, so the widest child sets the width.
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() {
    // Heights add up here, with the spacing between them.
    CalcAlongAxis(1, true);
}
void VerticalLayoutGroup::SetLayoutHorizontal() {
    // Each child is sized and aligned by itself here; the stored totals are used in
    // SetLayoutVertical, where the children share the height.
    SetChildrenAlongAxis(0, true);
}
void VerticalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, true);
}

STG_REGISTER_TYPE(engine::LayoutGroup, engine::Component, "engine.LayoutGroup");
STG_REGISTER_TYPE(engine::HorizontalOrVerticalLayoutGroup, engine::LayoutGroup,
                  "engine.HorizontalOrVerticalLayoutGroup");
STG_REGISTER_TYPE(engine::HorizontalLayoutGroup, engine::HorizontalOrVerticalLayoutGroup,
                  "engine.HorizontalLayoutGroup");
STG_REGISTER_TYPE(engine::VerticalLayoutGroup, engine::HorizontalOrVerticalLayoutGroup,
                  "engine.VerticalLayoutGroup");

}  // namespace engine
