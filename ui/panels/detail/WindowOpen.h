#pragma once
// The open protocol that both kinds of window run (ILumoWindow.h has its table). The window's
// own handlers are protected, so each kind hands them in as `handler`, a call made before the
// protocol first waits. The window may be destroyed while its handler runs: from then on the
// protocol touches nothing of it (no tween) and yields the handler's result.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/core/Value.h"
#include "ui/panels/ILumoOpen.h"

namespace LumoFramework {
class BaseWindow;
class ILumoWindow;
}  // namespace LumoFramework

namespace LumoFramework::detail {

// The texts that differ between panels and views.
struct WindowOpenTexts {
    // Open() on a window with a typed form and without HaveIOpenAllowOpen.
    std::string_view openRefused;
    // Before the resource name in the line of an exception from OnOpen() or OnOpen(param).
    std::string_view errorPrefix;
};

inline constexpr WindowOpenTexts kPanelOpenTexts{
    "当前Panel 有其他IOpen 接口 需要参数传入 不允许直接调用Open", "ResName"};
inline constexpr WindowOpenTexts kViewOpenTexts{
    "当前View 有其他IOpen 接口 需要参数传入 不允许直接调用Open", "ResName="};

using OpenHandler = std::function<engine::Task<bool>()>;

// Open(): `handler` runs the window's OnOpen().
engine::Task<bool> OpenWindow(BaseWindow* window, OpenHandler handler, WindowOpenTexts texts);
// Open(param): `handler` runs the window's OnOpen(param).
engine::Task<bool> OpenWindowWithParam(BaseWindow* window, OpenHandler handler,
                                       WindowOpenTexts texts);
// A typed open: `self` is `window` as a window, whose Open() is the fallback.
engine::Task<bool> OpenWindowTyped(BaseWindow* window, ILumoWindow* self,
                                   std::unique_ptr<TypedOpen> call);

// Open(ParamVo*) on `window` with a pooled holder of `param`, handed back to its pool when the
// open has ended, also by an error. With `backTo`, a list the holder still holds then moves back
// into it, so that a pooled list lent to the open keeps its storage.
engine::Task<bool> OpenWithHolder(ILumoWindow* window, engine::Value param,
                                  ObjectList* backTo = nullptr);

}  // namespace LumoFramework::detail
