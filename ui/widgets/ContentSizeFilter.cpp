/*
 * Supplies preferred sizes to the layout system for two components. In the children filter every
 * layout callback leads to AutoSize, which asks PreferredSize about each fitted axis and writes
 * the answer to the rectangle; the preferred getters use the same calculation, so reported and
 * applied sizes follow one rule. The rect filter only reads its rectangle and never resizes it.
 */
#include "ui/widgets/ContentSizeFilter.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/LayoutRebuild.h"

namespace LumoFramework {

namespace {

// An empty cache triggers a new lookup, so a rectangle that was not found is tried again on the
// next call. The caches are mutable because const getters come through here.
engine::RectTransform* CachedRect(const engine::Component& self,
                                  engine::Ref<engine::RectTransform>& cache) {
    if (!cache) cache = self.GetComponent<engine::RectTransform>();
    return cache.Get();
}

}  // namespace

// ---- ContentSizeFilterByChildren ----------------------------------------------------------------

void ContentSizeFilterByChildren::Awake() {
    // This is the only lookup, so a layout group added to the object later is not picked up, and
    // PreferredSize then goes on with m_Space and no margins.
    m_LayoutGroup = GetComponent<engine::HorizontalOrVerticalLayoutGroup>();
}

engine::RectTransform* ContentSizeFilterByChildren::Rect() const {
    return CachedRect(*this, m_Rect);
}

void ContentSizeFilterByChildren::SetDirty() const {
    engine::LayoutRebuild::MarkForRebuild(Rect());
}

bool ContentSizeFilterByChildren::Fits(Axis axis) const {
    if (m_Fit == FitMode::Both) return true;
    return axis == Axis::Horizontal ? m_Fit == FitMode::Width : m_Fit == FitMode::Height;
}

float ContentSizeFilterByChildren::PreferredSize(Axis axis) const {
    if (!Fits(axis)) return -1.0f;
    const bool horizontal = axis == Axis::Horizontal;
    float spacing = m_Space;
    float margins = 0.0f;
    if (const engine::HorizontalOrVerticalLayoutGroup* group = m_LayoutGroup.Get()) {
        const engine::RectOffset& padding = group->padding();
        margins = static_cast<float>(horizontal ? padding.horizontal() : padding.vertical());
        // Padding counts on both axes, but spacing only along the group's own direction: a
        // horizontal group with spacing 10 gives 10 for the width, while the height uses m_Space.
        const bool alongAxis =
            horizontal ? dynamic_cast<const engine::HorizontalLayoutGroup*>(group) != nullptr
                       : dynamic_cast<const engine::VerticalLayoutGroup*>(group) != nullptr;
        if (alongAxis) spacing = group->spacing();
    }

    float size = 0.0f;
    if (const engine::RectTransform* rect = Rect()) {
        float total = 0.0f;
        float largest = 0.0f;
        int counted = 0;
        for (std::size_t i = 0; i < rect->childCount(); ++i) {
            const auto* child = dynamic_cast<const engine::RectTransform*>(rect->GetChild(i));
            if (child == nullptr || !child->sceneObject()->activeSelf() ||
                engine::LayoutUtility::IgnoresLayout(child)) {
                continue;
            }
            const float preferred =
                std::max(engine::LayoutUtility::GetPreferredSize(child, axis), 0.0f);
            // Spacing precedes each counted child except the first, so skipped children leave no
            // gap. With margins 20, spacing 5 and children of 100 and 50, Add gives 20 + 155 = 175
            // and Max gives 120.
            if (counted > 0) total += spacing;
            total += preferred;
            // The first counted child replaces the initial 0 outright, so negative margins can
            // bring the maximum below 0.
            largest = counted == 0 ? margins + preferred : std::max(largest, margins + preferred);
            ++counted;
        }
        size = m_Size == SizeMode::Max ? largest : margins + total;
    } else if (m_Size == SizeMode::Add) {
        size = margins;
    }

    // The cap comes first and the minimum second, so the minimum wins a conflict: size 300, cap
    // 200 and minimum 250 give 250.
    size = std::min(size, m_MaxSize);
    const float minimum = horizontal ? m_minWidth : m_minHeight;
    return minimum > 0.0f && minimum > size ? minimum : size;
}

float ContentSizeFilterByChildren::preferredWidth() const {
    return PreferredSize(Axis::Horizontal);
}

float ContentSizeFilterByChildren::preferredHeight() const {
    return PreferredSize(Axis::Vertical);
}

void ContentSizeFilterByChildren::AutoSize() {
    engine::RectTransform* rect = Rect();
    if (rect == nullptr) return;
    for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        // Unfitted axes must be skipped, since PreferredSize answers -1 for them and that would be
        // applied as a size.
        if (Fits(axis)) rect->SetSizeWithCurrentAnchors(axis, PreferredSize(axis));
    }
}

// m_Rect and m_LayoutGroup are not visited because they are looked up at run time.
void ContentSizeFilterByChildren::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Size", m_Size);
    visitor.Field("m_Fit", m_Fit);
    visitor.Field("m_MaxSize", m_MaxSize);
    visitor.Field("m_layoutPriority", m_layoutPriority);
    visitor.Field("m_minWidth", m_minWidth);
    visitor.Field("m_minHeight", m_minHeight);
    visitor.Field("m_Space", m_Space);
}

// ---- ContentSizeFilterByRect
// ----------------------------------------------------------------------

engine::RectTransform* ContentSizeFilterByRect::Rect() const {
    return CachedRect(*this, m_Rect);
}

void ContentSizeFilterByRect::SetDirty() const {
    engine::LayoutRebuild::MarkForRebuild(Rect());
}

float ContentSizeFilterByRect::preferredWidth() const {
    const engine::RectTransform* rect = Rect();
    // Only the opposite mode opts out, so both Width and Both report the rectangle's width as it
    // is at the time of the call.
    if (rect == nullptr || m_Fit == FitMode::Height) return -1.0f;
    return rect->rect().width;
}

float ContentSizeFilterByRect::preferredHeight() const {
    const engine::RectTransform* rect = Rect();
    if (rect == nullptr || m_Fit == FitMode::Width) return -1.0f;
    return rect->rect().height;
}

void ContentSizeFilterByRect::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Fit", m_Fit);
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::ContentSizeFilterByChildren, engine::Component,
                  "LumoFramework.ContentSizeFilterByChildren");
STG_REGISTER_TYPE(LumoFramework::ContentSizeFilterByRect, engine::Component,
                  "LumoFramework.ContentSizeFilterByRect");
