#pragma once
// KeepOnSceneLoadSelf: keeps its object (the root of its hierarchy, as the engine does) across
// scene loads from the moment it is created.

#include "engine/core/Component.h"

namespace LumoFramework {

class KeepOnSceneLoadSelf : public engine::Component {
public:
    void Awake() override;
};

}  // namespace LumoFramework
