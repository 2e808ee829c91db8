#pragma once
// UIBlock: an invisible graphic that catches every pointer event on its rectangle (the panel
// manager's input block). It is always a ray-cast target, whatever its stored setting or a caller
// says; every point of its rectangle is a hit; it draws nothing, so it never marks itself for a
// rebuild and its mesh is empty.
//
// UIBlockPolygon catches them only inside the 2D polygon collider of its object, taken on first
// use (the 2D physics is then stepped by 0 seconds, so that the shape is current): without an
// event camera the screen point is tested as a world point; with one, the point where the screen
// point meets the block's rectangle plane is tested by its x and y (no such point: no hit). No
// collider: no hit.

#include <cstddef>

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PolygonCollider2D.h"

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

class UIBlockPolygon : public UIBlock {
public:
    engine::PolygonCollider2D* polygon() const;

    bool IsRaycastLocationValid(engine::Vector2 screenPoint,
                                const engine::Camera* eventCamera) const override;

private:
    mutable engine::Ref<engine::PolygonCollider2D> m_polygon;
};

}  // namespace LumoFramework
