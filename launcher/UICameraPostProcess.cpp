/*
 * Records the camera's source texture in CurrentRt by reference, with no pixel copy, then blits it
 * to the destination.
 */
#include "launcher/UICameraPostProcess.h"

#include "engine/core/TypeInfo.h"

void UICameraPostProcess::OnRenderImage(engine::RenderTexture& source,
                                        engine::RenderTexture* destination) {
    CurrentRt = &source;
    engine::Graphics::Blit(&source, destination);
}

STG_REGISTER_TYPE(UICameraPostProcess, engine::ImageEffect, "UICameraPostProcess");
