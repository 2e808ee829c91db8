#pragma once
// The layout system: what components say about the size they want, and what lays rectangles out.
//
// - A layout element (ILayoutElement) reports minimum, preferred and flexible sizes on both axes
//   and a priority; a value below 0 says nothing. It works its values out in
//   CalculateLayoutInputHorizontal and ...Vertical, called before they are read.
// - A layout controller (ILayoutController) sets rectangles: a layout group
//   (ILayoutGroup) its children's, a self controller (ILayoutSelfController) its own.
// - A layout ignorer (ILayoutIgnorer) that says `ignoreLayout` takes its object out of its
//   parent's layout group.
// LayoutUtility reads an object's sizes from all its enabled elements: on each axis and for each
// kind of size, the element of the highest priority that says something wins, the largest value
// among equal priorities; nothing said is 0. A preferred size is at least the minimum size.
//
// Rebuilds (LayoutRebuild.h) run in the UI stage of the frame: a rebuild lays out a layout root
// and its layout subtree, horizontally and then vertically; on each axis it first asks the
// elements for their input, children before parents, then lets the controllers set rectangles,
// parents before children, self controllers of an object before its group. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"

namespace engine {

class ILayoutElement {
public:
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    virtual int layoutPriority() const = 0;

protected:
    ~ILayoutElement() = default;
};

class ILayoutController {
public:
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;

protected:
    ~ILayoutController() = default;
};

// A controller of its children's rectangles.
class ILayoutGroup : public ILayoutController {
protected:
    ~ILayoutGroup() = default;
};

// A controller of its own rectangle.
class ILayoutSelfController : public ILayoutController {
protected:
    ~ILayoutSelfController() = default;
};

class ILayoutIgnorer {
public:
    virtual bool ignoreLayout() const = 0;

protected:
    ~ILayoutIgnorer() = default;
};

// Spacing inside a rectangle's edges, in canvas units; stored as m_Left, m_Right, m_Top, m_Bottom.
struct RectOffset {
    std::int32_t m_Left = 0;
    std::int32_t m_Right = 0;
    std::int32_t m_Top = 0;
    std::int32_t m_Bottom = 0;

    int horizontal() const { return m_Left + m_Right; }
    int vertical() const { return m_Top + m_Bottom; }

    void VisitFields(FieldVisitor& visitor);
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

namespace LayoutUtility {
using Axis = RectTransform::Axis;

float GetMinSize(const RectTransform* rect, Axis axis);
float GetPreferredSize(const RectTransform* rect, Axis axis);
float GetFlexibleSize(const RectTransform* rect, Axis axis);
inline float GetMinWidth(const RectTransform* rect) {
    return GetMinSize(rect, Axis::Horizontal);
}
inline float GetPreferredWidth(const RectTransform* rect) {
    return GetPreferredSize(rect, Axis::Horizontal);
}
inline float GetFlexibleWidth(const RectTransform* rect) {
    return GetFlexibleSize(rect, Axis::Horizontal);
}
inline float GetMinHeight(const RectTransform* rect) {
    return GetMinSize(rect, Axis::Vertical);
}
inline float GetPreferredHeight(const RectTransform* rect) {
    return GetPreferredSize(rect, Axis::Vertical);
}
inline float GetFlexibleHeight(const RectTransform* rect) {
    return GetFlexibleSize(rect, Axis::Vertical);
}

// True when an enabled layout ignorer on the object says to ignore layout.
bool IgnoresLayout(const RectTransform* rect);
}  // namespace LayoutUtility

}  // namespace engine
