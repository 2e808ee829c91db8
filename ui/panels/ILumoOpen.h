#pragma once
// ILumoOpen: the typed open handlers of a window. A generated window declares which typed
// parameters it takes by implementing one or more forms, each with one OnOpen:
//
//     class ShopView : public ShopViewBase,
//                      public LumoFramework::ILumoOpen<std::int32_t>,
//                      public LumoFramework::ILumoOpen<std::string, LumoFramework::ObjectList*> {
//         engine::Task<bool> OnOpen(std::int32_t tab) override;
//         engine::Task<bool> OnOpen(std::string name, LumoFramework::ObjectList* items) override;
//     };
//
// A typed open (ILumoWindow::Open with one to five arguments, ILumoWindow.h) reaches the form
// whose parameter types equal its own, exactly: no conversion, no base class, no const added or
// taken away. The types of a call are its arguments' types after one normalisation (OpenArg): a
// string literal or a char pointer becomes std::string, since text is always passed as a
// std::string. So `Open("gold")` reaches ILumoOpen<std::string> and `Open(3)` ILumoOpen<int32_t>,
// while `Open(3L)` looks for ILumoOpen<long>. A form's types must be normalised ones (checked when
// the form is declared), so no form can be out of every call's reach.
//
// The packed opens of a panel's views hand their objects over as one ObjectList*, a pooled list
// that goes back to its pool when the open ends: a handler reads it during the open and keeps a
// copy of what it needs. A ParamVo is never a typed parameter: Open(ParamVo*) is its own open with
// its own handler (BaseWindow::OnOpen(ParamVo*)), and so is Open(nullptr).
//
// ILumoOpen<> (no parameters) is the mark that every form carries: each form derives virtually
// from it, so a window with several forms is one ILumoOpen<>, which is what "the window takes
// typed parameters" tests.

#include <cstddef>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/async/Task.h"
#include "engine/core/Value.h"

namespace LumoFramework {

// The list of objects of the packed opens.
using ObjectList = engine::Value::List;

template <class... P>
class ILumoOpen;

// Marks a window that takes typed open parameters.
template <>
class ILumoOpen<> {
public:
    virtual ~ILumoOpen() = default;

protected:
    ILumoOpen() = default;
    ILumoOpen(const ILumoOpen&) = default;
    ILumoOpen& operator=(const ILumoOpen&) = default;
};

namespace detail {

template <class T>
struct OpenArgOf {
    using type = std::remove_cvref_t<T>;
};
template <>
struct OpenArgOf<const char*> {
    using type = std::string;
};
template <>
struct OpenArgOf<char*> {
    using type = std::string;
};
template <std::size_t N>
struct OpenArgOf<const char (&)[N]> {
    using type = std::string;
};
template <std::size_t N>
struct OpenArgOf<char (&)[N]> {
    using type = std::string;
};

}  // namespace detail

// The parameter type under which an argument of type T is looked for.
template <class T>
using OpenArg = typename detail::OpenArgOf<std::remove_cv_t<std::decay_t<T>>>::type;

namespace detail {

// A type that a typed form may take: normalised, and not the ParamVo open's none.
template <class T>
inline constexpr bool kIsOpenParam =
    std::is_same_v<T, OpenArg<T>> && !std::is_same_v<T, std::nullptr_t>;

}  // namespace detail

template <class... P>
class ILumoOpen : public virtual ILumoOpen<> {
    static_assert(sizeof...(P) >= 1 && sizeof...(P) <= 5,
                  "a typed open takes one to five parameters");
    static_assert((detail::kIsOpenParam<P> && ...),
                  "a typed open's parameter is a plain value type (std::string for text)");

public:
    // True when the window accepted the parameters and is open.
    virtual engine::Task<bool> OnOpen(P... params) = 0;
};

namespace detail {

// One typed open's arguments, with the test for the form they belong to: what a window's open
// protocol needs of a call without being a template itself.
class TypedOpen {
public:
    virtual ~TypedOpen() = default;
    // The window's form with exactly these parameter types, or none.
    virtual ILumoOpen<>* Find(ILumoOpen<>& window) const = 0;
    // Runs OnOpen of `form` (a result of Find) with the arguments, which it moves: once only.
    virtual engine::Task<bool> Invoke(ILumoOpen<>& form) = 0;
};

template <class... P>
class TypedOpenCall final : public TypedOpen {
public:
    template <class... A>
    explicit TypedOpenCall(A&&... args) : m_Args(std::forward<A>(args)...) {}

    ILumoOpen<>* Find(ILumoOpen<>& window) const override {
        return dynamic_cast<ILumoOpen<P...>*>(&window);
    }
    engine::Task<bool> Invoke(ILumoOpen<>& form) override {
        auto& typed = dynamic_cast<ILumoOpen<P...>&>(form);
        return std::apply([&typed](P&... args) { return typed.OnOpen(std::move(args)...); },
                          m_Args);
    }

private:
    std::tuple<P...> m_Args;
};

// The call of Open(args...), its types normalised.
template <class... A>
std::unique_ptr<TypedOpen> MakeTypedOpen(A&&... args) {
    return std::make_unique<TypedOpenCall<OpenArg<A>...>>(std::forward<A>(args)...);
}

}  // namespace detail

}  // namespace LumoFramework
