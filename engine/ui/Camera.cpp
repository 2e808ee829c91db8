/*
 * Converts between world space and target pixels, and renders the camera's image at its pixel
 * size. Nearly everything rests on pixelRect: it gives the aspect for the projection, the frame
 * for the point conversions and the size for Render. Matrices are worked out on each call, so a
 * changed field or transform counts at once. Changes of viewport or target are passed to the
 * current UI stage, while enabling and disabling enter and leave the camera stage.
 */
#include "engine/ui/Camera.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/detail/UIStages.h"

namespace engine {

Rect Camera::pixelRect() const {
    float width = static_cast<float>(Screen::width());
    float height = static_cast<float>(Screen::height());
    if (const RenderTexture* target = targetTexture()) {
        width = static_cast<float>(target->width());
        height = static_cast<float>(target->height());
    }
    // The viewport is cut to the target, as nothing outside it can be rendered.
    const float xMin = Mathf::Clamp01(m_Rect.xMin());
    const float yMin = Mathf::Clamp01(m_Rect.yMin());
    const float xMax = Mathf::Clamp01(m_Rect.xMax());
    const float yMax = Mathf::Clamp01(m_Rect.yMax());
    // The edges are clamped, not the width, so the visible part keeps its place: a viewport from
    // -0.5 to 0.5 on a target 800 pixels wide covers 0 to 400. One wholly outside the target
    // collapses to an empty rectangle.
    return Rect::MinMaxRect(xMin * width, yMin * height, xMax * width, yMax * height);
}

float Camera::aspect() const {
    const Rect pixels = pixelRect();
    return pixels.width > 0.0f && pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // A scale of one is used in place of the object's own, so scaling the object does not stretch
    // the view.
    const Matrix4x4 cameraToWorld = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one);
    // The flip stands on the left so that it acts after the inverse: a point 10 units ahead ends
    // at view z -10.
    return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * cameraToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (m_Orthographic) {
        const float halfHeight = m_OrthographicSize;
        // An orthographic size of 5 with an aspect of 2 gives a half width of 10, a view 20 units
        // wide and 10 high.
        const float halfWidth = halfHeight * aspect();
        return Matrix4x4::Ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, m_NearClipPlane,
                                m_FarClipPlane);
    }
    return Matrix4x4::Perspective(m_FieldOfView, aspect(), m_NearClipPlane, m_FarClipPlane);
}

namespace {

// Screen pixels to normalised device coordinates (-1 to 1 across the pixel rectangle).
Vector2 ScreenToDevice(const Rect& pixels, Vector2 screen) {
    // An empty rectangle divides by 1 instead of 0, which keeps the result finite.
    const float width = pixels.width > 0.0f ? pixels.width : 1.0f;
    const float height = pixels.height > 0.0f ? pixels.height : 1.0f;
    // In a rectangle 800 pixels wide starting at 0, pixel 200 becomes 200 / 800 * 2 - 1 = -0.5.
    return {(screen.x - pixels.x) / width * 2.0f - 1.0f,
            (screen.y - pixels.y) / height * 2.0f - 1.0f};
}

}  // namespace

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    // In perspective, w is 0 for a point level with the camera, where the division has no answer;
    // 1 stands in for it.
    const float w = clip.w != 0.0f ? clip.w : 1.0f;
    const Rect pixels = pixelRect();
    // Negating the view z undoes the flip, so z is the distance ahead that ScreenToWorldPoint
    // takes back.
    return {pixels.x + (clip.x / w + 1.0f) * 0.5f * pixels.width,
            pixels.y + (clip.y / w + 1.0f) * 0.5f * pixels.height, -view.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    // On the ray through the pixel, where it lies `screen.z` ahead along the forward axis.
    const Ray ray = ScreenPointToRay(screen);
    const Vector3 forward = transform()->rotation() * Vector3::forward;
    const float along = Vector3::Dot(ray.direction, forward);
    const float nearDistance = Vector3::Dot(ray.origin - transform()->position(), forward);
    // A ray that gains nothing along the forward axis can't reach the depth asked for, and the
    // division below would fail or point backwards.
    if (along <= 0.0f) return ray.origin;
    // The ray starts on the near plane and may slant, while screen.z is measured from the camera
    // straight ahead. With z 10, a near distance of 0.3 and a gain of 0.5 per step, the point lies
    // at (10 - 0.3) / 0.5 = 19.4 along the ray.
    return ray.GetPoint((screen.z - nearDistance) / along);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Vector2 device = ScreenToDevice(pixelRect(), {screen.x, screen.y});
    const Matrix4x4 clipToWorld = (projectionMatrix() * worldToCameraMatrix()).inverse();
    // Device depth -1 is the near plane and 1 the far plane, so the two points span the visible
    // part of the ray.
    const Vector3 nearPoint = clipToWorld.MultiplyPoint({device.x, device.y, -1.0f});
    const Vector3 farPoint = clipToWorld.MultiplyPoint({device.x, device.y, 1.0f});
    return {nearPoint, farPoint - nearPoint};
}

std::uint64_t Camera::Render() {
    const Rect pixels = pixelRect();
    const int width = static_cast<int>(std::lround(pixels.width));
    const int height = static_cast<int>(std::lround(pixels.height));
    // The size is tested after rounding, so a rectangle 0.4 pixels wide also renders nothing.
    if (width <= 0 || height <= 0) return 0;
    return ImageEffect::RenderThroughEffects(*sceneObject(), width, height, targetTexture());
}

void Camera::SetRect(const Rect& viewport) {
    // An equal viewport returns early, so the canvases are not told of a change that did not
    // happen.
    if (viewport == m_Rect) return;
    m_Rect = viewport;
    PixelRectChanged();
}

void Camera::SetTargetTexture(RenderTexture* texture) {
    if (m_TargetTexture.Get() == texture) return;
    m_TargetTexture = texture;
    PixelRectChanged();
}

void Camera::PixelRectChanged() {
    if (detail::UIStage* stage = detail::UIStage::Current()) stage->CameraChanged(*this);
}

void Camera::OnEnable() {
    if (detail::CameraStage* stage = detail::CameraStage::Current()) stage->Add(*this);
}

void Camera::OnDisable() {
    if (detail::CameraStage* stage = detail::CameraStage::Current()) stage->Remove(*this);
}

// None of these fields enters pixelRect, so reading them calls for no PixelRectChanged.
void Camera::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_ClearFlags", m_ClearFlags);
    visitor.Field("m_BackgroundColor", m_BackgroundColor);
    visitor.Field("m_Orthographic", m_Orthographic);
    visitor.Field("m_OrthographicSize", m_OrthographicSize);
    visitor.Field("m_Depth", m_Depth);
    visitor.Field("m_FieldOfView", m_FieldOfView);
    visitor.Field("m_NearClipPlane", m_NearClipPlane);
    visitor.Field("m_FarClipPlane", m_FarClipPlane);
}

STG_REGISTER_TYPE(engine::Camera, engine::Component, "engine.Camera");

}  // namespace engine
