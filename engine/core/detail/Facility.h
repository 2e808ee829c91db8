#pragma once
// Internal: an engine facility of this thread's Player, such as the task loop or the tween
// manager: state that lives as long as the Player and does its work in one stage of every frame
// (FrameStage, Player.h).
//
// A facility class T declares its stage and its frame's work:
//
//     class TweenManager {
//     public:
//         static constexpr FrameStage kStage = FrameStage::Tweens;
//         void RunFrame();
//     };
//     TweenManager* manager = detail::Facility<TweenManager>::Get();
//
// `Get()` makes the T of the current Player on first use and gives it the facility place of
// T::kStage, which runs after the stage's own work and before its frame hooks. Where a facility
// runs therefore depends on its stage alone, never on when it was first used. A stage has one
// facility place; a second class that asks for it is refused with a logged error.
//
// The Player ends its facilities after its scenes and before it stops being current, the task
// loop last (docs/engine-core.md), so a facility that ends can still reach the ones after it.
// `Get()` of a facility that has ended, or is ending, gives none.

#include <memory>

#include "engine/core/Player.h"
#include "engine/core/detail/World.h"

namespace engine::detail {

// Logs that `stage` already has a facility of another class.
void ReportFacilityClash(FrameStage stage);

template <class T>
class Facility {
public:
    // None when no Player runs on this thread, or when its T has ended.
    static T* Get() {
        World* world = CurrentWorld();
        if (world == nullptr) return nullptr;
        FacilityPlace& place = world->facilities[static_cast<std::size_t>(T::kStage)];
        if (place.owner == Tag()) return static_cast<T*>(place.state.get());
        if (place.owner != nullptr) {
            ReportFacilityClash(T::kStage);
            return nullptr;
        }
        if (world->facilitiesEnding) return nullptr;
        auto state = std::make_shared<T>();
        T* made = state.get();
        place.owner = Tag();
        place.state = std::move(state);
        place.run = [](void* facility) { static_cast<T*>(facility)->RunFrame(); };
        return made;
    }

private:
    // One address per facility class, naming the class in its place.
    static const void* Tag() {
        static const char tag = 0;
        return &tag;
    }
};

}  // namespace engine::detail
