#pragma once
// The exception of a typed lookup that finds an entry of another type: a component, a data cell
// or an event asked for as a class it is not. That is a fault of the calling code (generated
// panel code names the class of each entry), so it is raised to the caller instead of being
// logged and answered with none, which would hide it behind the "missing" answer.

#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

namespace LumoBind {

class UIBindTypeMismatch : public std::logic_error {
public:
    // `name` is the entry's name in its table; `found` the class of what it holds; `wanted` the
    // class the caller asked for.
    UIBindTypeMismatch(std::string_view name, const std::type_info& found,
                       const std::type_info& wanted);

    const std::string& entryName() const { return m_name; }

private:
    std::string m_name;
};

namespace detail {
// What a typed lookup gives for the untyped one's `found` entry under `name`: none for none, the
// entry as a `T`, or UIBindTypeMismatch.
template <class T, class Entry>
T* EntryAs(std::string_view name, Entry* found) {
    if (found == nullptr) return nullptr;
    if (auto* typed = dynamic_cast<T*>(found)) return typed;
    throw UIBindTypeMismatch(name, typeid(*found), typeid(T));
}
}  // namespace detail

}  // namespace LumoBind
