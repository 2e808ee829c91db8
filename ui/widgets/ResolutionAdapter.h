#pragma once
// ResolutionAdapter: picks the match axis of the canvas scaler of a root canvas once, when it is
// created, from the screen's aspect: a screen narrower than the scaler's reference resolution
// matches the width (0), any other matches the height (1). It does not adapt again when the
// screen changes. A root canvas without a scaler (stored, or on the same object) is logged and
// left alone; on a canvas that is not a root, or an object without a canvas, it does nothing.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace LumoFramework {

class ResolutionAdapter : public engine::Component {
public:
    engine::CanvasScaler* scaler() const { return m_scaler.Get(); }
    void SetScaler(engine::CanvasScaler* scaler) { m_scaler = scaler; }

    void Awake() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    void Adapt();

    engine::Ref<engine::Canvas> m_canvas;
    engine::Ref<engine::CanvasScaler> m_scaler;
};

}  // namespace LumoFramework
