/*
 * Keeps an image in memory as bytes and converts to and from float colours as pixels are set and
 * read. Pixels lie row by row in one vector sized at construction, with (x, y) at index y * width
 * + x. An accepted write clears the uploaded flag, and Apply sets it again. A request to destroy a
 * texture goes to the render state first and to Object only when the state does not hold it.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/detail/RenderState.h"

namespace engine {

namespace {

std::uint8_t ToByte(float channel) {
    // NaN reads as 0, like any value below the range.
    const float clamped = channel > 0.0f ? std::min(channel, 1.0f) : 0.0f;
    // Rounds to the nearest byte: 0.5 gives 127.5, which lround takes to 128, and that reads back
    // as 128/255, about 0.502.
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

float FromByte(std::uint8_t channel) {
    return static_cast<float>(channel) / 255.0f;
}

}  // namespace

Texture::Texture(std::string name, int width, int height)
    : Object(std::move(name)), m_width(std::max(width, 1)), m_height(std::max(height, 1)) {}

void Texture::RequestDestroy(bool immediate) {
    detail::RenderState* state = detail::RenderState::Current();
    if (state == nullptr || !state->Destroy(*this, immediate)) Object::RequestDestroy(immediate);
}

// The sizes are read through this because the parameters of the same names are not clamped: a
// request for 0 x 4 has to allocate 1 x 4 = 4 pixels.
Texture2D::Texture2D(int width, int height, std::string name)
    : Texture(std::move(name), width, height),
      m_pixels(static_cast<std::size_t>(this->width()) * static_cast<std::size_t>(this->height()),
               Pixel{0, 0, 0, 0}) {}

Texture2D* Texture2D::Create(int width, int height, std::string name) {
    return detail::RenderState::Create<Texture2D>("Texture2D.Create", width, height,
                                                  std::move(name));
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    // The row is widened before the multiplication, so the index of a large image is not computed
    // in int.
    const Pixel& p = m_pixels[static_cast<std::size_t>(y) * width() + x];
    return {FromByte(p.r), FromByte(p.g), FromByte(p.b), FromByte(p.a)};
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    // Pixel begins with alpha, while Color ends with it.
    m_pixels[static_cast<std::size_t>(y) * width() + x] = {ToByte(color.a), ToByte(color.r),
                                                           ToByte(color.g), ToByte(color.b)};
    m_uploaded = false;
}

void Texture2D::SetPixels(std::span<const Color> colors) {
    if (colors.size() != m_pixels.size()) {
        Log::Error("Texture2D.SetPixels: " + std::to_string(colors.size()) + " colours for " +
                       std::to_string(m_pixels.size()) + " pixels",
                   this);
        return;
    }
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const Color& c = colors[i];
        m_pixels[i] = {ToByte(c.a), ToByte(c.r), ToByte(c.g), ToByte(c.b)};
    }
    m_uploaded = false;
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> colors;
    colors.reserve(m_pixels.size());
    for (const Pixel& p : m_pixels)
        colors.emplace_back(FromByte(p.r), FromByte(p.g), FromByte(p.b), FromByte(p.a));
    return colors;
}

void Texture2D::Apply() {
    m_uploaded = true;
}

STG_REGISTER_TYPE(engine::Texture, engine::Object, "engine.Texture");
STG_REGISTER_TYPE(engine::Texture2D, engine::Texture, "engine.Texture2D");

}  // namespace engine
