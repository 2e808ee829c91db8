/*
 * Numbers the image a blit leaves in its destination and appends a record of the draw to the
 * recorders alive on this thread. Recorders enter a thread-local list on construction and leave it
 * on destruction, so Blit needs no reference to them.
 */
#include "engine/render/Graphics.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

// The recorders alive on this thread, oldest first.
thread_local std::vector<BlitRecorder*> t_recorders;

}  // namespace

BlitRecorder::BlitRecorder() {
    t_recorders.push_back(this);
}

BlitRecorder::~BlitRecorder() {
    // Removes by value, so recorders may end in any order.
    std::erase(t_recorders, this);
}

void Graphics::Blit(const RenderTexture* source, RenderTexture* destination) {
    Blit(source, destination, nullptr, -1);
}

void Graphics::Blit(const RenderTexture* source, RenderTexture* destination, Material* material,
                    int pass) {
    if (source == nullptr) return;
    // -1 passes as every pass; with two passes, 0 and 1 are accepted and 2 is refused before the
    // destination changes.
    if (material != nullptr && (pass < -1 || pass >= material->passCount())) {
        Log::Error("Graphics.Blit: the material \"" + material->name() + "\" has no pass " +
                       std::to_string(pass),
                   material);
        return;
    }
    const std::uint64_t image =
        material != nullptr ? RenderTexture::NewImage() : source->contents();
    // Runs before the recorder check, so images move on even when nothing records.
    if (destination != nullptr) destination->SetContents(image);
    if (t_recorders.empty()) return;

    BlitRecord record;
    record.source = const_cast<RenderTexture*>(source);
    record.sourceImage = source->contents();
    record.destination = destination;
    record.toScreen = destination == nullptr;
    record.pass = pass;
    record.image = image;
    if (material != nullptr) {
        record.material = material;
        if (const Shader* shader = material->shader()) record.shader = shader->name();
        record.values = material->values();
    }
    for (BlitRecorder* recorder : t_recorders) recorder->m_records.push_back(record);
}

}  // namespace engine
