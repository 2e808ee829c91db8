#pragma once
// UIPanelSplitData: the view layout of a panel template, stored in its UIBindCDETable and read by
// the panel's view hosting. Each view parent is a rectangle named after its view with the suffix
// "Parent": the common views already stand inside the template, the created ones are made on
// demand, the pop-up ones go under AllPopupViewParent.
//
// Stored form: {"Panel": ref, "AllViewParent": ref, "AllCommonView": [ref], "AllCreateView": [ref],
// "AllPopupViewParent": ref, "AllPopupView": [ref]} (docs/templates.md for references).

#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class FieldVisitor;
}

namespace LumoFramework {

struct UIPanelSplitData {
    engine::Ref<engine::SceneObject> Panel;
    engine::Ref<engine::RectTransform> AllViewParent;
    std::vector<engine::Ref<engine::RectTransform>> AllCommonView;
    std::vector<engine::Ref<engine::RectTransform>> AllCreateView;
    engine::Ref<engine::RectTransform> AllPopupViewParent;
    std::vector<engine::Ref<engine::RectTransform>> AllPopupView;

    void VisitFields(engine::FieldVisitor& visitor);
};

}  // namespace LumoFramework
