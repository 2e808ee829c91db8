#pragma once
// The interfaces through which windows are opened and closed: ILumoWindow for every window,
// ILumoPanel (ILumoPanel.h) and ILumoView to tell the two kinds apart. BasePanel and BaseView
// implement them with one open protocol:
//
//   | call               | handler reached                  | refused (logged, false) when |
//   |--------------------|----------------------------------|---------------------------------------|
//   | Open()             | OnOpen()                         | the window has a typed form
//   (ILumoOpen| |                    |                                  | <P...>) and not
//   HaveIOpenAllowOpen    | | Open(param)        | OnOpen(ParamVo*)                 | BanParamOpen
//   (the window stays as it  | |                    |                                  | was, not
//   shown)                       | | Open(a, ...), 1..5 | the form of exactly those types  | no
//   such form and not CanUseBaseOpen;  | |                    | (ILumoOpen.h), else Open()       |
//   with it, whatever Open() refuses      |
//
// Every open first shows the window (except a refused Open(param)); a handler that succeeds is
// followed by the window's open tween gate. The result is the handler's: false leaves the window
// shown, and hiding or closing a window that failed to open is its caller's business. An
// exception from a handler is logged with the window's resource name and the open yields false;
// none reaches the caller. Two opens of one window interleave at their awaits.

#include <memory>
#include <utility>

#include "engine/async/Task.h"
#include "foundation/ParamVo.h"
#include "ui/panels/ILumoOpen.h"
#include "ui/panels/WindowOptions.h"

namespace LumoFramework {

class ILumoWindow {
public:
    virtual ~ILumoWindow() = default;

    virtual engine::Task<bool> Open() = 0;
    // The caller keeps `param`.
    virtual engine::Task<bool> Open(ParamVo* param) = 0;
    // A typed open of one to five parameters; `Open(nullptr)` is the ParamVo open.
    template <class... A>
    requires(sizeof...(A) >= 1 && sizeof...(A) <= 5 &&
             (detail::kIsOpenParam<OpenArg<A>> && ...)) engine::Task<bool> Open(A... args) {
        return OpenTyped(detail::MakeTypedOpen(std::move(args)...));
    }

    virtual EWindowOption WindowOption() const = 0;
    virtual bool ActiveSelf() const = 0;
    // Starts the window's close and does not wait for it; `ignoreElse` leaves the panels below a
    // closing panel as they are (a view has none).
    virtual void Close(bool tween = true, bool ignoreElse = false) = 0;

protected:
    ILumoWindow() = default;
    ILumoWindow(const ILumoWindow&) = default;
    ILumoWindow& operator=(const ILumoWindow&) = default;

    // The typed open of `call`'s arguments.
    virtual engine::Task<bool> OpenTyped(std::unique_ptr<detail::TypedOpen> call) = 0;
};

// Marks a view.
class ILumoView : public ILumoWindow {};

}  // namespace LumoFramework
