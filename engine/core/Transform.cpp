/*
 * Reads and edits the tree that scene objects form: a parent's child list or the scene's root list
 * owns an attached object, and transforms reach those lists through their scene object. Only local
 * values are stored, so world values are computed through the parents on each call, and world
 * setters convert back through the parent. Re-parenting reads the world values, hands the object
 * to its new list, writes the values back and then runs the life-cycle steps.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/detail/LifeCycle.h"

namespace engine {
namespace {

std::size_t IndexIn(const std::vector<std::unique_ptr<SceneObject>>& list,
                    const SceneObject* object) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == object) return i;
    }
    return list.size();
}

float DivideOr(float value, float by, float fallback) {
    return by != 0.0f ? value / by : fallback;
}

}  // namespace

// ---- Hierarchy --------------------------------------------------------------------------------

Transform* Transform::parent() const {
    SceneObject* parentObject = sceneObject()->m_parent;
    return parentObject != nullptr ? parentObject->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* top = this;
    while (Transform* up = top->parent()) top = up;
    return const_cast<Transform*>(top);
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse an object as its own parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
    if (ancestor == nullptr) return false;
    for (const Transform* t = this; t != nullptr; t = t->parent()) {
        if (t == ancestor) return true;
    }
    return false;
}

std::size_t Transform::childCount() const {
    return sceneObject()->m_children.size();
}

Transform* Transform::GetChild(std::size_t index) const {
    const auto& children = sceneObject()->m_children;
    return index < children.size() ? children[index]->transform() : nullptr;
}

std::size_t Transform::GetSiblingIndex() const {
    SceneObject& self = *sceneObject();
    const auto* list = self.SiblingList();
    // The root of a detached tree has no sibling list and reports 0.
    return list != nullptr ? IndexIn(*list, &self) : 0;
}

void Transform::SetSiblingIndex(std::size_t index) {
    SceneObject& self = *sceneObject();
    auto* list = self.SiblingList();
    if (list == nullptr) return;
    const std::size_t from = IndexIn(*list, &self);
    // The list contains this object, so size() - 1 cannot wrap below zero.
    const std::size_t to = std::min(index, list->size() - 1);
    if (from == to) return;
    // Rotating only the span between both places keeps the other siblings in order. With A, B, C,
    // D, moving B from 1 to 3 gives A, C, D, B; moving D from 3 to 1 gives A, D, B, C.
    if (from < to) {
        std::rotate(list->begin() + from, list->begin() + from + 1, list->begin() + to + 1);
    } else {
        std::rotate(list->begin() + to, list->begin() + from, list->begin() + from + 1);
    }
    if (self.m_parent != nullptr) {
        detail::LifeCycle::Notify(*self.m_parent, detail::LifeCycle::Hook::OnChildrenChanged);
    }
}

void Transform::SetAsLastSibling() {
    // The cast gives the largest std::size_t, which SetSiblingIndex clamps to the last place.
    SetSiblingIndex(static_cast<std::size_t>(-1));
}

// For "a/b" the first pass takes "a" and sets begin to 2; the second takes "b", finds no further
// slash and returns. There is no backtracking: if two children are named "a" and only the second
// holds "b", the result is null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    if (path.empty()) return const_cast<Transform*>(node);
    std::size_t begin = 0;
    while (true) {
        const std::size_t slash = path.find('/', begin);
        const std::string_view piece = path.substr(
            begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin);
        const Transform* next = nullptr;
        for (const auto& child : node->sceneObject()->m_children) {
            if (child->name() == piece) {
                next = child->transform();
                break;
            }
        }
        if (next == nullptr) return nullptr;
        node = next;
        if (slash == std::string_view::npos) return const_cast<Transform*>(node);
        begin = slash + 1;
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject& self = *sceneObject();
    SceneObject* target = newParent != nullptr ? newParent->sceneObject() : nullptr;
    if (target == self.m_parent) return;
    if (self.m_dying || (target != nullptr && target->m_dying)) {
        Log::Error("SetParent: \"" + self.name() + "\" or its new parent is being destroyed");
        return;
    }
    if (newParent != nullptr && newParent->IsChildOf(this)) {
        Log::Error("SetParent: \"" + newParent->name() + "\" lies inside \"" + self.name() +
                   "\"; an object cannot become its own ancestor");
        return;
    }
    if (self.SiblingList() == nullptr) {
        Log::Error("SetParent: \"" + self.name() +
                   "\" is the root of a detached tree; place it with SceneObject::Attach");
        return;
    }
    // Past this check, scene is non-null whenever the object goes to the root list below.
    if (target == nullptr && self.m_scene == nullptr) {
        Log::Error("SetParent: \"" + self.name() +
                   "\" lies in a detached tree, which has no scene root to move to");
        return;
    }

    // These must be read before Unlink, since they are computed through the old parent.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    SceneObject* const oldParent = self.m_parent;
    const auto* rectTransform = dynamic_cast<const RectTransform*>(this);
    const Rect oldRect = rectTransform != nullptr ? rectTransform->rect() : Rect{};

    // The local owner keeps the object alive between the two lists; self stays valid because only
    // the pointer moves.
    std::unique_ptr<SceneObject> owned = self.Unlink();
    Scene* scene = self.m_scene;
    if (target != nullptr) {
        scene = target->m_scene;
        self.m_parent = target;
        target->m_children.push_back(std::move(owned));
    } else {
        self.m_parent = nullptr;
        scene->m_roots.push_back(std::move(owned));
    }
    if (scene != self.m_scene) self.SetSceneOfTree(scene);

    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // World scale 6 under a parent of scale 2 gives local scale 3. An axis where the parent
        // has 0 cannot be solved and keeps its local scale.
        const Vector3 parentScale = newParent != nullptr ? newParent->lossyScale() : Vector3::one;
        SetLocalScale({DivideOr(worldScale.x, parentScale.x, m_localScale.x),
                       DivideOr(worldScale.y, parentScale.y, m_localScale.y),
                       DivideOr(worldScale.z, parentScale.z, m_localScale.z)});
    }
    // The object may be gone after RefreshActivation, so the Ref is tested before self is used
    // again.
    const Ref<SceneObject> moved(&self);
    detail::LifeCycle::RefreshActivation(self);
    if (moved) {
        detail::LifeCycle::Moved(self, oldParent, rectTransform != nullptr ? &oldRect : nullptr);
    }
}

// ---- World values -----------------------------------------------------------------------------

Matrix4x4 Transform::localToWorldMatrix() const {
    // localPosition() is virtual, so a derived transform's own position enters the world values.
    const Matrix4x4 local = Matrix4x4::TRS(localPosition(), m_localRotation, m_localScale);
    const Transform* up = parent();
    // The parent's matrix stands on the left, so a point passes through the local transform first.
    return up != nullptr ? up->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
    const Transform* up = parent();
    return up != nullptr ? up->TransformPoint(localPosition()) : localPosition();
}

void Transform::SetPosition(const Vector3& worldPosition) {
    const Transform* up = parent();
    SetLocalPosition(up != nullptr ? up->InverseTransformPoint(worldPosition) : worldPosition);
}

Quaternion Transform::rotation() const {
    const Transform* up = parent();
    return up != nullptr ? up->rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(const Quaternion& worldRotation) {
    const Transform* up = parent();
    // Solves parent * local = world for local: with a parent at 30 degrees and a world rotation of
    // 50 about the same axis, the local one is 20.
    m_localRotation =
        up != nullptr ? Quaternion::Inverse(up->rotation()) * worldRotation : worldRotation;
}

Vector3 Transform::lossyScale() const {
    const Transform* up = parent();
    if (up == nullptr) return m_localScale;
    const Vector3 above = up->lossyScale();
    return {above.x * m_localScale.x, above.y * m_localScale.y, above.z * m_localScale.z};
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return localToWorldMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return worldToLocalMatrix().MultiplyPoint3x4(point);
}

STG_REGISTER_TYPE(engine::Transform, engine::Component, "engine.Transform");

}  // namespace engine
