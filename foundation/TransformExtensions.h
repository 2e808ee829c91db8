#pragma once
// Helpers on transforms (the nodes of the scene hierarchy) and on the rectangles of UI objects.
// Main thread only. Every helper takes a transform that is not none; lookups answer none when
// nothing matches.

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"

namespace LumoFramework {

namespace detail {
// Visits `start` and its descendants depth first, each node before its children, children in
// sibling order, until `visit` answers true; yields that node, or none. An explicit stack instead
// of recursion, so that a deep hierarchy cannot exhaust the call stack.
template <class Visit>
engine::Transform* WalkPreOrder(engine::Transform* start, Visit&& visit) {
    std::vector<engine::Transform*> pending{start};
    while (!pending.empty()) {
        engine::Transform* node = pending.back();
        pending.pop_back();
        if (visit(node)) return node;
        for (std::size_t i = node->childCount(); i > 0; --i)
            pending.push_back(node->GetChild(i - 1));
    }
    return nullptr;
}
}  // namespace detail

class TransformExtensions {
public:
    TransformExtensions() = delete;

    static void SetPosition(engine::Transform* transform, float x, float y, float z);
    static void SetLocalPosition(engine::Transform* transform, float x, float y, float z);
    static void SetLocalScale(engine::Transform* transform, float x, float y, float z);

    // Follows a "/"-separated path of child names from `trans`, each piece matched exactly
    // against the direct children in sibling order; an empty path yields `trans`, an empty piece
    // between two slashes names a child whose name is empty.
    static engine::Transform* FindHard(engine::Transform* trans, std::string_view path);

    // Depth first, `trans` itself first, then each child's whole subtree in sibling order: the
    // first node whose name equals one of the names exactly.
    static engine::Transform* FindByName(engine::Transform* trans, std::string_view name);
    static engine::Transform* FindByName(engine::Transform* trans, std::string_view name1,
                                         std::string_view name2);
    static engine::Transform* FindByName(engine::Transform* trans, std::string_view name1,
                                         std::string_view name2, std::string_view name3);

    // The engine's own child lookup of `trans` (a child name or a path below it) when it finds
    // one; else the first hit of the same search from each child in sibling order. Never
    // `trans` itself.
    static engine::Transform* FindChildByName(engine::Transform* trans, std::string_view childName);

private:
    static engine::Transform* FindByAnyName(engine::Transform* trans,
                                            std::initializer_list<std::string_view> names);
};

class ScreenRectExtensions {
public:
    ScreenRectExtensions() = delete;

    // The world-space centre of the rectangle: the midpoint of its bottom-left and top-right
    // corners. Allocates nothing: the corners go to one shared buffer, overwritten by every call.
    static engine::Vector3 GetWorldCenter(const engine::RectTransform* rect);
    static float GetWorldCenterX(const engine::RectTransform* rect);
    static float GetWorldCenterY(const engine::RectTransform* rect);
    static float GetWorldCenterZ(const engine::RectTransform* rect);

private:
    static engine::Vector3 g_corners[4];
};

}  // namespace LumoFramework
