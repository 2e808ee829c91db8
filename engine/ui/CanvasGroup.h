#pragma once
// CanvasGroup: one alpha, interactable flag and ray-cast flag for a whole subtree of UI.
//
// Nothing is drawn, so a group is the values that the graphics and selectables below it take into
// account: a graphic is shown at its own alpha times the alpha of every group on its object and
// above it; a selectable is interactable only when every such group is; a graphic catches pointer
// ray casts only when every such group blocks them. A group with `ignoreParentGroups` ends the
// walk: the groups above it do not count. Only enabled groups on active objects count.
//
// The alpha is kept within 0 to 1 (a value that is not a number counts as 0), also when it comes
// from stored data. `FadeTo` tweens it (engine/tween). Main thread only.

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_BlocksRaycasts = blocks; }
    bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { m_IgnoreParentGroups = ignore; }

    // ---- What the groups on and above an object add up to ---------------------------------------
    // The product of their alphas; 1 with no group.
    static float CombinedAlpha(const Transform* at);
    // Whether all of them are interactable, and whether all of them block ray casts.
    static bool AllowsInteraction(const Transform* at);
    static bool AllowsRaycasts(const Transform* at);

    void VisitFields(FieldVisitor& visitor) override;

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// A tween of `group`'s alpha to `endValue` over `duration` seconds; the group is its target (so
// KillTweens(group) stops it). Tween.h says how tweens play; none, logged, without a group.
Tween FadeTo(CanvasGroup* group, float endValue, double duration);

}  // namespace engine
