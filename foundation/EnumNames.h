#pragma once
// Enumerations by name. C++ has no enum reflection, so an enumeration that is parsed or printed
// by name declares its name table once, right after the enum, as a specialisation of EnumNames:
//
//   enum class EColor { Red = 0, Green = 1 };
//   template <>
//   struct EnumNames<EColor> {
//       static constexpr EnumEntry<EColor> Items[] = {{EColor::Red, "Red"}, {EColor::Green,
//       "Green"}};
//   };
//
// (outside namespace LumoFramework write `struct LumoFramework::EnumNames<EColor>`). Names are
// matched exactly and case-sensitively; an enumeration without a table does not compile where a
// name is needed.

#include <optional>
#include <string_view>
#include <type_traits>

namespace LumoFramework {

template <class E>
struct EnumEntry {
    E Value;
    std::string_view Name;
};

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::Items;
};

template <NamedEnum E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& entry : EnumNames<E>::Items) {
        if (entry.Name == name) return entry.Value;
    }
    return std::nullopt;
}

// The first name listed for `value`; empty when the table has none.
template <NamedEnum E>
constexpr std::string_view EnumToName(E value) {
    for (const auto& entry : EnumNames<E>::Items) {
        if (entry.Value == value) return entry.Name;
    }
    return {};
}

}  // namespace LumoFramework
