#pragma once
// Internal: state that lives as long as this thread's Player and runs in one of its frame hooks
// (the task loop, the tween manager).
//
// `PerPlayer<T>::Get()` makes the T of the current Player on first use and adds a frame hook at
// `T::kFramePhase` that calls `T::RunFrame()`; the hook holds the T, so the T ends when the
// Player's hooks end (in the Player's destructor, after its scenes are gone). T's destructor
// calls `PerPlayer<T>::Forget(this)` first thing, so that nothing finds it any more.

#include <memory>
#include <vector>

#include "engine/core/Player.h"

namespace engine::detail {

template <class T>
class PerPlayer {
public:
    // None when no Player runs on this thread.
    static T* Get() {
        Player* player = Player::Current();
        if (player == nullptr) return nullptr;
        Registry& registry = TheRegistry();
        if (registry.lastPlayer == player) return registry.last;
        for (const Entry& entry : registry.entries) {
            if (entry.player == player) return Remember(registry, entry);
        }
        auto state = std::make_shared<T>();
        registry.entries.push_back({player, state.get()});
        player->AddFrameHook(T::kFramePhase, [state] { state->RunFrame(); });
        return Remember(registry, registry.entries.back());
    }

    static void Forget(const T* state) noexcept {
        Registry& registry = TheRegistry();
        std::erase_if(registry.entries, [state](const Entry& e) { return e.state == state; });
        registry.lastPlayer = nullptr;
        registry.last = nullptr;
    }

private:
    struct Entry {
        Player* player;
        T* state;
    };
    struct Registry {
        std::vector<Entry> entries;
        // The last lookup, so that the usual case (one Player) costs one compare.
        Player* lastPlayer = nullptr;
        T* last = nullptr;
    };

    static T* Remember(Registry& registry, const Entry& entry) {
        registry.lastPlayer = entry.player;
        registry.last = entry.state;
        return entry.state;
    }
    static Registry& TheRegistry() {
        thread_local Registry registry;
        return registry;
    }
};

}  // namespace engine::detail
