#pragma once
// LoopScrollRect: a scrolling list that keeps only the cells it shows.
//
// The list has `totalCount` items; only those whose lines lie in the viewport are present as
// cells in the content rectangle, in item order, from `itemStart()` up to `itemEnd()` (one past
// the last). An item source hands out a cell object for an index (GetObject) and takes back a cell
// that scrolled out of view (ReturnObject, which must take it out of the content); a data source
// fills a cell for its index (ProvideData). Items stand in lines of `contentConstraintCount()`
// (the column count of a grid on the content for a vertical list, its row count for a horizontal
// one, else 1); a whole line comes and goes at once.
//
// Geometry. The list scrolls along its axis (LoopVerticalScrollRect: top to bottom,
// LoopHorizontalScrollRect: left to right). The content hangs from the viewport's start edge (the
// list sets its anchors and pivot on that axis), and the content's offset along the axis is the
// scroll position: how far its start edge lies before the viewport's. The content holds only the
// present lines, so taking lines away at the start moves the scroll position back by their size
// and the cells shown stay where they were on screen. A line is as long as its longest cell: a
// grid's cell size, else the cell's preferred size (Layout.h) or, without one, its own size. The
// list sizes the content to its present lines (with the layout group's padding and spacing) and
// lays the group out at once when lines change; without a layout group it places its cells itself.
//
// Keeping the view filled. After every change but a new count, and in every LateUpdate (the
// content may have been moved by anything), lines wholly outside the viewport are given back, and
// lines are added at the end and at the start while the room before the next one lies in view.
// Scrolling past the first or the last item shows nothing more there.
//
// Scrolling to an item moves the scroll position in LateUpdate, in unscaled time, until the item's
// line starts at the viewport's start edge (or, near the end, until the last line ends at the
// viewport's end), at a speed in canvas units per second, or at the speed that the present lines'
// average size says covers the way within a time. A speed or time of 0 or less jumps there at
// once. Stopping (StopMovement) ends it where it stands.
//
// The four `u_` settings belong to the list view that drives this control (the cache parent of
// returned cells, the most items selected, whether a new selection drops the oldest, whether
// selecting again deselects); the control stores them and does nothing with them.
//
// The sources are not owned: whoever registers one unregisters it before it goes away. Without an
// item source nothing is filled. While the list calls a source, the calls that change its cells
// (the count, refills, refreshes, clearing, scrolling) are refused with an error; a source may
// unregister itself. Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"

namespace engine {

class LoopScrollPrefabSource {
public:
    virtual SceneObject* GetObject(int index) = 0;
    virtual void ReturnObject(Transform* cell) = 0;

protected:
    ~LoopScrollPrefabSource() = default;
};

class LoopScrollDataSource {
public:
    virtual void ProvideData(Transform* cell, int index) = 0;

protected:
    ~LoopScrollDataSource() = default;
};

class LoopScrollRect : public Component {
public:
    // ---- Settings -----------------------------------------------------------------------------
    RectTransform* content() const { return m_Content.Get(); }
    void SetContent(RectTransform* content) { m_Content = content; }
    // The rectangle the cells are seen through: its own, or the control's.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport) { m_Viewport = viewport; }
    int totalCount() const { return m_TotalCount; }
    // Below 0 counts as 0; present cells past the new end are given back. New items come into
    // view at the next refill, refresh, scroll or LateUpdate, so that the usual count-then-refill
    // fills each cell once.
    void SetTotalCount(int count);
    LoopScrollPrefabSource* prefabSource() const { return m_prefabSource; }
    void SetPrefabSource(LoopScrollPrefabSource* source) { m_prefabSource = source; }
    LoopScrollDataSource* dataSource() const { return m_dataSource; }
    void SetDataSource(LoopScrollDataSource* source) { m_dataSource = source; }

    // The list view's settings.
    Ref<RectTransform> u_CacheRect;
    int u_MaxClickCount = 1;
    bool u_AutoCancelLast = true;
    bool u_RepetitionCancel = false;

