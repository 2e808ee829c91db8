/*
 * Derives a rectangle and a local position from the anchors, pivot, size delta and anchored
 * position, and works back from a wanted size, corner or position to those fields. No derived
 * value is stored: `rect()` and `localPosition()` are computed on each call from the fields and
 * the parent's `rect()`. Setters that can alter the size or pivot run through `ChangeRect`, which
 * compares the rectangle before and after and hands a difference to LifeCycle. Setters that only
 * move the object write the fields directly.
 */
#include "engine/core/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/detail/LifeCycle.h"

namespace engine {

template <class F>
void RectTransform::ChangeRect(F&& change) {
    const SceneObject* object = sceneObject();
    // Nobody is told on an inactive object, so nothing is measured there.
    if (object == nullptr || !object->activeInHierarchy()) {
        change();
        return;
    }
    // Both measurements surround the change, so setting a field to the value it already has
    // compares equal and tells nobody.
    const Rect before = rect();
    change();
    const Rect after = rect();
    if (after != before) detail::LifeCycle::RectChanged(*this, before, after);
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    ChangeRect([&] { m_anchorMin = anchor; });
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    ChangeRect([&] { m_anchorMax = anchor; });
}

void RectTransform::SetPivot(Vector2 pivot) {
    ChangeRect([&] { m_pivot = pivot; });
}

void RectTransform::SetSizeDelta(Vector2 size) {
    ChangeRect([&] { m_sizeDelta = size; });
}

// A parent's `rect()` asks for its own parent's rectangle in turn, so the cost grows with the
// number of nested rect transforms above.
Rect RectTransform::ParentRect() const {
    if (const auto* parentRect = dynamic_cast<const RectTransform*>(parent())) {
        return parentRect->rect();
    }
    return Rect::zero;
}

// With a parent x of -100 and width 200, anchors 0 and 1 and pivot 0.25, x is -100 + 200 * 0.25 =
// -50. When both anchors are equal the pivot drops out.
Vector2 RectTransform::AnchorReference() const {
    const Rect parentRect = ParentRect();
    return {parentRect.x +
                parentRect.width * (m_anchorMin.x + (m_anchorMax.x - m_anchorMin.x) * m_pivot.x),
            parentRect.y +
                parentRect.height * (m_anchorMin.y + (m_anchorMax.y - m_anchorMin.y) * m_pivot.y)};
}

Vector3 RectTransform::anchoredPosition3D() const {
    return {m_anchoredPosition.x, m_anchoredPosition.y, m_localZ};
}

void RectTransform::SetAnchoredPosition3D(const Vector3& position) {
    m_anchoredPosition = {position.x, position.y};
    m_localZ = position.z;
}

Vector2 RectTransform::offsetMin() const {
    return {m_anchoredPosition.x - m_sizeDelta.x * m_pivot.x,
            m_anchoredPosition.y - m_sizeDelta.y * m_pivot.y};
}

// The corner's move is taken off the size, and the pivot follows by its share. With position 10,
// size 100 and pivot 0.5 the offsets are -40 and 60; setting -20 gives size 80 and position 20,
// and the upper offset is still 20 + 40 = 60.
void RectTransform::SetOffsetMin(Vector2 offset) {
    const Vector2 current = offsetMin();
    const Vector2 change{offset.x - current.x, offset.y - current.y};
    ChangeRect([&] { m_sizeDelta = {m_sizeDelta.x - change.x, m_sizeDelta.y - change.y}; });
    m_anchoredPosition = {m_anchoredPosition.x + change.x * (1.0f - m_pivot.x),
                          m_anchoredPosition.y + change.y * (1.0f - m_pivot.y)};
}

Vector2 RectTransform::offsetMax() const {
    return {m_anchoredPosition.x + m_sizeDelta.x * (1.0f - m_pivot.x),
            m_anchoredPosition.y + m_sizeDelta.y * (1.0f - m_pivot.y)};
}

// Mirrors `SetOffsetMin`: the size grows by the move and the pivot follows by `m_pivot`, not by
// its complement, which holds the lower corner.
void RectTransform::SetOffsetMax(Vector2 offset) {
    const Vector2 current = offsetMax();
    const Vector2 change{offset.x - current.x, offset.y - current.y};
    ChangeRect([&] { m_sizeDelta = {m_sizeDelta.x + change.x, m_sizeDelta.y + change.y}; });
    m_anchoredPosition = {m_anchoredPosition.x + change.x * m_pivot.x,
                          m_anchoredPosition.y + change.y * m_pivot.y};
}

Rect RectTransform::rect() const {
    return RectIn(ParentRect());
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
    const float width = parentRect.width * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x;
    const float height = parentRect.height * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y;
    return {-m_pivot.x * width, -m_pivot.y * height, width, height};
}

// Solves the size formula of `RectIn` for the size delta: 150 wanted in a parent 200 wide with
// anchors 0 and 1 stores -50. The other axis is untouched.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect parentRect = ParentRect();
    ChangeRect([&] {
        if (axis == Axis::Horizontal) {
            m_sizeDelta.x = size - parentRect.width * (m_anchorMax.x - m_anchorMin.x);
        } else {
            m_sizeDelta.y = size - parentRect.height * (m_anchorMax.y - m_anchorMin.y);
        }
    });
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0.0f}, Vector3{r.xMin(), r.yMax(), 0.0f},
            Vector3{r.xMax(), r.yMax(), 0.0f}, Vector3{r.xMax(), r.yMin(), 0.0f}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    const Matrix4x4 toWorld = localToWorldMatrix();
    for (Vector3& corner : corners) corner = toWorld.MultiplyPoint3x4(corner);
    return corners;
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    const std::array<Vector3, 4> world = GetWorldCorners();
    for (std::size_t i = 0; i < 4; ++i) corners[i] = world[i];
}

Vector3 RectTransform::localPosition() const {
    const Vector2 reference = AnchorReference();
    return {reference.x + m_anchoredPosition.x, reference.y + m_anchoredPosition.y, m_localZ};
}

// Inverse of `localPosition()`: the reference point is subtracted here and added there. The
// rectangle does not depend on the position, so no change is told.
void RectTransform::SetLocalPosition(const Vector3& position) {
    const Vector2 reference = AnchorReference();
    m_anchoredPosition = {position.x - reference.x, position.y - reference.y};
    m_localZ = position.z;
}

STG_REGISTER_TYPE(engine::RectTransform, engine::Transform, "engine.RectTransform");

}  // namespace engine
