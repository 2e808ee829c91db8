#pragma once
// UIBlock: an invisible graphic that catches every pointer event on its rectangle (the panel
// manager's input block). It is always a ray-cast target, whatever its stored setting or a caller
// says; every point of its rectangle is a hit; it draws nothing, so it never marks itself for a
// rebuild and its mesh is empty.

#include <cstddef>

#include "engine/ui/Graphic.h"

namespace LumoFramework {

class UIBlock : public engine::Graphic {
public:
    UIBlock() = default;

    bool raycastTarget() const override { return true; }
    void SetRaycastTarget(bool /*target*/) override {}

    void SetAllDirty() override {}
    void SetLayoutDirty() override {}
    void SetVerticesDirty() override {}
    void SetMaterialDirty() override {}

protected:
    std::size_t PopulateMesh() const override { return 0; }
};

}  // namespace LumoFramework
