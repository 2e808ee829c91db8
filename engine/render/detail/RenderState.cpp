/*
 * Owns, for one Player, the objects made through Create or AddShader and the pool of temporary
 * render textures. Held objects sit in a map by handle index; a delayed destroy queues the handle
 * for RunFrame, an immediate one deletes at once. Temporaries are outside that map: they move
 * between a handed-out and a released list, owned by the pool in both, so Destroy answers false
 * for them.
 */
#include "engine/render/detail/RenderState.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/detail/Facility.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace engine::detail {

namespace {

// Released temporaries kept for reuse; beyond this the oldest goes.
constexpr std::size_t kKeptTemporaries = 8;

// Index 2 with generation 5 gives 0x0000000200000005. The generation keeps a later object that
// reuses an index from being taken for the earlier one.
std::uint64_t HandleKey(ObjectHandle handle) {
    return (std::uint64_t{handle.index} << 32) | handle.generation;
}

}  // namespace

RenderState* RenderState::Current() {
    return Facility<RenderState>::Get();
}

void ReportNoPlayer(std::string_view what) {
    Log::Error(std::string(what) + " needs a running Player");
}

RenderState::~RenderState() {
    if (!m_handedOut.empty()) {
        Log::Warning(std::to_string(m_handedOut.size()) +
                     " temporary render textures were never released");
    }
}

bool RenderState::Destroy(const Object& object, bool immediate) {
    const ObjectHandle handle = object.handle();
    const auto found = m_held.find(handle.index);
    // The index finds the entry and the address confirms that it is this very object.
    if (found == m_held.end() || found->second.get() != &object) return false;
    if (immediate) {
        // Moved out first: the object's destructor may reach this state again.
        std::unique_ptr<Object> doomed = std::move(found->second);
        m_held.erase(found);
    } else if (std::find(m_pendingDestroys.begin(), m_pendingDestroys.end(), handle) ==
               m_pendingDestroys.end()) {
        m_pendingDestroys.push_back(handle);
    }
    return true;
}

void RenderState::RunFrame() {
    if (m_pendingDestroys.empty()) return;
    // The queue is taken over before anything is deleted, so requests made by destructors wait for
    // the next RunFrame. Handles that no longer resolve are skipped.
    const std::vector<ObjectHandle> pending = std::move(m_pendingDestroys);
    m_pendingDestroys.clear();
    for (const ObjectHandle handle : pending) {
        if (const Object* object = ResolveHandle(handle)) Destroy(*object, true);
    }
}

Shader* RenderState::FindShader(std::string_view name) const {
    const auto found = std::find_if(m_shaders.begin(), m_shaders.end(),
                                    [name](const Shader* s) { return s->name() == name; });
    return found != m_shaders.end() ? *found : nullptr;
}

Shader* RenderState::AddShader(std::string name, int passCount) {
    if (Shader* known = FindShader(name)) {
        Log::Error("Shader.Add: a shader named \"" + name + "\" is already known");
        return known;
    }
    // make_unique cannot reach the private constructor, so new is spelled out here.
    Shader* shader = Hold(std::unique_ptr<Shader>(new Shader(std::move(name), passCount)));
    m_shaders.push_back(shader);
    return shader;
}

RenderTexture* RenderState::GetTemporary(int width, int height, int depthBuffer) {
    // Clamped as in the constructor, before the search: a request for 0 x 0 has to match a
    // released 1 x 1 texture.
    width = std::max(width, 1);
    height = std::max(height, 1);
    depthBuffer = std::max(depthBuffer, 0);
    // The search starts at the front, so of several matches the one released longest ago is
    // reused.
    const auto reusable = std::find_if(m_released.begin(), m_released.end(), [&](const auto& t) {
        return t->width() == width && t->height() == height && t->depth() == depthBuffer;
    });
    std::unique_ptr<RenderTexture> texture;
    if (reusable != m_released.end()) {
        texture = std::move(*reusable);
        m_released.erase(reusable);
        texture->SetFilterMode(FilterMode::Bilinear);
    } else {
        texture = std::make_unique<RenderTexture>(width, height, depthBuffer, "TempBuffer");
    }
    m_handedOut.push_back(std::move(texture));
    return m_handedOut.back().get();
}

bool RenderState::ReleaseTemporary(const RenderTexture& texture) {
    const auto found = std::find_if(m_handedOut.begin(), m_handedOut.end(),
                                    [&texture](const auto& t) { return t.get() == &texture; });
    if (found == m_handedOut.end()) return false;
    m_released.push_back(std::move(*found));
    m_handedOut.erase(found);
    // The ninth texture goes to the back and the front one is deleted, so the one just released is
    // not the one dropped.
    if (m_released.size() > kKeptTemporaries) m_released.erase(m_released.begin());
    return true;
}

bool RenderState::FirstLeakWarning(const Object& effect) {
    // insert tells whether the key was new.
    return m_leakWarned.insert(HandleKey(effect.handle())).second;
}

}  // namespace engine::detail
