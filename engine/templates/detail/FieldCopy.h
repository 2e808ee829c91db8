#pragma once
// Internal: the state of a copy of a live subtree made field by field (Instantiate of a scene
// object). The original's fields are noted (name, address, type) by one visitor and handed to the
// copy's by another, frame by frame for nested values, and references into the original are
// mapped onto the copy. `giveUp` is set wherever the copy through stored data would log or
// refuse something (an unregistered class, a failure of a class's own check, fields visited in
// another order, an exception); the caller then throws the copy away and makes it that way.

#include <cstddef>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine::detail {

class FieldCopy {
public:
    // `from` and `to`: the objects of the original and of the copy, in the same order.
    FieldCopy(const std::vector<const SceneObject*>& from, const std::vector<SceneObject*>& to)
        : m_to(to) {
        m_index.reserve(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) m_index.emplace(from[i], i);
    }

    // The object of the copy that stands where `target` stands in the original; `target` itself
    // when it lies outside.
    Object* Remap(const Object* target) const {
        if (const auto* object = dynamic_cast<const SceneObject*>(target)) {
            const auto found = m_index.find(object);
            if (found != m_index.end()) return m_to[found->second];
        } else if (const auto* component = dynamic_cast<const Component*>(target)) {
            const SceneObject* owner = component->sceneObject();
            const auto found = m_index.find(owner);
            if (found != m_index.end()) {
                for (std::size_t i = 0; i < owner->componentCount(); ++i) {
                    if (owner->GetComponentAt(i) == component) {
                        return m_to[found->second]->GetComponentAt(i);
                    }
                }
            }
        }
        return const_cast<Object*>(target);
    }

    struct Noted {
        std::string name;
        const void* from = nullptr;
        const std::type_info* type = nullptr;
    };
    // Frames of noted fields, one after the other; `used` of them hold fields now (the others
    // keep their name's room for the next ones).
    std::vector<Noted> noted;
    std::size_t used = 0;
    bool giveUp = false;
    // Pieces of the path that the value being copied would have in stored data; deeper than
    // stored data may go, the copy gives up and the stored form refuses it.
    std::size_t depth = 0;

private:
    std::unordered_map<const SceneObject*, std::size_t> m_index;
    const std::vector<SceneObject*>& m_to;
};

}  // namespace engine::detail
