/*
 * Routes a view's open forms into the shared window open functions, and closes the view by
 * awaiting the close tween gate before OnClose.
 */
#include "ui/panels/BaseView.h"

#include <utility>

#include "engine/core/Ref.h"
#include "ui/panels/detail/WindowOpen.h"

namespace LumoFramework {

engine::Task<bool> BaseView::Open() {
    return detail::OpenWindow(
        this, [this] { return OnOpen(); }, detail::kViewOpenTexts);
}

engine::Task<bool> BaseView::Open(ParamVo* param) {
    return detail::OpenWindowWithParam(
        this, [this, param] { return OnOpen(param); }, detail::kViewOpenTexts);
}

engine::Task<bool> BaseView::OpenTyped(std::unique_ptr<detail::TypedOpen> call) {
    return detail::OpenWindowTyped(this, this, std::move(call));
}

void BaseView::Close(bool tween, bool /*ignoreElse*/) {
    CloseAsync(tween).Forget();
}

engine::Task<void> BaseView::CloseAsync(bool tween) {
    const engine::Ref<BaseView> self(this);
    co_await InternalOnWindowCloseTween(tween);
    // The view may be destroyed while the gate is awaited; OnClose is then skipped, because
    // calling it would use a dead object.
    if (self.Get() != nullptr) OnClose();
}

engine::Task<void> BaseView::OnOpenTween() {
    co_return;
}

engine::Task<void> BaseView::OnCloseTween() {
    co_return;
}

}  // namespace LumoFramework