    // ---- What is present ----------------------------------------------------------------------
    int itemStart() const { return m_itemStart; }
    int itemEnd() const { return m_itemEnd; }
    int contentConstraintCount() const;
    // The layout group's spacing along the axis; 0 without one.
    float contentSpacing() const;
    // Lines: the first present one, how many are present, how many there are.
    int StartLine() const;
    int CurrentLines() const;
    int TotalLines() const;

    // ---- Filling ------------------------------------------------------------------------------
    // Gives every cell back and fills again from the line of `startItem`, that line `contentOffset`
    // past the viewport's start edge (the first line shows its padding). With `fillViewRect`, a
    // list that runs out of items before the viewport is full is filled with earlier lines.
    void RefillCells(int startItem = 0, bool fillViewRect = false, float contentOffset = 0.0f);
    // Gives every cell back and fills backwards so that the item `endItem` places before the end
    // ends at the viewport's end edge. With `alignStart`, a list shorter than the viewport starts
    // at its start edge instead.
    void RefillCellsFromEnd(int endItem = 0, bool alignStart = false);
    // Provides the data of every present cell again.
    void RefreshCells();
    // Gives every cell back; the count becomes 0 and the scroll position its start.
    void ClearCells();
    // The first item of the first line in view, and how far that line starts before the
    // viewport's start edge; -1 (offset 0) when nothing is present.
    int GetFirstItem(float& offset) const;
    // The last item of the last line in view, and how far that line ends past the viewport's end
    // edge; -1 (offset 0) when nothing is present.
    int GetLastItem(float& offset) const;

    // ---- Scrolling ----------------------------------------------------------------------------
    // How far the content's start edge lies before the viewport's, in canvas units.
    float scrollPosition() const;
    // Moves the content by `distance` towards its end (negative: towards its start).
    void ScrollBy(float distance);
    void ScrollToCell(int index, float speed);
    void ScrollToCellWithinTime(int index, float time);
    void StopMovement() { m_scrolling = false; }
    bool isScrolling() const { return m_scrolling; }

    void VisitFields(FieldVisitor& visitor) override;
    void LateUpdate() override;

protected:
    LoopScrollRect() = default;
    // 0: the list runs along x; 1: along y.
    virtual int axis() const = 0;

private:
    void SetScrollPosition(float position);
    float ViewSize() const;
    float PaddingStart() const;
    float PaddingEnd() const;
    // The start and end of present line `line`, from the content's start edge.
    float LineStart(int line) const;
    float LineEnd(int line) const { return LineStart(line) + m_lines[line]; }
    float ContentExtent() const;
    float MeasureCell(RectTransform& cell) const;

    class SourceCall;
    // True, with an error, when a source calls `what` while the list changes its cells: the
    // list's own bookkeeping is half done then.
    bool Refused(const char* what) const;
    // A cell for `index` from the item source, placed at `sibling` in the content and filled;
    // none when the source gives none.
    RectTransform* TakeCell(int index, std::size_t sibling);
    void Provide(RectTransform& cell, int index);
    void GiveBack(const Ref<RectTransform>& cell);

    void AddLineAtEnd();
    void AddLineAtStart();
    void RemoveLineAtStart();
    void RemoveLineAtEnd();
    void ReturnAll();
    // Gives back lines out of view and adds lines into it, then lays the content out.
    void UpdateItems();
    void LayOutContent();
    // The scroll position that shows the line of item `index` from the start edge, when present.
    bool TargetPosition(int line, float& position) const;
    void StepScroll(float seconds);

    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    int m_TotalCount = 0;
    LoopScrollPrefabSource* m_prefabSource = nullptr;
    LoopScrollDataSource* m_dataSource = nullptr;

    int m_itemStart = 0;
    int m_itemEnd = 0;
    std::deque<Ref<RectTransform>> m_cells;  // present, in item order
    std::deque<float> m_lines;               // the size of each present line
    bool m_layoutDirty = false;              // lines changed since the content was laid out
    mutable int m_inSource = 0;              // calls to the sources under way

    bool m_scrolling = false;
    int m_scrollLine = 0;
    float m_scrollSpeed = 0.0f;
};

class LoopVerticalScrollRect : public LoopScrollRect {
protected:
    int axis() const override { return 1; }
};

class LoopHorizontalScrollRect : public LoopScrollRect {
protected:
    int axis() const override { return 0; }
};

}  // namespace engine
