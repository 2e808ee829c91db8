/*
 * Moves and scales transforms from loose coordinates, finds nodes in the scene hierarchy and
 * computes the centre of a UI rectangle. FindHard walks down one path level by level, while the
 * name searches hand a predicate to detail::WalkPreOrder and stop at its first hit. The rectangle
 * helpers first let the engine fill g_corners and then average two opposite corners, so each
 * result is computed before the next call overwrites the buffer.
 */
#include "foundation/TransformExtensions.h"

#include <algorithm>
#include <cstddef>

namespace LumoFramework {

void TransformExtensions::SetPosition(engine::Transform* transform, float x, float y, float z) {
    transform->SetPosition({x, y, z});
}

void TransformExtensions::SetLocalPosition(engine::Transform* transform, float x, float y,
                                           float z) {
    transform->SetLocalPosition({x, y, z});
}

void TransformExtensions::SetLocalScale(engine::Transform* transform, float x, float y, float z) {
    transform->SetLocalScale({x, y, z});
}

engine::Transform* TransformExtensions::FindHard(engine::Transform* trans, std::string_view path) {
    if (path.empty()) return trans;
    engine::Transform* node = trans;
    std::size_t start = 0;
    // Each round consumes one piece and steps one level down: for "a/b" it finds child "a" of the
    // start, then child "b" of that. A piece without a match sets node to null, which ends the
    // loop and becomes the result.
    while (node != nullptr) {
        const std::size_t slash = path.find('/', start);
        const std::string_view piece = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        engine::Transform* next = nullptr;
        for (std::size_t i = 0; i < node->childCount(); ++i) {
            engine::Transform* child = node->GetChild(i);
            if (child->name() == piece) {
                // The first sibling with the name is final and there is no backtracking. If two
                // siblings are called "a" and only the second holds "b", "a/b" finds nothing.
                next = child;
                break;
            }
        }
        node = next;
        if (slash == std::string_view::npos) break;
        // After a trailing slash start equals path.size(), which substr still accepts and answers
        // with an empty piece.
        start = slash + 1;
    }
    return node;
}

engine::Transform* TransformExtensions::FindByAnyName(
    engine::Transform* trans, std::initializer_list<std::string_view> names) {
    // Capturing the list copies only its handle, not the names. That is enough because the walk
    // finishes before the caller's braced list goes away.
    return detail::WalkPreOrder(trans, [names](engine::Transform* node) {
        return std::find(names.begin(), names.end(), node->name()) != names.end();
    });
}

engine::Transform* TransformExtensions::FindByName(engine::Transform* trans,
                                                   std::string_view name) {
    return FindByAnyName(trans, {name});
}

engine::Transform* TransformExtensions::FindByName(engine::Transform* trans, std::string_view name1,
                                                   std::string_view name2) {
    return FindByAnyName(trans, {name1, name2});
}

engine::Transform* TransformExtensions::FindByName(engine::Transform* trans, std::string_view name1,
                                                   std::string_view name2, std::string_view name3) {
    return FindByAnyName(trans, {name1, name2, name3});
}

engine::Transform* TransformExtensions::FindChildByName(engine::Transform* trans,
                                                        std::string_view childName) {
    // The lookup from `trans`, then the same from each child's subtree in sibling order, is a
    // pre-order walk that stops at the first node whose lookup finds something.
    engine::Transform* found = nullptr;
    // The walk returns the node whose lookup succeeded, not the child that was found, so its
    // result is dropped and the child leaves through found.
    detail::WalkPreOrder(trans, [&](engine::Transform* node) {
        found = node->Find(childName);
        // The engine's lookup yields the node itself for an empty name; that is no child.
        if (found == node) found = nullptr;
        return found != nullptr;
    });
    return found;
}

engine::Vector3 ScreenRectExtensions::g_corners[4];

engine::Vector3 ScreenRectExtensions::GetWorldCenter(const engine::RectTransform* rect) {
    rect->GetWorldCorners(g_corners);
    // Corners 0 and 2 are diagonally opposite, so their average is the centre even when the
    // rectangle is rotated: (0, 0, 0) and (4, 2, 0) give (2, 1, 0).
    return {(g_corners[0].x + g_corners[2].x) * 0.5f, (g_corners[0].y + g_corners[2].y) * 0.5f,
            (g_corners[0].z + g_corners[2].z) * 0.5f};
}

float ScreenRectExtensions::GetWorldCenterX(const engine::RectTransform* rect) {
    rect->GetWorldCorners(g_corners);
    return (g_corners[0].x + g_corners[2].x) * 0.5f;
}

float ScreenRectExtensions::GetWorldCenterY(const engine::RectTransform* rect) {
    rect->GetWorldCorners(g_corners);
    return (g_corners[0].y + g_corners[2].y) * 0.5f;
}

float ScreenRectExtensions::GetWorldCenterZ(const engine::RectTransform* rect) {
    rect->GetWorldCorners(g_corners);
    return (g_corners[0].z + g_corners[2].z) * 0.5f;
}

}  // namespace LumoFramework
