#pragma once
// Shader: the stand-in of a shader asset, found by name.
//
// Nothing is drawn, so a shader is its name and its number of passes. Shaders are assets of the
// game: whoever loads them makes them known with `Add`, and `Find` finds them for as long as the
// Player runs. The keywords and properties a material of the shader uses are the material's
// (Material.h); the shader does not list them. Main thread only.

#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

namespace detail {
class RenderState;
}

class Shader final : public Object {
public:
    // The shader made known under `name`; none when there is none (or no Player runs).
    static Shader* Find(std::string_view name);
    // Makes a shader with `passCount` passes (at least 1) known to Find for the rest of this
    // Player's life. A second shader of a known name is refused with a logged error and the first
    // one is returned. None without a Player.
    static Shader* Add(std::string name, int passCount = 1);

    int passCount() const { return m_passCount; }

private:
    friend class detail::RenderState;

    Shader(std::string name, int passCount);

    int m_passCount;
};

}  // namespace engine
