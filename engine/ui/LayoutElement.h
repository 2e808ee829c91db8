#pragma once
// LayoutElement: sizes that a rectangle's object tells the layout system outright, and a switch
// that takes the object out of its parent's layout group.
//
// Each size below 0 says nothing (the object's other layout elements, or 0, count instead); the
// priority decides between elements of one object (Layout.h). A change of any setting, enabling
// or disabling the element and moving its object mark the layout it belongs to for a rebuild.

#include "engine/core/Component.h"
#include "engine/ui/Layout.h"
#include "engine/ui/detail/SetIfChanged.h"

namespace engine {

class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
public:
    bool ignoreLayout() const override { return m_IgnoreLayout; }
    void SetIgnoreLayout(bool ignore) { Change(m_IgnoreLayout, ignore); }

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return m_MinWidth; }
    void SetMinWidth(float size) { Change(m_MinWidth, size); }
    float minHeight() const override { return m_MinHeight; }
    void SetMinHeight(float size) { Change(m_MinHeight, size); }
    float preferredWidth() const override { return m_PreferredWidth; }
    void SetPreferredWidth(float size) { Change(m_PreferredWidth, size); }
    float preferredHeight() const override { return m_PreferredHeight; }
    void SetPreferredHeight(float size) { Change(m_PreferredHeight, size); }
    float flexibleWidth() const override { return m_FlexibleWidth; }
    void SetFlexibleWidth(float size) { Change(m_FlexibleWidth, size); }
    float flexibleHeight() const override { return m_FlexibleHeight; }
    void SetFlexibleHeight(float size) { Change(m_FlexibleHeight, size); }
    int layoutPriority() const override { return m_LayoutPriority; }
    void SetLayoutPriority(int priority) { Change(m_LayoutPriority, priority); }

    void VisitFields(FieldVisitor& visitor) override;

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnParentChanged() override { SetDirty(); }

private:
    template <class T>
    void Change(T& setting, T value) {
        if (detail::SetIfChanged(setting, std::move(value))) SetDirty();
    }
    void SetDirty();

    bool m_IgnoreLayout = false;
    float m_MinWidth = -1.0f;
    float m_MinHeight = -1.0f;
    float m_PreferredWidth = -1.0f;
    float m_PreferredHeight = -1.0f;
    float m_FlexibleWidth = -1.0f;
    float m_FlexibleHeight = -1.0f;
    int m_LayoutPriority = 1;
};

}  // namespace engine
