#pragma once
// Scratch lists that live until the end of the current frame. Main thread only.
//
// AutoListPool<T>::Get() hands out an empty list that the caller may use until the next
// late-frame sweep and must not keep: the sweep empties every list handed out since the last one
// and hands them out again. The pool owns the lists; Get() returns a reference.
//
// The sweep is AutoListPool<>::LateUpdateRecycle(), run by the late update of the AutoListPool<>
// component. When a player starts, before its first scene, a scene-load handler is registered;
// at every scene load it places a hidden scene object "AutoListPool" carrying that component in
// the loaded scene (it goes with the scene). The sweep is cheap in a frame in which no scratch
// list was taken, and runs once per frame however many such objects there are.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Scene;
}

namespace LumoFramework {

template <class T = void>
class AutoListPool;

// The shared part: every per-type pool ever made, and whether one handed out a list since the
// last sweep; and the component whose late update sweeps.
template <>
class AutoListPool<void> final : public engine::Component {
public:
    void LateUpdate() override { LateUpdateRecycle(); }

    // The scene-load handler: places the hidden sweeping object in the active scene.
    static void OnSceneLoaded(engine::Scene& scene);

    class Recycler {
    public:
        virtual ~Recycler() = default;
        virtual void Recycle() = 0;
        bool Dirty = false;
    };

    // Recycles every dirty per-type pool when any list was handed out since the last call.
    static void LateUpdateRecycle();

    // For the per-type pools.
    static void AddRecycler(Recycler* recycler);
    static void MarkDirty() { g_dirty = true; }

private:
    static std::vector<Recycler*>& Recyclers();
    static bool g_dirty;
};

template <class T>
class AutoListPool {
public:
    static std::vector<T>& Get() { return Pool().Get(); }

private:
    class ListPool : public AutoListPool<>::Recycler {
    public:
        ListPool() { m_pool.reserve(5); }

        std::vector<T>& Get() {
            if (m_index == m_pool.size()) m_pool.push_back(std::make_unique<std::vector<T>>());
            std::vector<T>& list = *m_pool[m_index];
            ++m_index;
            Dirty = true;
            AutoListPool<>::MarkDirty();
            list.clear();
            return list;
        }

        void Recycle() override {
            if (m_index == 0) return;
            for (auto& list : m_pool) list->clear();
            m_index = 0;
            Dirty = false;
        }

    private:
        // Lists are held by pointer so that a handed-out reference survives the vector growing.
        std::vector<std::unique_ptr<std::vector<T>>> m_pool;
        std::size_t m_index = 0;
    };

    // Made on first use and registered with the shared recycler list; never destroyed, like the
    // list that refers to it.
    static ListPool& Pool() {
        static ListPool* g_pool = [] {
            auto* pool = new ListPool();
            AutoListPool<>::AddRecycler(pool);
            return pool;
        }();
        return *g_pool;
    }
};

}  // namespace LumoFramework
