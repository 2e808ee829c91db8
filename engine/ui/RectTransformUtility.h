#pragma once
// Screen points and rectangles: where a point on the screen meets a rectangle's plane.
//
// Screen points are in pixels, origin bottom-left. A rectangle under a screen-space canvas (an
// overlay, or a canvas shown through `camera` or through no camera) is reached through its canvas:
// that canvas covers its pixel rectangle exactly, so a screen point names a point of the canvas's
// plane, and the line through it along the canvas's forward axis meets the rectangle's plane.
// Any other rectangle is reached by `camera`'s ray through the point (Camera.h), or without a
// camera by the ray along the world's forward axis from the point taken as world x and y. A plane
// the line runs along, or a camera ray that meets the plane behind the camera, gives no point.

#include "engine/core/Math.h"

namespace engine {

class Camera;
class RectTransform;

namespace RectTransformUtility {

// The world point where `screenPoint` meets the plane of `rect`.
bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        const Camera* camera, Vector3& worldPoint);
// The same point in `rect`'s local space (its x and y).
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        const Camera* camera, Vector2& localPoint);
// Whether that point lies inside `rect` (edges at the minimum inside, at the maximum outside).
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                  const Camera* camera);
// The screen point of a world point: `camera`'s, or the point's x and y without one.
Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);

}  // namespace RectTransformUtility

}  // namespace engine
