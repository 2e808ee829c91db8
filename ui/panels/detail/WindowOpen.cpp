/*
 * Runs a window's open handler and reduces its outcome to a bool. The plain, parameter and typed
 * opens each show the window, check that this way of opening is permitted and prepare the text for
 * an error line. They then share HandlerThenTween, which awaits RunHandler and plays the open
 * tween only after success. OpenWithHolder instead calls the window's own Open with a pooled
 * holder around the value.
 */
#include "ui/panels/detail/WindowOpen.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "foundation/ParamVo.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/ILumoWindow.h"

namespace LumoFramework::detail {

namespace {

// Awaits the handler; an exception from it, when called or while it runs, is logged as
// `prefix` + resource name + ", err=" + message, and the open fails.
engine::Task<bool> RunHandler(OpenHandler handler, std::string errorLead) {
    std::exception_ptr failure;
    try {
        engine::Task<bool> opening = handler();
        co_return co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    engine::Log::Error(errorLead + ", err=" + engine::detail::ExceptionText(failure));
    co_return false;
}

// The handler, then on success the open tween gate, if the window is still there.
engine::Task<bool> HandlerThenTween(engine::Ref<BaseWindow> window, OpenHandler handler,
                                    std::string errorLead) {
    const bool opened = co_await RunHandler(std::move(handler), std::move(errorLead));
    // A handler that yields false or throws skips the tween, but nothing here hides the window
    // again, so the caller must deal with a failed open.
    if (opened && window.Get() != nullptr) co_await window->InternalOnWindowOpenTween(true);
    co_return opened;
}

}  // namespace

engine::Task<bool> OpenWindow(BaseWindow* window, OpenHandler handler, WindowOpenTexts texts) {
    window->SetActive(true);
    if (!window->WindowHaveIOpenAllowOpen() && dynamic_cast<ILumoOpen<>*>(window) != nullptr) {
        engine::Log::Error(texts.openRefused);
        co_return false;
    }
    // The error text is built while the window surely exists, because the handler may destroy it
    // before the text is needed.
    std::string lead(texts.errorPrefix);
    lead += window->UIResName();
    co_return co_await HandlerThenTween(window, std::move(handler), std::move(lead));
}

engine::Task<bool> OpenWindowWithParam(BaseWindow* window, OpenHandler handler,
                                       WindowOpenTexts texts) {
    // This check comes before SetActive, so a refused call leaves the window's active state
    // untouched; the other two opens show the window first.
    if (window->WindowBanParamOpen()) {
        engine::Log::Error("当前禁止使用ParamOpen 请检查");
        co_return false;
    }
    window->SetActive(true);
    std::string lead(texts.errorPrefix);
    lead += window->UIResName();
    co_return co_await HandlerThenTween(window, std::move(handler), std::move(lead));
}

engine::Task<bool> OpenWindowTyped(BaseWindow* window, ILumoWindow* self,
                                   std::unique_ptr<TypedOpen> call) {
    window->SetActive(true);
    auto* marked = dynamic_cast<ILumoOpen<>*>(window);
    ILumoOpen<>* form = marked != nullptr ? call->Find(*marked) : nullptr;
    if (form != nullptr) {
        // This frame owns the call, and so the arguments, until the handler has ended.
        TypedOpen* arguments = call.get();
        OpenHandler handler = [arguments, form] { return arguments->Invoke(*form); };
        std::string lead = "ResName" + window->UIResName();
        co_return co_await HandlerThenTween(window, std::move(handler), std::move(lead));
    }
    if (window->WindowCanUseBaseOpen()) co_return co_await self->Open();
    engine::Log::Error("当前传入的参数不支持 并未实现这个打开方式 且不允许使用基础Open打开 请检查");
    co_return false;
}

engine::Task<bool> OpenWithHolder(ILumoWindow* window, engine::Value param, ObjectList* backTo) {
    struct PutBack {
        std::unique_ptr<ParamVo> holder;
        ObjectList* backTo;
        ~PutBack() {
            if (backTo != nullptr) {
                // The list has to be moved out before Put gives the holder away. If the holder no
                // longer contains a list, backTo keeps what it has. backTo must stay valid until
                // this task has ended.
                if (auto* list = holder->Data.TryGet<ObjectList>()) *backTo = std::move(*list);
            }
            ParamVo::Put(std::move(holder));
        }
    } taken{ParamVo::Get(), backTo};
    taken.holder->Data = std::move(param);
    engine::Task<bool> opening = window->Open(taken.holder.get());
    co_return co_await std::move(opening);
}

}  // namespace LumoFramework::detail
