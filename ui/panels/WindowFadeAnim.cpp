/*
 * Plays a panel's opening and closing as an awaited scale tween with an optional fade running
 * beside it. In and Out animate the same transform and canvas group, so each resolves the owner
 * object, stops whatever still runs on them, and only then starts its own tweens.
 */
#include "ui/panels/WindowFadeAnim.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/panels/UIBase.h"

namespace LumoFramework {

const engine::Vector3 WindowFadeAnim::m_AnimScale{0.8f, 0.8f, 0.8f};

namespace {

// Stops what an earlier In or Out of this object still plays.
void StopAnimations(engine::SceneObject& owner, engine::CanvasGroup* group) {
    engine::KillTweens(owner.transform());
    if (group != nullptr) engine::KillTweens(group);
}

}  // namespace

engine::Task<void> WindowFadeAnim::In(UIBase* uiBase, float time) {
    engine::SceneObject* owner = uiBase != nullptr ? uiBase->OwnerObject() : nullptr;
    if (owner == nullptr) co_return;
    auto* group = owner->GetComponent<engine::CanvasGroup>();
    StopAnimations(*owner, group);
    uiBase->SetActive(true);
    owner->transform()->SetLocalScale(m_AnimScale);
    engine::Tween grow = engine::ScaleTo(owner->transform(), 1.0f, time);
    grow.SetEase(engine::Ease::OutBack).SetIgnoreTimeScale();
    if (group != nullptr) {
        group->SetAlpha(0.0f);
        engine::FadeTo(group, 1.0f, time).SetIgnoreTimeScale();
    }
    // Only the scale tween is awaited; the fade has the same duration and runs unattended.
    co_await grow.WaitForCompletion();
}

engine::Task<void> WindowFadeAnim::Out(UIBase* uiBase, float time) {
    engine::SceneObject* owner = uiBase != nullptr ? uiBase->OwnerObject() : nullptr;
    if (owner == nullptr) co_return;
    // The panel may be destroyed during the wait below, so it and its canvas group are held
    // through Refs and looked up again afterwards instead of reusing the raw pointers.
    const engine::Ref<UIBase> self(uiBase);
    auto* group = owner->GetComponent<engine::CanvasGroup>();
    const engine::Ref<engine::CanvasGroup> groupRef(group);
    StopAnimations(*owner, group);
    engine::Tween shrink = engine::ScaleTo(owner->transform(), m_AnimScale, time);
    shrink.SetEase(engine::Ease::InBack).SetIgnoreTimeScale();
    if (group != nullptr) engine::FadeTo(group, 0.0f, time).SetIgnoreTimeScale();
    const bool completed = co_await shrink.WaitForCompletion();
    // Cut short (another animation took over, or the object went): leave the panel as it is.
    UIBase* ui = self.Get();
    owner = ui != nullptr ? ui->OwnerObject() : nullptr;
    if (!completed || owner == nullptr) co_return;
    ui->SetActive(false);
    // The panel is already hidden, so the jump back to full scale and alpha does not show, and a
    // later open without a tween finds it at normal size.
    owner->transform()->SetLocalScale(engine::Vector3::one);
    if (engine::CanvasGroup* fading = groupRef.Get()) {
        engine::KillTweens(fading);  // its last step may still be due in this frame
        fading->SetAlpha(1.0f);
    }
}

}  // namespace LumoFramework
