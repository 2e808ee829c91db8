#pragma once
// Camera: renders an image every frame (in the Rendering stage, Player.h), and hands it to the
// image effects on its object before it reaches its target. While enabled on an active object it
// renders once per frame, after the UI stage; cameras render by depth, the lowest first, and
// cameras of equal depth in the order they were enabled.
//
// Nothing is drawn: an image is a fresh number in a render texture (engine/render). With no
// image effect the image goes straight to the target texture (or to the screen when there is
// none); with effects it goes through them first (engine/render/ImageEffect.h).
//
// The viewport rectangle is in fractions of the target (the target texture, else the screen);
// `pixelRect` is it in pixels. A camera whose pixel rectangle is empty renders nothing.
// Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/RenderTexture.h"

namespace engine {

// The engine's numbers.
enum class CameraClearFlags : std::int32_t {
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

class Camera : public Component {
public:
    CameraClearFlags clearFlags() const { return m_ClearFlags; }
    void SetClearFlags(CameraClearFlags flags) { m_ClearFlags = flags; }
    Color backgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const Color& color) { m_BackgroundColor = color; }
    bool orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; }
    float orthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    float depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    // The viewport, in fractions of the target: (0, 0, 1, 1) is all of it.
    // A change of the viewport or of the target reaches the canvases shown through the camera.
    Rect rect() const { return m_Rect; }
    void SetRect(const Rect& viewport);

    RenderTexture* targetTexture() const { return m_TargetTexture.Get(); }
    void SetTargetTexture(RenderTexture* texture);

    Rect pixelRect() const;

    // ---- Projection ---------------------------------------------------------------------------
    // The camera looks along its object's forward axis (+z). An orthographic camera sees
    // `orthographicSize` world units from its centre to the top of its view; a perspective one
    // sees `fieldOfView` degrees from the bottom of its view to the top. Both see from the near to
    // the far clip plane. The aspect is the pixel rectangle's width over its height (1 for an
    // empty one).
    float fieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    float nearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float distance) { m_NearClipPlane = distance; }
    float farClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float distance) { m_FarClipPlane = distance; }
    float aspect() const;
    // View space in the usual convention of these matrices: it looks down its negative z, so the
    // world-to-camera matrix flips z. The projection maps the view to clip space (Math.h).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    Matrix4x4 projectionMatrix() const;

    // Screen points are in pixels (origin bottom-left) with z the distance from the camera in
    // world units along its forward axis.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // The ray from the near clip plane through `screen` (its z is not read).
    Ray ScreenPointToRay(const Vector3& screen) const;

    // Renders one image now, through the image effects, into the target. Yields the image's number
    // (0 when nothing was rendered).
    std::uint64_t Render();

    void VisitFields(FieldVisitor& visitor) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { PixelRectChanged(); }
    void OnScreenChanged() override { PixelRectChanged(); }

private:
    void PixelRectChanged();

    CameraClearFlags m_ClearFlags = CameraClearFlags::Skybox;
    Color m_BackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    float m_FieldOfView = 60.0f;
    float m_NearClipPlane = 0.3f;
    float m_FarClipPlane = 1000.0f;
    Rect m_Rect{0.0f, 0.0f, 1.0f, 1.0f};  // set in code: the launcher's cameras fill the screen
    Ref<RenderTexture> m_TargetTexture;   // set in code: nothing stores a render texture
};

}  // namespace engine
