#pragma once
// UICameraPostProcess: keeps the last image its camera rendered, for the game to read (a blurred
// backdrop behind a dialog, for instance), and passes the image on unchanged.

#include "engine/core/Ref.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Camera.h"

class UICameraPostProcess : public engine::ImageEffect {
public:
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    // The texture of the last image; a temporary one of the camera, so it reads as none once
    // the camera's pool has let it go.
    engine::Ref<engine::RenderTexture> CurrentRt;
};
