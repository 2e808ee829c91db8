/*
 * Creates UI rectangles and returns their placement to defaults. AutoReset chooses by the anchors
 * between a full reset and a scale-only one, then clears local position and rotation in both
 * cases. The reset methods use the rectangle without a null test, so callers must pass a real one.
 */
#include "ui/panels/LumoRectFactory.h"

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace LumoFramework {

engine::RectTransform* LumoRectFactory::CreateUIRect(engine::RectTransform* parent) {
    engine::SceneObject* object = engine::SceneObject::CreateUI("New Object");
    if (object == nullptr) return nullptr;  // no Player runs: logged by the engine
    auto* rect = object->GetComponent<engine::RectTransform>();
    if (parent != nullptr) rect->SetParent(parent, true);
    return rect;
}

void LumoRectFactory::ResetToFullScreen(engine::RectTransform* rect) {
    // The order matters: each setter works on the rectangle the previous ones left.
    rect->SetAnchorMin(engine::Vector2::zero);
    rect->SetAnchorMax(engine::Vector2::one);
    rect->SetAnchoredPosition3D(engine::Vector3::zero);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetOffsetMax(engine::Vector2::zero);
    rect->SetOffsetMin(engine::Vector2::zero);
    rect->SetSizeDelta(engine::Vector2::zero);
    rect->SetLocalEulerAngles(engine::Vector3::zero);
    rect->SetLocalScale(engine::Vector3::one);
}

void LumoRectFactory::ResetLocalPosAndRot(engine::RectTransform* rect) {
    rect->SetLocalPosition(engine::Vector3::zero);
    rect->SetLocalRotation(engine::Quaternion::identity);
}

// The anchors must match exactly: (0,0) to (1,1) takes the full reset, while a maximum of (1,0.5)
// only has its scale set to one and keeps its anchors, pivot and size.
void LumoRectFactory::AutoReset(engine::RectTransform* rect) {
    if (rect->anchorMax() == engine::Vector2::one && rect->anchorMin() == engine::Vector2::zero) {
        ResetToFullScreen(rect);
    } else {
        rect->SetLocalScale(engine::Vector3::one);
    }
    ResetLocalPosAndRot(rect);
}

}  // namespace LumoFramework
