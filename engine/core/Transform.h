#pragma once
// Transform: a scene object's place in the hierarchy and in space.
//
// Every scene object has exactly one transform, its first component. The transform is the face
// of the hierarchy: parent, children in sibling order, re-parenting, finding a child by name or by
// a "/"-separated path. It holds the local position, rotation and scale relative to the parent;
// world values are computed through the parents. Rotations are quaternions, or Euler angles in
// degrees in the engine's convention (Quaternion::Euler in Math.h).

#include <cstddef>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
public:
    Transform() = default;

    // ---- Hierarchy ----------------------------------------------------------------------------
    Transform* parent() const;
    // The top of this transform's hierarchy (itself for a root).
    Transform* root() const;
    // Moves this object under `parent` (none: to the root of its scene), as the last child. With
    // `worldPositionStays` the world position, rotation and scale are kept and the local values
    // change; without, the local values are kept. Refused, with a logged error, when `parent` is
    // this object or one of its descendants, or when either object is being destroyed.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    std::size_t childCount() const;
    // The child at `index` in sibling order; none when out of range.
    Transform* GetChild(std::size_t index) const;
    // Place among the siblings (among the scene's roots for a root object).
    std::size_t GetSiblingIndex() const;
    // Moves this object to `index` among its siblings; an index past the end means last.
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // True when this is `ancestor` or lies below it.
    bool IsChildOf(const Transform* ancestor) const;

    // The descendant reached by a child name or a "/"-separated path of child names, each piece
    // matched exactly against the direct children in sibling order (inactive ones included). An
    // empty path yields this transform; an empty piece looks for a child with an empty name.
    Transform* Find(std::string_view path) const;

    // ---- Local values -------------------------------------------------------------------------
    virtual Vector3 localPosition() const { return m_localPosition; }
    virtual void SetLocalPosition(const Vector3& position) { m_localPosition = position; }
    Quaternion localRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& rotation) { m_localRotation = rotation; }
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        m_localRotation = Quaternion::Euler(degrees);
    }
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& scale) { m_localScale = scale; }

    // ---- World values -------------------------------------------------------------------------
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The world scale, as the product of the local scales (exact without rotated, skewed parents).
    Vector3 lossyScale() const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;

private:
    Vector3 m_localPosition = Vector3::zero;
    Quaternion m_localRotation = Quaternion::identity;
    Vector3 m_localScale = Vector3::one;
};

}  // namespace engine
