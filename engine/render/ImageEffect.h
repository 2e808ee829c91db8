#pragma once
// ImageEffect: the camera's post-render hook. A component that derives from it post-processes the
// images of the camera on its object, in the Rendering stage of the frame (Player.h), after the
// camera has rendered.
//
// `RenderThroughEffects` is the camera's side: the image is put in a temporary texture and handed
// to each enabled effect in component order; each gets the previous one's output as its source,
// and a destination that is a new temporary texture, or for the last one the camera's target
// (none: the screen). What an effect does not blit into its destination is lost, as on a real
// camera. An effect's exception is logged and the chain goes on. An effect that ends its call
// with more temporaries handed out than before it keeps them: that is logged as a warning, once
// per effect, since a temporary kept every frame grows without end.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class SceneObject;

class ImageEffect : public Component {
public:
    // `source` holds the image; write the result into `destination` (none: the screen), usually
    // with Graphics::Blit.
    virtual void OnRenderImage(RenderTexture& source, RenderTexture* destination) = 0;

    // Renders a new image of `width` × `height` through the enabled image effects of `camera`
    // into `target` (none: the screen). Yields the image's number, or 0 when no image could be
    // made (no Player).
    static std::uint64_t RenderThroughEffects(const SceneObject& camera, int width, int height,
                                              RenderTexture* target);

protected:
    ImageEffect() = default;
};

}  // namespace engine
