#include "engine/ui/Camera.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/Log.h"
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
    return Rect::MinMaxRect(xMin * width, yMin * height, xMax * width, yMax * height);
}

std::uint64_t Camera::Render() {
    const Rect pixels = pixelRect();
    const int width = static_cast<int>(std::lround(pixels.width));
    const int height = static_cast<int>(std::lround(pixels.height));
    if (width <= 0 || height <= 0) return 0;

    std::vector<Ref<ImageEffect>> effects;
    for (ImageEffect* effect : GetComponents<ImageEffect>()) {
        if (effect->isActiveAndEnabled()) effects.emplace_back(effect);
    }
    const std::uint64_t image = RenderTexture::NewImage();
    RenderTexture* target = targetTexture();
    if (effects.empty()) {
        if (target != nullptr) target->SetContents(image);
        return image;
    }

    RenderTexture* source = RenderTexture::GetTemporary(width, height);
    source->SetContents(image);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        RenderTexture* destination = last ? target : RenderTexture::GetTemporary(width, height);
        if (ImageEffect* effect = effects[i].Get()) {
            try {
                effect->OnRenderImage(*source, destination);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in OnRenderImage of ") + effect->TypeName() +
                               ": " + e.what(),
                           effect);
            } catch (...) {
                Log::Error("Exception in OnRenderImage of " + effect->TypeName(), effect);
            }
        } else {
            Graphics::Blit(source, destination);  // an effect gone meanwhile passes the image on
        }
        RenderTexture::ReleaseTemporary(source);
        source = destination;
    }
    return image;
}

void Camera::SetRect(const Rect& viewport) {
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

void Camera::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_ClearFlags", m_ClearFlags);
    visitor.Field("m_BackgroundColor", m_BackgroundColor);
    visitor.Field("m_Orthographic", m_Orthographic);
    visitor.Field("m_OrthographicSize", m_OrthographicSize);
    visitor.Field("m_Depth", m_Depth);
}

STG_REGISTER_TYPE(engine::Camera, engine::Component, "engine.Camera");
STG_REGISTER_TYPE(engine::ImageEffect, engine::Component, "engine.ImageEffect");

}  // namespace engine
