#pragma once
// The one step of every UI setting's setter: store a new value, and say whether it changed, so
// that only a change marks what depends on it.

#include <utility>

namespace engine::detail {

template <class T>
bool SetIfChanged(T& setting, T value) {
    if (setting == value) return false;
    setting = std::move(value);
    return true;
}

}  // namespace engine::detail
