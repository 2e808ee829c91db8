#pragma once
// UIType: the class of a UI registration record (its kind, its generated base, the class to
// create), as a handle on the engine's type registry (engine/core/TypeInfo.h).
//
// The handle keeps the class's qualified name, not the registration's address: the classes of a
// hot-loaded module unregister when the module goes, and a record that outlives them must read as
// "no such class" rather than point at a freed registration. Two handles are the same class when
// their names are equal, so a handle keys the registry's type map.
//
//     UIType panel = UIType::Of<game::MainPanel>();
//     std::unique_ptr<UIBase> ui = panel.Create();   // none, logged, when it cannot be made
//
// Main thread only, as the registry is.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/TypeInfo.h"

namespace LumoFramework {

class UIBase;

class UIType {
public:
    // No class.
    UIType() = default;
    // The class of a registration; none stays none.
    explicit UIType(const engine::TypeInfo* info);
    // The registered class `T`; none when `T` is not registered.
    template <class T>
    static UIType Of() {
        return UIType(engine::TypeInfo::Of<T>());
    }

    bool IsNone() const { return m_qualifiedName.empty(); }
    explicit operator bool() const { return !IsNone(); }

    const std::string& qualifiedName() const { return m_qualifiedName; }
    // The part after the last dot ("MainPanel"), for log lines; kept even when the class is gone.
    std::string_view name() const;

    // The class's live registration; none for no class, or one that is no longer registered.
    const engine::TypeInfo* info() const;

    // The factory: a new object of the class, seen as a UIBase. None with a logged error when
    // the class is none, no longer registered, has no default constructor or is not a UIBase.
    std::unique_ptr<UIBase> Create() const;

    friend bool operator==(const UIType&, const UIType&) = default;

private:
    std::string m_qualifiedName;
};

}  // namespace LumoFramework

template <>
struct std::hash<LumoFramework::UIType> {
    std::size_t operator()(const LumoFramework::UIType& type) const noexcept {
        return std::hash<std::string>{}(type.qualifiedName());
    }
};
