/*
 * Hit testing for the polygon block: polygon() finds and caches the collider, and
 * IsRaycastLocationValid turns the screen point into the point that the collider is asked about.
 */
#include "ui/widgets/UIBlock.h"

#include "engine/core/TypeInfo.h"
#include "engine/ui/RectTransformUtility.h"

namespace LumoFramework {

engine::PolygonCollider2D* UIBlockPolygon::polygon() const {
    // Only a found collider ends the search: while there is none, each call repeats the lookup and
    // the physics step.
    if (!m_polygon) {
        m_polygon = GetComponent<engine::PolygonCollider2D>();
        engine::Physics2D::Simulate(0.0f);
    }
    return m_polygon.Get();
}

bool UIBlockPolygon::IsRaycastLocationValid(engine::Vector2 screenPoint,
                                            const engine::Camera* eventCamera) const {
    const engine::PolygonCollider2D* collider = polygon();
    if (collider == nullptr) return false;
    // With no camera there is no projection to undo, so the point goes in unchanged.
    if (eventCamera == nullptr) return collider->OverlapPoint(screenPoint);
    engine::Vector3 world;
    if (!engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
            rectTransform(), screenPoint, eventCamera, world)) {
        return false;
    }
    return collider->OverlapPoint({world.x, world.y});
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::UIBlock, engine::Graphic, "LumoFramework.UIBlock");
STG_REGISTER_TYPE(LumoFramework::UIBlockPolygon, LumoFramework::UIBlock,
                  "LumoFramework.UIBlockPolygon");
