#pragma once
// Sprite: the stand-in of an image asset. Nothing is drawn, so a sprite is its name and its size
// in pixels, which is what images read (their native size).
//
// Stored form: a JSON object {"size": [width, height]}; the name comes from whoever loads it
// (the file name without its extensions).

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/templates/Asset.h"

namespace engine {

class Sprite final : public Asset {
public:
    Sprite(std::string name, Vector2 size) : Asset(std::move(name)), m_size(size) {}

    // None, with an error naming `source`, when the bytes are not a stored sprite.
    static std::unique_ptr<Sprite> FromBytes(std::string_view bytes, std::string name,
                                             std::string_view source);

    Vector2 size() const { return m_size; }
    // The whole image: (0, 0, width, height).
    Rect rect() const { return {0.0f, 0.0f, m_size.x, m_size.y}; }

private:
    Vector2 m_size;
};

}  // namespace engine
