#include "ui/panels/BasePanel.h"

#include <exception>
#include <stdexcept>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "ui/panels/WindowFadeAnim.h"
#include "ui/panels/detail/WindowOpen.h"

namespace LumoFramework {

// ---- Open and close ---------------------------------------------------------------------------

engine::Task<bool> BasePanel::Open() {
    return detail::OpenWindow(
        this, [this] { return OnOpen(); }, detail::kPanelOpenTexts);
}

engine::Task<bool> BasePanel::Open(ParamVo* param) {
    return detail::OpenWindowWithParam(
        this, [this, param] { return OnOpen(param); }, detail::kPanelOpenTexts);
}

engine::Task<bool> BasePanel::OpenTyped(std::unique_ptr<detail::TypedOpen> call) {
    return detail::OpenWindowTyped(this, this, std::move(call));
}

void BasePanel::Close(bool tween, bool ignoreElse) {
    CloseAsync(tween, ignoreElse).Forget();
}

engine::Task<void> BasePanel::CloseAsync(bool /*tween*/, bool /*ignoreElse*/) {
    // Closing, caching and destroying panels is the panel manager's, which does not close
    // panels yet.
    engine::Log::Error("PanelMgr cannot close panels yet: " + UIResName());
    co_return;
}

engine::Task<void> BasePanel::OnOpenTween() {
    return WindowFadeAnim::In(this);
}

engine::Task<void> BasePanel::OnCloseTween() {
    return WindowFadeAnim::Out(this);
}

// ---- Timed destruction ------------------------------------------------------------------------

void BasePanel::CacheTimeCountDownDestroyPanel() {
    StopCountDownDestroyPanel();
    m_Cts = std::make_unique<engine::CancellationSource>();
    CountDownDestroyPanel(m_Cts->Token()).Forget();
}

void BasePanel::StopCountDownDestroyPanel() {
    if (m_Cts == nullptr) return;
    m_Cts->Cancel();
    m_Cts.reset();
}

engine::Task<void> BasePanel::CountDownDestroyPanel(engine::CancellationToken token) {
    const engine::Ref<BasePanel> self(this);
    try {
        co_await engine::Delay(CachePanelTime(), token);
    } catch (const engine::OperationCanceled&) {
        co_return;
    }
    // A panel destroyed meanwhile cancelled its countdown; both checks keep its memory untouched.
    BasePanel* panel = self.Get();
    if (panel == nullptr || token.IsCancellationRequested()) co_return;
    panel->m_Cts.reset();
    engine::Object::Destroy(panel->OwnerObject());
}

// ---- Views ------------------------------------------------------------------------------------

std::string BasePanel::CurrentOpenViewName() const {
    const BaseView* view = u_CurrentOpenView.Get();
    return view != nullptr ? view->UIResName() : std::string();
}

}  // namespace LumoFramework
