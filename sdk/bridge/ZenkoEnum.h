#pragma once
// Enumerations of the bridge with their member names.
//
// Log lines and the JSON fallback writer print members by name, and numbers that name no member
// (the enumerations are open: any value of the underlying type may arrive) by their decimal text.
// ZENKO_ENUM declares the enumeration and its name table from one list, so the two never drift.

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace NeboZenkoSDK_Common {

template <class E>
struct EnumEntry {
    E value;
    std::string_view name;
};

// LIST(X) expands X(member, number) once per member.
#define ZENKO_ENUM_MEMBER_(member, number) member = number,
#define ZENKO_ENUM_ENTRY_(member, number) {ZenkoEnumSelf_::member, #member},
#define ZENKO_ENUM(Name, Underlying, LIST)                                                       \
    enum class Name : Underlying { LIST(ZENKO_ENUM_MEMBER_) };                                   \
    constexpr auto EnumEntries(Name) {                                                           \
        using ZenkoEnumSelf_ = Name;                                                             \
        return std::to_array<::NeboZenkoSDK_Common::EnumEntry<Name>>({LIST(ZENKO_ENUM_ENTRY_)}); \
    }

// For long lists numbered from 0 in order: LIST(X) expands X(member) once per member.
#define ZENKO_ENUM_SEQ_MEMBER_(member) member,
#define ZENKO_ENUM_SEQ_ENTRY_(member) {ZenkoEnumSelf_::member, #member},
#define ZENKO_ENUM_SEQ(Name, Underlying, LIST)                        \
    enum class Name : Underlying { LIST(ZENKO_ENUM_SEQ_MEMBER_) };    \
    constexpr auto EnumEntries(Name) {                                \
        using ZenkoEnumSelf_ = Name;                                  \
        return std::to_array<::NeboZenkoSDK_Common::EnumEntry<Name>>( \
            {LIST(ZENKO_ENUM_SEQ_ENTRY_)});                           \
    }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    EnumEntries(e);
};

// The member's name, or "" when the number names no member.
template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
    for (const auto& entry : EnumEntries(value)) {
        if (entry.value == value) return entry.name;
    }
    return {};
}

// The member's name, or the decimal number when it names no member.
template <class E>
requires std::is_enum_v<E> std::string EnumText(E value) {
    if constexpr (NamedEnum<E>) {
        if (auto name = EnumName(value); !name.empty()) return std::string(name);
    }
    return std::to_string(static_cast<std::underlying_type_t<E>>(value));
}

// Reads a member name or a decimal number of the underlying type.
template <class E>
requires std::is_enum_v<E> std::optional<E> EnumParse(std::string_view text) {
    if constexpr (NamedEnum<E>) {
        for (const auto& entry : EnumEntries(E{})) {
            if (entry.name == text) return entry.value;
        }
    }
    std::underlying_type_t<E> number{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, number);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return static_cast<E>(number);
}

}  // namespace NeboZenkoSDK_Common
