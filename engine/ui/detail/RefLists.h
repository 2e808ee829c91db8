#pragma once
// Internal: lists of live objects in the order they joined, each object once; a removal also
// drops the entries of objects gone meanwhile.

#include <algorithm>
#include <vector>

#include "engine/core/Ref.h"

namespace engine::detail {

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& object) {
    const Ref<T> ref(&object);
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, const T& object) {
    const Ref<T> ref(const_cast<T*>(&object));
    std::erase_if(list, [&](const Ref<T>& each) { return each == ref || !each; });
}

}  // namespace engine::detail
