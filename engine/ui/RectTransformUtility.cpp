/*
 * Converts between screen points and points on a rectangle's plane.
 * ScreenPointToWorldPointInRectangle does the main work: for a screen-space canvas it maps pixels
 * onto the canvas rectangle and projects from there, otherwise it casts a ray. The local-point
 * conversion builds on it, and the containment test builds on that one.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// The root canvas through which `camera` sees `rect` as a screen-space canvas, or none.
Canvas* ScreenSpaceRoot(const RectTransform& rect, const Camera* camera) {
    Canvas* nearest = Canvas::NearestTo(&rect);
    if (nearest == nullptr) return nullptr;
    Canvas* root = nearest->rootCanvas();
    switch (root->renderMode()) {
        case RenderMode::ScreenSpaceOverlay: return camera == nullptr ? root : nullptr;
        case RenderMode::ScreenSpaceCamera:
            // A null camera is accepted here as well, so callers that pass none still get the
            // canvas mapping. An overlay canvas accepts only null.
            return camera == nullptr || camera == root->worldCamera() ? root : nullptr;
        case RenderMode::WorldSpace:
        default: return nullptr;
    }
}

// Where the line from `origin` along `direction` meets `plane`, either way along it.
bool MeetPlane(const Plane& plane, const Vector3& origin, const Vector3& direction,
               Vector3& point) {
    const float along = Vector3::Dot(direction, plane.normal);
    if (Mathf::Approximately(along, 0.0f)) return false;
    // The signed distance over `along` gives the step. With the plane at z = 5, normal (0,0,-1),
    // origin z = 0 and direction (0,0,1), the distance is 5 and `along` is -1, so the step is 5. A
    // negative step is allowed, so the plane may lie behind the origin.
    point = origin + direction * (-plane.GetDistanceToPoint(origin) / along);
    return true;
}

}  // namespace

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect,
                                                              Vector2 screenPoint,
                                                              const Camera* camera,
                                                              Vector3& worldPoint) {
    // Set before any early return, so a failed call leaves zero rather than an old value.
    worldPoint = Vector3::zero;
    if (rect == nullptr) return false;
    const Plane plane(rect->rotation() * Vector3::back, rect->position());
    if (const Canvas* root = ScreenSpaceRoot(*rect, camera)) {
        const auto* canvasRect = root->GetComponent<RectTransform>();
        const Rect pixels = root->pixelRect();
        if (canvasRect == nullptr || pixels.width <= 0.0f || pixels.height <= 0.0f) return false;
        const Rect area = canvasRect->rect();
        // Takes the pixel's fraction of the canvas's pixel area to the same fraction of its
        // rectangle. With pixels from 0 to 1000 and an area from -400 to 400, screen x 750 gives
        // -400 + 0.75 * 800 = 200.
        const Vector3 local(area.x + (screenPoint.x - pixels.x) / pixels.width * area.width,
                            area.y + (screenPoint.y - pixels.y) / pixels.height * area.height,
                            0.0f);
        const Vector3 onCanvas = canvasRect->TransformPoint(local);
        const Vector3 forward = canvasRect->rotation() * Vector3::forward;
        // The rectangle may be tilted or lie off the canvas plane, so the point is carried along
        // the canvas's forward axis onto it. This fails when the rectangle is edge-on to that
        // axis.
        return MeetPlane(plane, onCanvas, forward, worldPoint);
    }
    // Without a camera, screen x and y serve directly as world x and y, matching
    // WorldToScreenPoint below.
    const Ray ray = camera != nullptr
                        ? camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0f})
                        : Ray({screenPoint.x, screenPoint.y, -100.0f}, Vector3::forward);
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter)) return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect,
                                                              Vector2 screenPoint,
                                                              const Camera* camera,
                                                              Vector2& localPoint) {
    localPoint = Vector2::zero;
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    // `rect` is not null here, since the call above returns false for null.
    const Vector3 local = rect->InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect,
                                                        Vector2 screenPoint, const Camera* camera) {
    Vector2 local;
    // The conversion must succeed first: on failure `local` is zero, which the rectangle could
    // well contain.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint) {
    if (camera == nullptr) return {worldPoint.x, worldPoint.y};
    const Vector3 screen = camera->WorldToScreenPoint(worldPoint);
    return {screen.x, screen.y};
}

}  // namespace engine
