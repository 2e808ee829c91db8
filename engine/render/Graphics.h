#pragma once
// Graphics::Blit, and the record of what each blit drew.
//
// A blit without a material copies the source's image number into the destination. A blit with a
// material draws: the destination gets a new image number. Either way, every BlitRecorder alive on
// the thread gets a record of the blit with a copy of the material's values as they were at the
// draw, so a test can check what each pass of an effect used:
//
//     engine::BlitRecorder blits;
//     camera->Render();
//     EXPECT_EQ(blits.records()[1].pass, 0);
//     EXPECT_EQ(blits.records()[1].values.GetFloat("_BlurSize"), 1.0f);
//
// None as the destination is the screen, which keeps nothing. None as the source draws nothing.
// A pass is a shader pass number, or -1 for every pass; a pass the shader does not have is refused
// with a logged error and draws nothing. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

namespace engine {

struct BlitRecord {
    Ref<RenderTexture> source;
    std::uint64_t sourceImage = 0;
    Ref<RenderTexture> destination;  // none when the destination was the screen
    bool toScreen = false;
    Ref<Material> material;  // none for a copy
    std::string shader;      // the material's shader name; empty for a copy
    int pass = -1;
    MaterialValues values;    // the material's values at the draw
    std::uint64_t image = 0;  // what the destination holds after the blit
};

namespace Graphics {
void Blit(const RenderTexture* source, RenderTexture* destination);
void Blit(const RenderTexture* source, RenderTexture* destination, Material* material,
          int pass = -1);
}  // namespace Graphics

// Collects the records of the blits on its thread while it lives.
class BlitRecorder {
public:
    BlitRecorder();
    ~BlitRecorder();
    BlitRecorder(const BlitRecorder&) = delete;
    BlitRecorder& operator=(const BlitRecorder&) = delete;

    const std::vector<BlitRecord>& records() const { return m_records; }
    void Clear() { m_records.clear(); }

private:
    friend void Graphics::Blit(const RenderTexture*, RenderTexture*, Material*, int);

    std::vector<BlitRecord> m_records;
};

}  // namespace engine
