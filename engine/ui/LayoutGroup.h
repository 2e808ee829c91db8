#pragma once
// Layout groups: controllers that place and size the children of their rectangle in a row
// (HorizontalLayoutGroup) or a column (VerticalLayoutGroup), and layout elements that report the
// size the row or column needs.
//
// The children laid out are the active ones with a rectangle that no layout ignorer takes out,
// in sibling order (the other way round with `reverseArrangement`). Along the row, each child
// gets a size between its minimum and preferred size (Layout.h), as the room allows, and shares
// what room is left by its flexible size; with `childForceExpand` every child counts as at least
// 1 flexible. Across the row, each child takes the room inside the padding, within its minimum and
// (unless flexible) its preferred size. Children are placed from the padding's edge with
// `spacing` between them; room left over moves them by `childAlignment`. Without
// `childControlWidth` (or Height) a child keeps its own size on that axis and is only placed, by
// the alignment, in the room it would have had. With `childScaleWidth` (or Height) a child's
// local scale on that axis counts in the room it takes. Children are anchored to the group's top
// left corner when they are placed.
//
// The group marks its layout for a rebuild (LayoutRebuild.h) when it is enabled or disabled, when
// a setting changes, when its children change, and, as the root of a layout, when its own
// rectangle changes size. Main thread only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/detail/SetIfChanged.h"

namespace engine {

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
public:
    const RectOffset& padding() const { return m_Padding; }
    void SetPadding(const RectOffset& padding) { Change(m_Padding, padding); }
    TextAnchor childAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAnchor alignment) { Change(m_ChildAlignment, alignment); }

    // ---- As a layout element: what its children need -----------------------------------------
    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return m_totalMin[0]; }
    float preferredWidth() const override { return m_totalPreferred[0]; }
    float flexibleWidth() const override { return m_totalFlexible[0]; }
    float minHeight() const override { return m_totalMin[1]; }
    float preferredHeight() const override { return m_totalPreferred[1]; }
    float flexibleHeight() const override { return m_totalFlexible[1]; }
    int layoutPriority() const override { return 0; }

    void VisitFields(FieldVisitor& visitor) override;

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnChildrenChanged() override { SetDirty(); }
    void OnParentChanged() override { SetDirty(); }
    void OnRectDimensionsChanged() override;

protected:
    LayoutGroup() = default;

    template <class T>
    void Change(T& setting, T value) {
        if (detail::SetIfChanged(setting, std::move(value))) SetDirty();
    }
    void SetDirty();

    RectTransform* rectTransform() const;
    // The children laid out, as gathered by the last horizontal input step, that still exist.
    std::vector<RectTransform*> rectChildren() const;
    // Where on an axis the alignment puts what is left over: 0, 0.5 or 1.
    float GetAlignmentOnAxis(int axis) const;
    // The offset from the padding's edge that aligns content of `requiredSpace` on `axis`.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetTotalMinSize(int axis) const { return m_totalMin[axis]; }
    float GetTotalPreferredSize(int axis) const { return m_totalPreferred[axis]; }
    float GetTotalFlexibleSize(int axis) const { return m_totalFlexible[axis]; }
    // Anchors `child` to the group's top left corner and places it at `position` from the edge on
    // `axis`, sized `size` (kept when negative), its scale on that axis counted by `scale`.
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size,
                                  float scale);

private:
    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    std::vector<Ref<RectTransform>> m_rectChildren;
    float m_totalMin[2] = {0.0f, 0.0f};
    float m_totalPreferred[2] = {0.0f, 0.0f};
    float m_totalFlexible[2] = {0.0f, 0.0f};
};

// A row or a column.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { Change(m_Spacing, spacing); }
    bool childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void SetChildForceExpandWidth(bool expand) { Change(m_ChildForceExpandWidth, expand); }
    bool childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void SetChildForceExpandHeight(bool expand) { Change(m_ChildForceExpandHeight, expand); }
    bool childControlWidth() const { return m_ChildControlWidth; }
    void SetChildControlWidth(bool control) { Change(m_ChildControlWidth, control); }
    bool childControlHeight() const { return m_ChildControlHeight; }
    void SetChildControlHeight(bool control) { Change(m_ChildControlHeight, control); }
    bool childScaleWidth() const { return m_ChildScaleWidth; }
    void SetChildScaleWidth(bool scale) { Change(m_ChildScaleWidth, scale); }
    bool childScaleHeight() const { return m_ChildScaleHeight; }
    void SetChildScaleHeight(bool scale) { Change(m_ChildScaleHeight, scale); }
    bool reverseArrangement() const { return m_ReverseArrangement; }
    void SetReverseArrangement(bool reverse) { Change(m_ReverseArrangement, reverse); }

    void VisitFields(FieldVisitor& visitor) override;

protected:
    HorizontalOrVerticalLayoutGroup() = default;

    // The input and the placement along one axis; `isVertical` says whether the group is a column.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    struct ChildSizes {
        float min, preferred, flexible;
    };
    ChildSizes GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                             bool forceExpand) const;

    float m_Spacing = 0.0f;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;
    bool m_ChildControlWidth = true;
    bool m_ChildControlHeight = true;
    bool m_ChildScaleWidth = false;
    bool m_ChildScaleHeight = false;
    bool m_ReverseArrangement = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace engine
