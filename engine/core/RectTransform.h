#pragma once
// RectTransform: the transform of a UI object, a rectangle placed relative to its parent's.
//
// The rectangle hangs from two anchors given as fractions of the parent rectangle (anchorMin,
// anchorMax). Its size is the anchors' span of the parent plus `sizeDelta`; `pivot` (a fraction
// of its own size) is the point that `anchoredPosition` places, relative to the pivot-weighted
// point between the anchors. The offsets are the distances of its lower-left and upper-right
// corners from their anchors; setting one changes `sizeDelta` and `anchoredPosition` together so
// that the other corner stays put. The local position follows from all of this and the parent's
// rectangle (a parent without one counts as an empty rectangle at its origin), so resizing the
// parent moves the child as its anchors say.
//
// A change of the rectangle (its size or its pivot, by any setter here or by a change of the
// parent's rectangle) is told to the components of its object and of the objects below whose
// rectangles follow it (OnRectDimensionsChanged, LifeCycle.h).
//
// A UI object (SceneObject::CreateUI) has one in place of the plain transform;
// GetComponent<RectTransform>() finds it.

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class RectTransform final : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform() = default;

    // ---- Anchors, pivot and size --------------------------------------------------------------
    Vector2 anchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 anchor);
    Vector2 anchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 anchor);
    Vector2 pivot() const { return m_pivot; }
    void SetPivot(Vector2 pivot);
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vector2 size);

    // ---- Position -----------------------------------------------------------------------------
    Vector2 anchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(Vector2 position) { m_anchoredPosition = position; }
    // The anchored position with the local z.
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(const Vector3& position);

    // ---- Offsets of the corners from their anchors --------------------------------------------
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 offset);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 offset);

    // ---- The rectangle ------------------------------------------------------------------------
    // In local space: its origin is the pivot.
    Rect rect() const;
    // Sets the size along one axis, keeping the anchors (sizeDelta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Corners in local space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    // The same corners in world space.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Fills `corners` with the world corners, for callers that reuse a buffer.
    void GetWorldCorners(Vector3 (&corners)[4]) const;

    // ---- Transform ----------------------------------------------------------------------------
    Vector3 localPosition() const override;
    void SetLocalPosition(const Vector3& position) override;

private:
    friend struct detail::LifeCycle;

    // The parent's rectangle, or an empty one when the parent has none.
    Rect ParentRect() const;
    // The rectangle this one would have in a parent rectangle of `parentRect`.
    Rect RectIn(const Rect& parentRect) const;
    // Runs `change`, then tells a change of the rectangle.
    template <class F>
    void ChangeRect(F&& change);
    // Where the pivot sits, relative to the parent's pivot, when anchoredPosition is zero.
    Vector2 AnchorReference() const;

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100.0f, 100.0f};
    Vector2 m_anchoredPosition{0.0f, 0.0f};
    float m_localZ = 0.0f;
};

}  // namespace engine
