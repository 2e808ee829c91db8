#pragma once
// Internal: what the render stand-ins keep per Player (engine/core/detail/Facility.h).
//
// - Objects the engine holds: shaders made known by name, and the materials, textures and render
//   textures made with `Create`. Destroy on one of those is carried out at the end of the frame:
//   the state's facility place is the Destroys stage, after the scene objects of the frame have
//   gone (their OnDestroy may destroy what they made). DestroyImmediate deletes at once.
// - The pool of temporary render textures.
// - The effects already warned about for keeping temporaries (once each).
// Everything held goes when the Player ends; temporaries still handed out then are reported.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Player.h"

namespace engine {
class RenderTexture;
class Shader;
}  // namespace engine

namespace engine::detail {

// Logs that `what` ("Material.Create") was called without a Player.
void ReportNoPlayer(std::string_view what);

class RenderState {
public:
    static constexpr FrameStage kStage = FrameStage::Destroys;

    // The state of this thread's Player, made on first use; none without a Player (or while it
    // ends).
    static RenderState* Current();

    RenderState() = default;
    ~RenderState();
    RenderState(const RenderState&) = delete;
    RenderState& operator=(const RenderState&) = delete;

    // ---- Held objects -------------------------------------------------------------------------
    // A new T held by the current Player's state; none, logged as `what`, without a Player.
    template <class T, class... A>
    static T* Create(std::string_view what, A&&... args) {
        RenderState* state = Current();
        if (state == nullptr) {
            ReportNoPlayer(what);
            return nullptr;
        }
        return state->Hold(std::make_unique<T>(std::forward<A>(args)...));
    }
    template <class T>
    T* Hold(std::unique_ptr<T> object) {
        T* held = object.get();
        m_held.emplace(held->handle().index, std::move(object));
        return held;
    }
    // Destroys `object` if this state holds it (at the end of the frame, or now); false when it
    // does not hold it.
    bool Destroy(const Object& object, bool immediate);
    void RunFrame();

    // ---- Shaders ------------------------------------------------------------------------------
    Shader* FindShader(std::string_view name) const;
    Shader* AddShader(std::string name, int passCount);

    // ---- Temporary render textures ------------------------------------------------------------
    RenderTexture* GetTemporary(int width, int height, int depthBuffer);
    // False when `texture` is not a temporary handed out.
    bool ReleaseTemporary(const RenderTexture& texture);
    std::size_t temporariesInUse() const { return m_handedOut.size(); }

    // True the first time it is asked for this object.
    bool FirstLeakWarning(const Object& effect);

private:
    // By handle index: unique among live objects.
    std::unordered_map<std::uint32_t, std::unique_ptr<Object>> m_held;
    std::vector<ObjectHandle> m_pendingDestroys;  // in the order asked for
    std::vector<Shader*> m_shaders;               // held above; in the order added
    std::vector<std::unique_ptr<RenderTexture>> m_handedOut;
    std::vector<std::unique_ptr<RenderTexture>> m_released;  // oldest first
    std::unordered_set<std::uint64_t> m_leakWarned;          // handles (index and generation)
};

}  // namespace engine::detail
