/*
 * Ties a panel to the shared window-open routines, its panel manager and its fade tweens, and runs
 * the countdown that destroys a parked panel. Opening hands OnOpen to the open routine as a
 * callback, while closing goes through the manager by resource name. The countdown and the code
 * that cancels it share m_Cts, which is set while a countdown is pending.
 */
#include "ui/panels/BasePanel.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/WindowFadeAnim.h"
#include "ui/panels/detail/WindowOpen.h"

namespace LumoFramework {

// ---- Open and close ---------------------------------------------------------------------------

engine::Task<bool> BasePanel::Open() {
    return detail::OpenWindow(
        this, [this] { return OnOpen(); }, detail::kPanelOpenTexts);
}

// The callback keeps `param` as a bare pointer, so the object must live until OnOpen has finished
// with it.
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

engine::Task<void> BasePanel::CloseAsync(bool tween, bool ignoreElse) {
    // Kept here: the close may destroy this panel.
    const std::shared_ptr<PanelMgr> panelMgr = m_PanelMgr;
    // Without a manager the task completes and the panel stays as it is.
    if (panelMgr == nullptr) co_return;
    engine::Task<void> closing = panelMgr->ClosePanelAsync(UIResName(), tween, ignoreElse);
    co_await std::move(closing);
}

void BasePanel::Home(std::string homeName, bool tween) {
    if (m_PanelMgr != nullptr) m_PanelMgr->HomePanel(std::move(homeName), tween).Forget();
}

engine::Task<void> BasePanel::OnOpenTween() {
    return WindowFadeAnim::In(this);
}

engine::Task<void> BasePanel::OnCloseTween() {
    return WindowFadeAnim::Out(this);
}

// ---- Timed destruction ------------------------------------------------------------------------

void BasePanel::CacheTimeCountDownDestroyPanel() {
    // Cancelling first keeps at most one countdown pending, so parking again restarts the full
    // time.
    StopCountDownDestroyPanel();
    m_Cts = std::make_unique<engine::CancellationSource>();
    CountDownDestroyPanel(m_Cts->Token()).Forget();
}

void BasePanel::StopCountDownDestroyPanel() {
    if (m_Cts == nullptr) return;
    // The countdown holds its own token, so it is cancelled before the source is dropped.
    m_Cts->Cancel();
    m_Cts.reset();
}

engine::Task<void> BasePanel::CountDownDestroyPanel(engine::CancellationToken token) {
    const engine::Ref<BasePanel> self(this);
    try {
        co_await engine::Delay(CachePanelTime(), token);
    } catch (const engine::OperationCanceled&) {
        // Cancellation is a normal end here; let through, it would surface as an unobserved task
        // exception.
        co_return;
    }
    // A panel destroyed meanwhile cancelled its countdown; both checks keep its memory untouched.
    BasePanel* panel = self.Get();
    if (panel == nullptr || token.IsCancellationRequested()) co_return;
    // Cleared before Destroy, so that the panel's own destroy step finds no countdown to cancel.
    panel->m_Cts.reset();
    // Manager and name are copied out because the panel must not be read after Destroy.
    const std::shared_ptr<PanelMgr> panelMgr = panel->m_PanelMgr;
    const std::string resName = panel->UIResName();
    engine::Object::Destroy(panel->OwnerObject());
    // The record lets go of the panel, so that the next open makes a new one.
    if (panelMgr != nullptr) panelMgr->RemoveUIReset(resName);
}

// ---- Views ------------------------------------------------------------------------------------

std::string BasePanel::CurrentOpenViewName() const {
    const BaseView* view = u_CurrentOpenView.Get();
    return view != nullptr ? view->UIResName() : std::string();
}

}  // namespace LumoFramework
