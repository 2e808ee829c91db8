#pragma once
// CanvasRenderer: what a UI graphic hands its canvas to draw.
//
// Nothing is drawn, so the renderer keeps what a renderer would be given: the colour, the
// material and the number of vertices of the graphic's last rebuild (Graphic.h: in the UI stage of
// the frame after the graphic changed; a graphic that draws nothing hands over 0 vertices; the
// material is handed over when the graphic's material was marked dirty), its own alpha (a
// toggle fades its check mark with it) and whether it is culled. `GetInheritedAlpha` adds the
// canvas groups above (CanvasGroup.h), so the alpha a pixel would be drawn with is
// color().a * GetAlpha() * GetInheritedAlpha().
//
// A graphic adds one to its object when it is enabled and has none; an object without a graphic
// may carry one too (an input-blocking object lists one beside its blocking graphic).
// Main thread only.

#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

namespace engine {

class CanvasRenderer : public Component {
public:
    Color GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    // The product of the canvas groups' alphas on this object and above.
    float GetInheritedAlpha() const;

    bool cull() const { return m_cull; }
    void SetCull(bool cull) { m_cull = cull; }

    // The material to draw with; none: the default UI material.
    Material* GetMaterial() const { return m_material.Get(); }
    void SetMaterial(Material* material) { m_material = material; }

    // The mesh of the last rebuild, by its size.
    std::size_t vertexCount() const { return m_vertexCount; }
    void SetVertexCount(std::size_t count) { m_vertexCount = count; }
    // Forgets the mesh: nothing is drawn until the next rebuild.
    void Clear() { m_vertexCount = 0; }

private:
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_alpha = 1.0f;
    bool m_cull = false;
    std::size_t m_vertexCount = 0;
    Ref<Material> m_material;
};

}  // namespace engine
