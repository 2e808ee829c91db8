/*
 * Picks the environment a caller shares: the current world's, else the newest live Player's, else
 * a pending one made on demand. The next Player to begin adopts the pending one, so whatever was
 * put there earlier carries over. One mutex guards both the live list and the pending entry.
 */
#include "engine/core/detail/Environment.h"

#include <algorithm>

#include "engine/core/detail/World.h"

namespace engine::detail {
namespace {

struct Environments {
    std::mutex mutex;
    // The environments of the live Players, oldest first.
    std::vector<std::pair<const Player*, std::shared_ptr<Environment>>> live;
    std::shared_ptr<Environment> pending;
};

// Never destroyed, so that a call from another static object's destructor is safe.
Environments& TheEnvironments() {
    static auto* environments = new Environments;
    return *environments;
}

}  // namespace

std::shared_ptr<Environment> CurrentEnvironment() {
    if (const World* world = CurrentWorld(); world != nullptr && world->environment != nullptr) {
        return world->environment;
    }
    Environments& all = TheEnvironments();
    std::lock_guard lock(all.mutex);
    if (!all.live.empty()) return all.live.back().second;
    if (all.pending == nullptr) all.pending = std::make_shared<Environment>();
    return all.pending;
}

std::shared_ptr<Environment> BeginEnvironment(const Player& player) {
    Environments& all = TheEnvironments();
    std::lock_guard lock(all.mutex);
    // Taking the pending one empties it, so a second Player gets a fresh environment.
    std::shared_ptr<Environment> taken = std::move(all.pending);
    if (taken == nullptr) taken = std::make_shared<Environment>();
    all.pending.reset();
    all.live.emplace_back(&player, taken);
    return taken;
}

void EndEnvironment(const Player& player) {
    Environments& all = TheEnvironments();
    std::lock_guard lock(all.mutex);
    // Matching by address lets Players end in any order: with A then B live, ending A leaves B's
    // current.
    std::erase_if(all.live, [&](const auto& entry) { return entry.first == &player; });
}

}  // namespace engine::detail
