#pragma once
// The names of what a pointer ray cast at a screen point hits, front first, through the current
// event system (engine/ui/EventSystem.h). Header only: the tests that use it link the engine's UI.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"

namespace stg_test {

inline std::vector<std::string> HitsAt(engine::Vector2 point) {
    engine::PointerEventData data;
    data.position = point;
    std::vector<engine::RaycastResult> hits;
    engine::EventSystem::current()->RaycastAll(data, hits);
    std::vector<std::string> names;
    for (const auto& hit : hits) names.push_back(hit.gameObject->name());
    return names;
}

}  // namespace stg_test
