#pragma once
// LumoReleaseInstantiate: the mark of a plain copy of a UI template (LumoFactory adds it to what
// it instantiates without a UI class). When the copy is destroyed, its template's reference goes
// back (LumoFactory::Destroy). A copy that was never active in the hierarchy gets no destroy hook
// (engine/core/LifeCycle.h), so it keeps its reference.

#include "engine/core/Component.h"

namespace LumoFramework {

class LumoReleaseInstantiate final : public engine::Component {
public:
    void OnDestroy() override;
};

}  // namespace LumoFramework
