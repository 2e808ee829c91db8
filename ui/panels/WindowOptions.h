#pragma once
// The option flags of windows (EWindowOption) and of panels (EPanelOption), and the two helpers
// that derived classes build their option values with:
//
//     EWindowOption WindowOption() const override {
//         EWindowOption option = BaseWindow::WindowOption();
//         WindowOptionOptionExt::Set(option, EWindowOption::FirstOpen | EWindowOption::BanTween);
//         return option;
//     }
//
// The framework reads the window flags only through BaseWindow's one-flag properties, so a
// derived class may override a single property instead. Bits 32 to 512 of EWindowOption are not
// assigned: a value carrying them behaves as the same value without them.

#include <cstdint>

namespace LumoFramework {

enum class EWindowOption : std::int32_t {
    None = 0,
    // A typed open on a window without the matching typed open handler falls back to Open().
    CanUseBaseOpen = 1,
    // Open with a parameter holder is refused.
    BanParamOpen = 2,
    // Open() is allowed on a window that has a typed open handler.
    HaveIOpenAllowOpen = 4,
    // The others are hidden or closed only after this window opened successfully.
    FirstOpen = 8,
    // On close the panel below is shown again first, then this one's close tween and handler run.
    LastClose = 16,
    // The window never animates.
    BanTween = 1024,
    // The open tween plays on the first open only.
    BanRepetitionOpenTween = 2048,
    // The close tween plays on the first close only.
    BanRepetitionCloseTween = 4096,
    // The open tween is started and not waited for.
    BanAwaitOpenTween = 8192,
    // The close tween is started and not waited for.
    BanAwaitCloseTween = 16384,
    // A panel re-shown below this one as it closes is shown without its open tween.
    SkipOtherOpenTween = 32768,
    // What this window hides as it opens is hidden without its close tween.
    SkipOtherCloseTween = 65536,
    // As the target of a return home, this panel is shown without its open tween.
    SkipHomeOpenTween = 131072,
    // The window's tweens leave the UI input block off.
    AllowOptionByTween = 262144,
};

enum class EPanelOption : std::int32_t {
    None = 0,
    Container = 1,
    ForeverCache = 2,
    TimeCache = 4,
    DisClose = 8,
    IgnoreBack = 16,
};

namespace detail {
template <class E>
constexpr E OrFlags(E a, E b) {
    return static_cast<E>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
template <class E>
constexpr E AndFlags(E a, E b) {
    return static_cast<E>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
template <class E>
constexpr E ComplementFlags(E a) {
    return static_cast<E>(~static_cast<std::int32_t>(a));
}
// True when every bit of `flag` is set in `value`.
template <class E>
constexpr bool HasFlag(E value, E flag) {
    return AndFlags(value, flag) == flag;
}
}  // namespace detail

constexpr EWindowOption operator|(EWindowOption a, EWindowOption b) {
    return detail::OrFlags(a, b);
}
constexpr EWindowOption operator&(EWindowOption a, EWindowOption b) {
    return detail::AndFlags(a, b);
}
constexpr EWindowOption operator~(EWindowOption a) {
    return detail::ComplementFlags(a);
}
constexpr EPanelOption operator|(EPanelOption a, EPanelOption b) {
    return detail::OrFlags(a, b);
}
constexpr EPanelOption operator&(EPanelOption a, EPanelOption b) {
    return detail::AndFlags(a, b);
}
constexpr EPanelOption operator~(EPanelOption a) {
    return detail::ComplementFlags(a);
}

namespace detail {
// Set and Unset of one flag type.
template <class E>
struct OptionExt {
    OptionExt() = delete;
    // Sets the bits of `option` in `owner`.
    static void Set(E& owner, E option) { owner = OrFlags(owner, option); }
    // Clears the bits of `option` in `owner`.
    static void Unset(E& owner, E option) { owner = AndFlags(owner, ComplementFlags(option)); }
};
}  // namespace detail

struct WindowOptionOptionExt : detail::OptionExt<EWindowOption> {};
struct PanelOptionExt : detail::OptionExt<EPanelOption> {};

}  // namespace LumoFramework
