#pragma once
// Layout elements that size a rectangle from its children (ContentSizeFilterByChildren) or report
// the rectangle's own size (ContentSizeFilterByRect).
//
// ContentSizeFilterByChildren works out a preferred size on each fitted axis from the children
// of its rectangle, in sibling order, leaving out children whose object is not active itself and
// children that a layout ignorer takes out:
//
// | m_Size | size on the axis                                                                |
// |--------|---------------------------------------------------------------------------------|
// | Add    | margins + each counted child's preferred size (0 when at or below 0) + spacing  |
// |        | between counted children; the margins alone when no child counts               |
// | Max    | the largest of margins + a counted child's preferred size; 0 when none counts   |
//
// The margins and spacing are those of a horizontal or vertical layout group on the same object
// (taken when the filter is created): the margins of the axis, and the group's spacing when the
// group runs along that axis; else no margins and `m_Space`. The size is capped by `m_MaxSize`,
// then raised to the axis's minimum when that is above 0. An axis that is not fitted reports -1
// as its preferred size. Every layout step (both inputs, both settings) resizes the own rectangle
// on its fitted axes to that size, keeping its anchors (AutoSize).
//
// ContentSizeFilterByRect reports, on its fitted axes, the rectangle's current size as minimum
// and preferred size (-1 elsewhere), with priority 1.
//
// Both mark their rectangle's layout for a rebuild when enabled or disabled. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"

namespace LumoFramework {

class ContentSizeFilterByChildren : public engine::Component,
                                    public engine::ILayoutElement,
                                    public engine::ILayoutSelfController {
public:
    enum class FitMode : std::int32_t { Width = 0, Height = 1, Both = 2 };
    enum class SizeMode : std::int32_t { Add = 0, Max = 1 };

    FitMode fit() const { return m_Fit; }
    void SetFit(FitMode fit) { m_Fit = fit; }
    SizeMode size() const { return m_Size; }
    void SetSize(SizeMode size) { m_Size = size; }
    float maxSize() const { return m_MaxSize; }
    void SetMaxSize(float size) { m_MaxSize = size; }
    float space() const { return m_Space; }
    void SetSpace(float space) { m_Space = space; }
    void SetLayoutPriority(std::int32_t priority) { m_layoutPriority = priority; }
    void SetMinWidth(float width) { m_minWidth = width; }
    void SetMinHeight(float height) { m_minHeight = height; }

    // Resizes the own rectangle on the fitted axes to their preferred sizes.
    void AutoSize();

    // ---- As a layout element and controller ---------------------------------------------------
    void CalculateLayoutInputHorizontal() override { AutoSize(); }
    void CalculateLayoutInputVertical() override { AutoSize(); }
    void SetLayoutHorizontal() override { AutoSize(); }
    void SetLayoutVertical() override { AutoSize(); }
    float minWidth() const override { return m_minWidth; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return m_minHeight; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return m_layoutPriority; }

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

private:
    using Axis = engine::RectTransform::Axis;

    bool Fits(Axis axis) const;
    float PreferredSize(Axis axis) const;
    engine::RectTransform* Rect() const;
    void SetDirty() const;

    SizeMode m_Size = SizeMode::Add;
    FitMode m_Fit = FitMode::Height;
    float m_MaxSize = 2147483648.0f;
    std::int32_t m_layoutPriority = 1;
    float m_minWidth = -1.0f;
    float m_minHeight = -1.0f;
    float m_Space = 0.0f;
    mutable engine::Ref<engine::RectTransform> m_Rect;  // cached on first use
    engine::Ref<engine::HorizontalOrVerticalLayoutGroup> m_LayoutGroup;
};

class ContentSizeFilterByRect : public engine::Component, public engine::ILayoutElement {
public:
    enum class FitMode : std::int32_t { Width = 0, Height = 1, Both = 2 };

    FitMode fit() const { return m_Fit; }
    void SetFit(FitMode fit) { m_Fit = fit; }

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return preferredWidth(); }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return preferredHeight(); }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return 1; }

    void VisitFields(engine::FieldVisitor& visitor) override;
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

private:
    engine::RectTransform* Rect() const;
    void SetDirty() const;

    FitMode m_Fit = FitMode::Both;
    mutable engine::Ref<engine::RectTransform> m_Rect;  // cached on first use
};

}  // namespace LumoFramework
