#include "engine/ui/CanvasGroup.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    m_Alpha = std::isnan(alpha) ? 0.0f : Mathf::Clamp01(alpha);
}

namespace {

// Calls `visit` on each counted group from `at` upwards until it returns false or a group ignores
// its parents. The components are looked through in place: graphics ask on every ray cast.
template <class F>
void ForEachGroup(const Transform* at, F&& visit) {
    for (const Transform* t = at; t != nullptr; t = t->parent()) {
        const SceneObject& object = *t->sceneObject();
        bool stop = false;
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            const auto* group = dynamic_cast<const CanvasGroup*>(object.GetComponentAt(i));
            if (group == nullptr || !group->isActiveAndEnabled()) continue;
            if (!visit(*group)) return;
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::CombinedAlpha(const Transform* at) {
    float alpha = 1.0f;
    ForEachGroup(at, [&](const CanvasGroup& group) {
        alpha *= group.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const Transform* at) {
    bool allowed = true;
    ForEachGroup(at, [&](const CanvasGroup& group) { return allowed = group.interactable(); });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const Transform* at) {
    bool allowed = true;
    ForEachGroup(at, [&](const CanvasGroup& group) { return allowed = group.blocksRaycasts(); });
    return allowed;
}

void CanvasGroup::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Alpha", m_Alpha);
    visitor.Field("m_Interactable", m_Interactable);
    visitor.Field("m_BlocksRaycasts", m_BlocksRaycasts);
    visitor.Field("m_IgnoreParentGroups", m_IgnoreParentGroups);
    if (visitor.isReading()) SetAlpha(m_Alpha);
}

Tween FadeTo(CanvasGroup* group, float endValue, double duration) {
    if (group == nullptr) {
        Log::Error("FadeTo: no canvas group to fade");
        return {};
    }
    // The accessors run only while the group lives: its destruction stops the tween.
    return To(
        group, [group] { return group->alpha(); }, [group](float alpha) { group->SetAlpha(alpha); },
        endValue, duration);
}

STG_REGISTER_TYPE(engine::CanvasGroup, engine::Component, "engine.CanvasGroup");

}  // namespace engine
