#pragma once
// CanvasScaler: sets the scale factor of the root canvas on its object from the screen size.
//
// ConstantPixelSize uses `scaleFactor` as it is. ScaleWithScreenSize compares the canvas's pixel
// size with `referenceResolution` (the design resolution): MatchWidthOrHeight blends the width and
// height ratios on a logarithmic scale by `matchWidthOrHeight` (0 follows the width, 1 the
// height), Expand takes the smaller ratio (the whole design fits), Shrink the larger (the design
// fills the screen). The factor is worked out when the scaler is enabled, and again whenever its
// canvas updates (Canvas.h: after a screen change, a change of the canvases around it, ...) or a
// setting here changes, in the frame's UI stage, so a resolution change follows within the frame
// it is told in. Only a root canvas is scaled; on a nested canvas the scaler does nothing. Main
// thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/detail/SetIfChanged.h"

namespace engine {

class Canvas;

class CanvasScaler : public Component {
public:
    // The engine's numbers. Physical sizes need a device to measure; they are not offered.
    enum class ScaleMode : std::int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode : std::int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode() const { return m_UiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { Change(m_UiScaleMode, mode); }
    float scaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float factor) { Change(m_ScaleFactor, factor); }
    Vector2 referenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 resolution) { Change(m_ReferenceResolution, resolution); }
    ScreenMatchMode screenMatchMode() const { return m_ScreenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { Change(m_ScreenMatchMode, mode); }
    float matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { Change(m_MatchWidthOrHeight, Mathf::Clamp01(match)); }

    // The factor these settings give for a canvas of `pixelSize`. Sizes that are not positive
    // (a reference resolution of 0, a screen of 0 pixels) give 1.
    float ComputeScaleFactor(Vector2 pixelSize) const;
    // Works the factor out now and hands it to the root canvas on this object.
    void Handle();

    void VisitFields(FieldVisitor& visitor) override;

    void OnEnable() override { Handle(); }

private:
    // Sets a setting; a change asks the canvas on this object for an update.
    template <class T>
    void Change(T& setting, T value) {
        if (detail::SetIfChanged(setting, std::move(value))) SettingChanged();
    }
    void SettingChanged();

    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    float m_ScaleFactor = 1.0f;
    Vector2 m_ReferenceResolution{800.0f, 600.0f};
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0.0f;
};

}  // namespace engine
