#pragma once
// Internal: the environment of a Player, the state that Application, Screen and Prefs (and the
// launcher's screen adaptation) present as the process's.
//
// Each Player owns one, so a new Player is a new world: a new run of the program, with the
// defaults again and nothing kept from a Player before it. The facades reach it through
// `CurrentEnvironment()`:
// - on a thread with a Player: that Player's;
// - on another thread: the newest live Player's (work threads of the program read the settings
//   of the program they serve);
// - with no Player alive at all: a pending environment, which the next Player takes over. A
//   program sets its application values and opens its preferences this way before its Player
//   starts.
//
// An environment is made of parts, one per class, each made on first use; a part a caller holds
// stays alive while held, even when its Player ends meanwhile on another thread.

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
class Player;
}

namespace engine::detail {

class Environment {
public:
    Environment() = default;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // The part of class T, made on first use.
    template <class T>
    std::shared_ptr<T> Part() {
        static const char tag = 0;
        std::lock_guard lock(m_mutex);
        for (const auto& [owner, part] : m_parts) {
            if (owner == &tag) return std::static_pointer_cast<T>(part);
        }
        auto made = std::make_shared<T>();
        m_parts.emplace_back(&tag, made);
        return made;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> m_parts;
};

// The environment the facades act on now (see above); never none.
std::shared_ptr<Environment> CurrentEnvironment();

template <class T>
std::shared_ptr<T> CurrentPart() {
    return CurrentEnvironment()->Part<T>();
}

// For the Player: takes over the pending environment as `player`'s (a fresh one is pending
// after it), and gives it up when the player ends.
std::shared_ptr<Environment> BeginEnvironment(const Player& player);
void EndEnvironment(const Player& player);

}  // namespace engine::detail
