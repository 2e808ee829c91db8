#pragma once
// LumoClickEffect: press feedback. A pointer down scales the target (its own rectangle unless one
// is stored) to `scaleValue` times its resting scale over `scaleTime` seconds, unless the button
// on the same object is disabled or not interactable by its own setting; a pointer up, whatever
// the button says, stops the target's tweens where they are and scales it back to the resting
// scale over `popTime` seconds. Both tweens use `ease`. The resting scale is the target's scale
// when the component is created; destroying the component stops the target's tweens.
//
// `ease` is stored as the number of engine::Ease (OutElastic by default).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"

namespace LumoFramework {

class LumoClickEffect : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
public:
    engine::RectTransform* targetTsf() const { return m_targetTsf.Get(); }
    engine::Vector3 targetScale() const { return m_targetScale; }
    engine::Vector3 atScale() const { return m_atScale; }

    float scaleValue = 0.9f;
    float scaleTime = 0.0f;
    float popTime = 0.0f;
    engine::Ease ease = engine::Ease::OutElastic;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    void Awake() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    engine::Ref<engine::RectTransform> m_targetTsf;
    engine::Ref<engine::Button> m_button;
    engine::Vector3 m_targetScale;
    engine::Vector3 m_atScale;
};

}  // namespace LumoFramework
