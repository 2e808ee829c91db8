#pragma once
// Internal: finding components by type without including SceneObject.h in Component.h. `match`
// yields the component as the wanted type, or none; the walks live in SceneObject.cpp.

#include <cstdint>
#include <vector>

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace engine::detail {

using ComponentMatch = void* (*)(Component*);
template <class T>
void* MatchComponent(Component* component) {
    return dynamic_cast<T*>(component);
}
enum class SearchScope : std::uint8_t { Self, SelfAndChildren, SelfAndParents };
void* FindComponent(const SceneObject* start, ComponentMatch match, SearchScope scope,
                    bool includeInactive);
void FindComponents(const SceneObject* start, ComponentMatch match, SearchScope scope,
                    bool includeInactive, void (*sink)(void* out, void* found), void* out);
template <class T>
void AppendFound(void* out, void* found) {
    static_cast<std::vector<T*>*>(out)->push_back(static_cast<T*>(found));
}
template <class T>
T* FirstOf(const SceneObject* start, SearchScope scope, bool includeInactive) {
    return static_cast<T*>(FindComponent(start, &MatchComponent<T>, scope, includeInactive));
}
template <class T>
std::vector<T*> AllOf(const SceneObject* start, SearchScope scope, bool includeInactive) {
    std::vector<T*> found;
    FindComponents(start, &MatchComponent<T>, scope, includeInactive, &AppendFound<T>, &found);
    return found;
}

}  // namespace engine::detail
