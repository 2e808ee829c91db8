#pragma once
// IMaterialModifier: the material-modifier hook of graphics. A component on a graphic's object
// that implements it changes the material the graphic draws with (Graphic::materialForRendering).
// Every modifier is asked, in component order, enabled or not: a modifier that should do nothing
// while disabled checks that itself.

namespace engine {

class Material;

class IMaterialModifier {
public:
    // The material to draw with instead of `baseMaterial` (which may be none); `baseMaterial`
    // itself to change nothing.
    virtual Material* GetModifiedMaterial(Material* baseMaterial) = 0;

protected:
    ~IMaterialModifier() = default;
};

}  // namespace engine
