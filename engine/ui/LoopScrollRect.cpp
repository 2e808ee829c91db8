/*
 * Shows a list through a viewport with cells only for the lines in view: a prefab source hands
 * cells out and takes them back, a data source fills them. The present items run from m_itemStart
 * up to, not including, m_itemEnd; m_cells has an entry for each and m_lines the length of each
 * line, and these must change together. The scroll position is the content's anchored position,
 * measured from the first present line, so it shifts when lines come or go at the start. Each
 * frame LateUpdate advances a running scroll, UpdateItems drops and adds lines, and LayOutContent
 * resizes the content and places the cells if anything changed.
 */
#include "engine/ui/LoopScrollRect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutRebuild.h"

namespace engine {

namespace {

// Axis 0 is x and any other value y, here and in At.
float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// Rounds up, so a partly filled line counts as a line: 10 items at 3 per line give 4. A divisor of
// 0 or less returns `a` unchanged.
int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : a;
}

// The layout group on the content, if any.
LayoutGroup* GroupOf(const RectTransform* content) {
    if (content == nullptr) return nullptr;
    // A disabled group counts as none, so its padding and spacing drop out and LayOutContent
    // places the cells itself.
    for (auto* group : content->GetComponents<LayoutGroup>()) {
        if (group->isActiveAndEnabled()) return group;
    }
    return nullptr;
}

}  // namespace

// ---- Settings and queries -----------------------------------------------------------------------

RectTransform* LoopScrollRect::viewport() const {
    // Falls back to the list's own rectangle when no viewport is set.
    if (RectTransform* own = m_Viewport.Get()) return own;
    return GetComponent<RectTransform>();
}

// Shrinks the present range to the new count, taking a negative count as 0. With 3 cells per line
// and items 0 to 8 present, a count of 4 removes the line that starts at 6, then the cells of
// items 5 and 4, and leaves the line that starts at 3 with one cell.
void LoopScrollRect::SetTotalCount(int count) {
    if (Refused("SetTotalCount")) return;
    m_TotalCount = std::max(count, 0);
    // Lines that start past the new end go back whole; of a line that the end cuts (in a grid),
    // the cells past it, while the others keep what they show.
    const int perLine = contentConstraintCount();
    while (!m_lines.empty() &&
           m_itemStart + (static_cast<int>(m_lines.size()) - 1) * perLine >= m_TotalCount) {
        RemoveLineAtEnd();
    }
    while (m_itemEnd > m_TotalCount && !m_cells.empty()) {
        const Ref<RectTransform> cell = m_cells.back();
        m_cells.pop_back();
        --m_itemEnd;
        GiveBack(cell);
        m_layoutDirty = true;  // a grid's cells are all of its cell size: the line keeps its own
    }
    // Matters when every line went: a list showing items from 20 on ends with both bounds at 5 for
    // a count of 5. The start is lowered first because std::clamp needs its lower bound not to
    // exceed the upper.
    m_itemStart = std::min(m_itemStart, m_TotalCount);
    m_itemEnd = std::clamp(m_itemEnd, m_itemStart, m_TotalCount);
    // No cell is filled here: a count is set before a refill, which fills the view itself.
    LayOutContent();
}

// Cells per line across the scroll axis. Only a grid with a fixed column count (vertical list) or
// row count (horizontal list) has more than one; a grid constrained in another way is counted as
// one cell per line.
int LoopScrollRect::contentConstraintCount() const {
    const auto* grid = dynamic_cast<const GridLayoutGroup*>(GroupOf(content()));
    if (grid == nullptr) return 1;
    const auto wanted = axis() == 1 ? GridLayoutGroup::Constraint::FixedColumnCount
                                    : GridLayoutGroup::Constraint::FixedRowCount;
    return grid->constraint() == wanted ? grid->constraintCount() : 1;
}

float LoopScrollRect::contentSpacing() const {
    const LayoutGroup* group = GroupOf(content());
    if (const auto* grid = dynamic_cast<const GridLayoutGroup*>(group)) {
        return Get(grid->spacing(), axis());
    }
    if (const auto* line = dynamic_cast<const HorizontalOrVerticalLayoutGroup*>(group)) {
        return line->spacing();
    }
    return 0.0f;
}

int LoopScrollRect::StartLine() const {
    return CeilDiv(m_itemStart, contentConstraintCount());
}
int LoopScrollRect::CurrentLines() const {
    return CeilDiv(m_itemEnd - m_itemStart, contentConstraintCount());
}
int LoopScrollRect::TotalLines() const {
    return CeilDiv(m_TotalCount, contentConstraintCount());
}

float LoopScrollRect::scrollPosition() const {
    const RectTransform* rect = content();
    if (rect == nullptr) return 0.0f;
    // The content hangs from the top (its y grows upwards) or from the left.
    return axis() == 1 ? rect->anchoredPosition().y : -rect->anchoredPosition().x;
}

// Changes only the scroll axis. On a horizontal list the sign flips as in scrollPosition: position
// 120 puts the content at x = -120.
void LoopScrollRect::SetScrollPosition(float position) {
    RectTransform* rect = content();
    if (rect == nullptr) return;
    Vector2 anchored = rect->anchoredPosition();
    At(anchored, axis()) = axis() == 1 ? position : -position;
    rect->SetAnchoredPosition(anchored);
}

float LoopScrollRect::ViewSize() const {
    const RectTransform* view = viewport();
    return view != nullptr ? Get(view->rect().size(), axis()) : 0.0f;
}

float LoopScrollRect::PaddingStart() const {
    const LayoutGroup* group = GroupOf(content());
    if (group == nullptr) return 0.0f;
    return static_cast<float>(axis() == 1 ? group->padding().m_Top : group->padding().m_Left);
}

float LoopScrollRect::PaddingEnd() const {
    const LayoutGroup* group = GroupOf(content());
    if (group == nullptr) return 0.0f;
    return static_cast<float>(axis() == 1 ? group->padding().m_Bottom : group->padding().m_Right);
}

// `line` indexes m_lines, so 0 is the first present line and not the first of the list. The sum
// runs over the lines before it, which is why UpdateItems carries the last start along.
float LoopScrollRect::LineStart(int line) const {
    const float spacing = contentSpacing();
    float at = PaddingStart();
    for (int i = 0; i < line; ++i) at += m_lines[i] + spacing;
    return at;
}

// Covers the present lines and both paddings, not the whole list.
float LoopScrollRect::ContentExtent() const {
    if (m_lines.empty()) return PaddingStart() + PaddingEnd();
    return LineEnd(static_cast<int>(m_lines.size()) - 1) + PaddingEnd();
}

// The cell's length along the scroll axis. A grid imposes its cell size; otherwise the preferred
// size counts, and a cell whose preferred size is not above 0 is taken at its present rectangle
// size.
float LoopScrollRect::MeasureCell(RectTransform& cell) const {
    if (const auto* grid = dynamic_cast<const GridLayoutGroup*>(GroupOf(content()))) {
        return Get(grid->cellSize(), axis());
    }
    const auto along =
        axis() == 1 ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal;
    const float preferred = LayoutUtility::GetPreferredSize(&cell, along);
    return preferred > 0.0f ? preferred : Get(cell.rect().size(), axis());
}

// ---- Calls to the sources ----------------------------------------------------------------------

// Marks a call to a source, during which the list refuses what would change its cells.
class LoopScrollRect::SourceCall {
public:
    // A count rather than a flag, so nested calls keep the list closed until the outermost ends.
    // The destructor lowers it even when a source throws.
    explicit SourceCall(const LoopScrollRect& list) : m_list(list) { ++m_list.m_inSource; }
    ~SourceCall() { --m_list.m_inSource; }
    SourceCall(const SourceCall&) = delete;
    SourceCall& operator=(const SourceCall&) = delete;

private:
    const LoopScrollRect& m_list;
};

// Public methods that change the cells ask this first and return when it is true. A source calling
// back into them would otherwise alter m_cells and m_lines under the loop that is calling it.
bool LoopScrollRect::Refused(const char* what) const {
    if (m_inSource == 0) return false;
    Log::Error(std::string("LoopScrollRect.") + what +
                   " was called by one of its cell sources while the list was changing its cells; "
                   "it is ignored",
               this);
    return true;
}

// Returns null when there is no source, no object, or an object without a rectangle; callers still
// record an entry for the item. The data is provided before returning, so MeasureCell sees the
// cell with its content.
RectTransform* LoopScrollRect::TakeCell(int index, std::size_t sibling) {
    SceneObject* object = nullptr;
    if (m_prefabSource != nullptr) {
        const SourceCall call(*this);
        object = m_prefabSource->GetObject(index);
    }
    auto* cell = object != nullptr ? object->GetComponent<RectTransform>() : nullptr;
    if (cell == nullptr) return nullptr;
    cell->SetParent(content(), false);
    cell->SetSiblingIndex(sibling);
    Provide(*cell, index);
    return cell;
}

void LoopScrollRect::Provide(RectTransform& cell, int index) {
    if (m_dataSource == nullptr) return;
    const SourceCall call(*this);
    m_dataSource->ProvideData(&cell, index);
}

// A cell destroyed in the meantime is skipped. Callers pass their own copy of the reference, since
// the entry has already left m_cells.
void LoopScrollRect::GiveBack(const Ref<RectTransform>& cell) {
    RectTransform* each = cell.Get();
    if (each == nullptr || m_prefabSource == nullptr) return;
    const SourceCall call(*this);
    m_prefabSource->ReturnObject(each);
}

// ---- Lines coming and going ---------------------------------------------------------------------

void LoopScrollRect::AddLineAtEnd() {
    // The last line of the list may be short: with 10 items at 3 per line, the line from item 9
    // takes one cell.
    const int count = std::min(contentConstraintCount(), m_TotalCount - m_itemEnd);
    float size = 0.0f;
    for (int i = 0; i < count; ++i) {
        const int index = m_itemEnd;
        ++m_itemEnd;
        RectTransform* cell = TakeCell(index, SIZE_MAX);  // past the end: last
        // Stored even when null, so that m_cells[i] stays the cell of item m_itemStart + i.
        m_cells.emplace_back(cell);
        if (cell != nullptr) size = std::max(size, MeasureCell(*cell));
    }
    m_lines.push_back(size);
    m_layoutDirty = true;
}

void LoopScrollRect::AddLineAtStart() {
    const int perLine = contentConstraintCount();
    // Finds the first item of the line before, also when m_itemStart is not on a line boundary. At
    // 3 per line, a start of 9 gives 8 / 3 * 3 = 6 and three cells; a start of 10, left by
    // removing a cut last line, gives 9 and one cell.
    const int first = std::max(0, (m_itemStart - 1) / perLine * perLine);
    const int count = m_itemStart - first;
    std::vector<Ref<RectTransform>> added;
    float size = 0.0f;
    for (int i = 0; i < count; ++i) {
        RectTransform* cell = TakeCell(first + i, static_cast<std::size_t>(i));
        added.emplace_back(cell);
        if (cell != nullptr) size = std::max(size, MeasureCell(*cell));
    }
    m_itemStart = first;
    m_cells.insert(m_cells.begin(), added.begin(), added.end());
    m_lines.insert(m_lines.begin(), size);
    // The content grew at its start: move it back so that what was shown stays in place.
    SetScrollPosition(scrollPosition() + size + contentSpacing());
    m_layoutDirty = true;
}

void LoopScrollRect::RemoveLineAtStart() {
    // The present range may hold less than a full line, when only the list's cut last line is
    // left.
    const int count = std::min(contentConstraintCount(), m_itemEnd - m_itemStart);
    const float size = m_lines.front();
    for (int i = 0; i < count && !m_cells.empty(); ++i) {
        const Ref<RectTransform> cell = m_cells.front();
        m_cells.erase(m_cells.begin());
        ++m_itemStart;
        GiveBack(cell);
    }
    m_lines.erase(m_lines.begin());
    // The counterpart of AddLineAtStart: the content lost this length at its start, so the
    // position drops by as much and the remaining lines stay where they are on screen. The size
    // was read before the line was erased.
    SetScrollPosition(scrollPosition() - size - contentSpacing());
    m_layoutDirty = true;
}

void LoopScrollRect::RemoveLineAtEnd() {
    const int perLine = contentConstraintCount();
    // The lines before the last are full, so the rest belongs to the last: 10 items in 4 lines of
    // 3 leave 10 - 9 = 1.
    const int inLastLine =
        (m_itemEnd - m_itemStart) - (static_cast<int>(m_lines.size()) - 1) * perLine;
    for (int i = 0; i < inLastLine && !m_cells.empty(); ++i) {
        const Ref<RectTransform> cell = m_cells.back();
        m_cells.pop_back();
        --m_itemEnd;
        GiveBack(cell);
    }
    m_lines.pop_back();
    m_layoutDirty = true;
}

// Empties the list's own records before the first cell goes back, so the sources are called with
// the list already empty. It leaves m_itemStart and m_itemEnd alone; the caller must set them.
void LoopScrollRect::ReturnAll() {
    const std::deque<Ref<RectTransform>> cells = std::move(m_cells);
    // A moved-from deque has no specified content, so it is cleared explicitly.
    m_cells.clear();
    m_lines.clear();
    for (const Ref<RectTransform>& cell : cells) GiveBack(cell);
    m_layoutDirty = true;
}

// Brings the present lines in step with the scroll position: drops what left the view, then adds
// at the end, then at the start. Every pass ends in LayOutContent, which does nothing if no line
// changed.
void LoopScrollRect::UpdateItems() {
    if (content() == nullptr || m_prefabSource == nullptr) return;
    const float view = ViewSize();
    const float spacing = contentSpacing();
    // The start of the last line is carried along rather than summed again, and lines that fall
    // out of view go back while others come, so a long way (a jump, lines of no size) keeps a
    // view's worth of cells and linear work.
    float lastStart = m_lines.empty() ? 0.0f : LineStart(static_cast<int>(m_lines.size()) - 1);
    // A line leaves only once the gap after it has passed too. Removing it moves the scroll
    // position and lastStart by the same length, so the comparisons that follow stay valid.
    const auto dropBeforeView = [&] {
        while (!m_lines.empty() && LineEnd(0) + spacing <= scrollPosition()) {
            const float shift = m_lines.front() + spacing;
            RemoveLineAtStart();
            lastStart -= shift;
        }
    };
    const auto dropAfterView = [&] {
        while (!m_lines.empty() && lastStart >= scrollPosition() + view) {
            RemoveLineAtEnd();
            // The new last line starts its own length and one gap before the one just removed.
            if (!m_lines.empty()) lastStart -= m_lines.back() + spacing;
        }
    };
    dropBeforeView();
    dropAfterView();
    // Into view: while the place of the next line lies in it.
    while (m_itemEnd < m_TotalCount && m_prefabSource != nullptr) {
        const float next = m_lines.empty() ? PaddingStart() : lastStart + m_lines.back() + spacing;
        if (next >= scrollPosition() + view) break;
        AddLineAtEnd();
        lastStart = next;
        // Dropping inside the loop keeps the number of cells small when the position lies far
        // ahead: lines passed on the way go back at once.
        dropBeforeView();
    }
    while (m_itemStart > 0 && m_prefabSource != nullptr) {
        // Where the line before the first present one would end. At or before the scroll position
        // it would be out of view, and filling stops.
        const float before = PaddingStart() - (m_lines.empty() ? 0.0f : spacing);
        if (before <= scrollPosition()) break;
        const bool wasEmpty = m_lines.empty();
        AddLineAtStart();
        // The added line pushes the last one on by its length and a gap; if the list was empty,
        // the added line is the last and starts at the padding.
        lastStart = wasEmpty ? PaddingStart() : lastStart + m_lines.front() + spacing;
        dropAfterView();
    }
    LayOutContent();
}

void LoopScrollRect::LayOutContent() {
    RectTransform* rect = content();
    if (rect == nullptr || !m_layoutDirty) return;
    m_layoutDirty = false;
    // The content hangs from the viewport's start edge and is as long as its present lines.
    Vector2 anchorMin = rect->anchorMin();
    Vector2 anchorMax = rect->anchorMax();
    Vector2 pivot = rect->pivot();
    // Anchor value 1 is the top and 0 the left. With the pivot on the same edge, a change of
    // length grows the content away from its start and the anchored position stays the scroll
    // position.
    const float edge = axis() == 1 ? 1.0f : 0.0f;
    At(anchorMin, axis()) = edge;
    At(anchorMax, axis()) = edge;
    At(pivot, axis()) = edge;
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    rect->SetPivot(pivot);
    Vector2 size = rect->sizeDelta();
    At(size, axis()) = ContentExtent();
    rect->SetSizeDelta(size);
    if (GroupOf(rect) != nullptr) {
        // Done at once, not marked for the UI stage, so the cells are in place when the caller
        // goes on.
        LayoutRebuild::ForceRebuildLayoutImmediate(rect);
        return;
    }
    // Without a group the cells are placed here, one per line.
    const float spacing = contentSpacing();
    float start = PaddingStart();
    // The advance sits in the loop header so that a missing cell, skipped by `continue`, still
    // takes up its line. Cells and lines share an index because without a grid each line has one
    // cell.
    for (std::size_t i = 0; i < m_cells.size() && i < m_lines.size();
         start += m_lines[i] + spacing, ++i) {
        RectTransform* cell = m_cells[i].Get();
        if (cell == nullptr) continue;
        Vector2 cellMin = cell->anchorMin();
        Vector2 cellMax = cell->anchorMax();
        At(cellMin, axis()) = edge;
        At(cellMax, axis()) = edge;
        cell->SetAnchorMin(cellMin);
        cell->SetAnchorMax(cellMax);
        // Read after the anchors are set, since they can bear on the cell's size.
        const float length = Get(cell->rect().size(), axis());
        const float cellPivot = Get(cell->pivot(), axis());
        Vector2 anchored = cell->anchoredPosition();
        // Turns the line's start into the place of the cell's pivot. For start 100, length 40 and
        // pivot 0.5 this is -100 - 20 = -120 in a column and 100 + 20 = 120 in a row.
        At(anchored, axis()) =
            axis() == 1 ? -start - length * (1.0f - cellPivot) : start + length * cellPivot;
        cell->SetAnchoredPosition(anchored);
    }
}

// ---- Filling ------------------------------------------------------------------------------------

void LoopScrollRect::RefillCells(int startItem, bool fillViewRect, float contentOffset) {
    if (Refused("RefillCells")) return;
    if (content() == nullptr || m_prefabSource == nullptr) return;
    StopMovement();
    ReturnAll();
    const int perLine = contentConstraintCount();
    // Rounded down to the start of a line, as lines must begin on a multiple of their size: item 7
    // at 3 per line starts from 6.
    const int start = std::clamp(startItem, 0, m_TotalCount) / perLine * perLine;
    m_itemStart = m_itemEnd = std::min(start, m_TotalCount);
    // At the head of the list the start padding shows; from a later item the position skips it, so
    // the line begins at the viewport's edge.
    SetScrollPosition((m_itemStart == 0 ? 0.0f : PaddingStart()) + contentOffset);
    UpdateItems();
    if (fillViewRect && m_itemEnd == m_TotalCount &&
        ContentExtent() < scrollPosition() + ViewSize()) {
        // Out of items before the viewport is full: earlier lines fill it from the end.
        SetScrollPosition(ContentExtent() - ViewSize());
        // A position below 0 makes UpdateItems add earlier lines. With 10 items of 50, no gaps and
        // a view of 200, a refill from item 8 has an extent of 100 and goes to -100; items 7 and 6
        // each move it by 50, and it ends at 0 showing 6 to 9.
        UpdateItems();
        // The whole list is shorter than the view, so it sits at the start instead of the end.
        if (m_itemStart == 0 && scrollPosition() < 0.0f) SetScrollPosition(0.0f);
    }
}

// `endItem` counts back from the end, 0 meaning the last item. With 10 items at 3 per line, an
// endItem of 2 gives end 8, so the line of items 6 to 8 becomes the last one shown.
void LoopScrollRect::RefillCellsFromEnd(int endItem, bool alignStart) {
    if (Refused("RefillCellsFromEnd")) return;
    if (content() == nullptr || m_prefabSource == nullptr) return;
    StopMovement();
    ReturnAll();
    const int perLine = contentConstraintCount();
    const int end = std::clamp(m_TotalCount - endItem, 0, m_TotalCount);
    // The line holding the item before `end` is the last one shown.
    m_itemStart = m_itemEnd =
        end == 0 ? 0 : std::min(CeilDiv(end, perLine) * perLine, m_TotalCount);
    if (m_itemEnd > 0) {
        m_itemStart = (m_itemEnd - 1) / perLine * perLine;
        // The range is collapsed to the start of that line so that AddLineAtEnd takes it as a
        // whole.
        m_itemEnd = m_itemStart;
        AddLineAtEnd();
    }
    while (m_itemStart > 0 && ContentExtent() < ViewSize()) AddLineAtStart();
    const float fromEnd = ContentExtent() - ViewSize();
    // Replaces the shifts made by AddLineAtStart. Lines shorter than the view give a negative
    // position, which rests them against the end edge; `alignStart` moves them to the start, but
    // only if the list's first item is present.
    SetScrollPosition(alignStart && m_itemStart == 0 && fromEnd < 0.0f ? 0.0f : fromEnd);
    UpdateItems();
}

void LoopScrollRect::RefreshCells() {
    if (Refused("RefreshCells")) return;
    if (m_dataSource != nullptr) {
        const std::deque<Ref<RectTransform>> cells = m_cells;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (RectTransform* cell = cells[i].Get()) {
                m_dataSource->ProvideData(cell, m_itemStart + static_cast<int>(i));
            }
        }
    }
    // Sizes may have changed with the data.
    const int perLine = contentConstraintCount();
    // Each line takes the length of its longest cell; one whose cells are all gone becomes 0.
    for (std::size_t line = 0; line < m_lines.size(); ++line) {
        float size = 0.0f;
        for (std::size_t i = line * perLine; i < (line + 1) * perLine && i < m_cells.size(); ++i) {
            if (RectTransform* cell = m_cells[i].Get()) size = std::max(size, MeasureCell(*cell));
        }
        m_lines[line] = size;
    }
    m_layoutDirty = true;
    UpdateItems();
    // Needed when there is no prefab source, as UpdateItems then returns before laying out.
    // Otherwise the layout is already done and this has no effect.
    LayOutContent();
}

void LoopScrollRect::ClearCells() {
    if (Refused("ClearCells")) return;
    StopMovement();
    ReturnAll();
    m_itemStart = m_itemEnd = 0;
    // With a count of 0, the UpdateItems of later frames finds nothing to fill.
    m_TotalCount = 0;
    SetScrollPosition(0.0f);
    LayOutContent();
}

// Returns the first item of the first line in view, or -1 if there is none. `offset` is how far
// the view has gone into that line: with lines of 50, gaps of 10, no padding and position 75, it
// is the second line, with 75 - 60 = 15. It is negative while the start padding shows.
int LoopScrollRect::GetFirstItem(float& offset) const {
    offset = 0.0f;
    const float spacing = contentSpacing();
    const int perLine = contentConstraintCount();
    for (int line = 0; line < static_cast<int>(m_lines.size()); ++line) {
        if (LineEnd(line) + spacing > scrollPosition()) {
            offset = scrollPosition() - LineStart(line);
            return m_itemStart + line * perLine;
        }
    }
    return -1;
}

// Returns the last item of the last line that starts before the view's end, or -1. `offset` is how
// far that line reaches past the end, negative if it stops short. The minimum with m_itemEnd
// handles a cut last line.
int LoopScrollRect::GetLastItem(float& offset) const {
    offset = 0.0f;
    const float end = scrollPosition() + ViewSize();
    const int perLine = contentConstraintCount();
    for (int line = static_cast<int>(m_lines.size()) - 1; line >= 0; --line) {
        if (LineStart(line) < end) {
            offset = LineEnd(line) - end;
            return std::min(m_itemStart + (line + 1) * perLine, m_itemEnd) - 1;
        }
    }
    return -1;
}

// ---- Scrolling ----------------------------------------------------------------------------------

void LoopScrollRect::ScrollBy(float distance) {
    if (Refused("ScrollBy")) return;
    SetScrollPosition(scrollPosition() + distance);
    UpdateItems();
}

// Gives the scroll position that brings a line, counted over the whole list, to the view's start;
// false if it is not present. The result holds only until lines come or go at the start, so it has
// to be asked for again after UpdateItems.
bool LoopScrollRect::TargetPosition(int line, float& position) const {
    const int present = line - StartLine();
    if (present < 0 || present >= static_cast<int>(m_lines.size())) return false;
    position = line == 0 ? 0.0f : LineStart(present);
    // Near the end the last line ends at the viewport's end edge instead.
    if (m_itemEnd == m_TotalCount) {
        // The furthest useful position: for an extent of 300 and a view of 200 it is 100, so a
        // line starting at 250 also yields 100. While earlier items are not present it may be
        // negative, which lets UpdateItems fill in front.
        const float last = ContentExtent() - ViewSize();
        // A list shorter than the viewport stays at its start.
        if (position > last) position = m_itemStart == 0 ? std::max(last, 0.0f) : last;
    }
    return true;
}

void LoopScrollRect::ScrollToCell(int index, float speed) {
    if (Refused("ScrollToCell")) return;
    if (m_TotalCount <= 0) return;
    const int line = std::clamp(index, 0, m_TotalCount - 1) / contentConstraintCount();
    // Written as a negation so that a NaN speed also jumps, like zero and negative ones.
    if (!(speed > 0.0f)) {
        StopMovement();
        RefillCells(line * contentConstraintCount(), true);
        float position = 0.0f;
        if (TargetPosition(line, position)) {
            SetScrollPosition(position);
            UpdateItems();
        }
        return;
    }
    // Only records the goal; LateUpdate moves the list there through StepScroll.
    m_scrolling = true;
    m_scrollLine = line;
    m_scrollSpeed = speed;
}

// Turns the time into a constant speed for ScrollToCell. The distance is exact when the line is
// present and an estimate otherwise, so with lines of uneven length the arrival time is
// approximate.
void LoopScrollRect::ScrollToCellWithinTime(int index, float time) {
    if (Refused("ScrollToCellWithinTime")) return;
    if (m_TotalCount <= 0) return;
    if (!(time > 0.0f) || m_lines.empty()) {
        ScrollToCell(index, 0.0f);
        return;
    }
    const int line = std::clamp(index, 0, m_TotalCount - 1) / contentConstraintCount();
    float distance = 0.0f;
    float position = 0.0f;
    if (TargetPosition(line, position)) {
        distance = std::abs(position - scrollPosition());
    } else {
        // Beyond the present lines: as far as the lines on the way, at the present lines' size.
        float total = 0.0f;
        for (const float size : m_lines) total += size;
        const float perLine = total / static_cast<float>(m_lines.size()) + contentSpacing();
        float offset = 0.0f;
        const int first = GetFirstItem(offset) / contentConstraintCount();
        distance = std::abs(static_cast<float>(line - first)) * perLine;
    }
    if (distance <= 0.0f) {
        ScrollToCell(index, 0.0f);
        return;
    }
    ScrollToCell(index, distance / time);
}

// The target is worked out anew each frame, because lines coming or going at the start shift
// positions. Until the wanted line is present only the direction is known, and UpdateItems brings
// in the lines on the way.
void LoopScrollRect::StepScroll(float seconds) {
    const float step = m_scrollSpeed * seconds;
    float target = 0.0f;
    if (TargetPosition(m_scrollLine, target)) {
        const float left = target - scrollPosition();
        // Closer than one step: land exactly on the target, so the list does not swing around it.
        if (std::abs(left) <= step) {
            SetScrollPosition(target);
            m_scrolling = false;
        } else {
            SetScrollPosition(scrollPosition() + (left > 0.0f ? step : -step));
        }
    } else if (m_scrollLine < StartLine()) {
        SetScrollPosition(scrollPosition() - step);
    } else {
        SetScrollPosition(scrollPosition() + step);
    }
    UpdateItems();
}

void LoopScrollRect::LateUpdate() {
    if (m_scrolling) StepScroll(static_cast<float>(Time::unscaledDeltaTime()));
    // Runs without a scroll as well, to catch a position or viewport size that changed since the
    // last frame.
    UpdateItems();
}

// The present range, the cells and the line lengths are not visited, so they have to be built
// again by filling.
void LoopScrollRect::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Content", m_Content);
    visitor.Field("m_Viewport", m_Viewport);
    visitor.Field("totalCount", m_TotalCount);
    visitor.Field("u_CacheRect", u_CacheRect);
    visitor.Field("u_MaxClickCount", u_MaxClickCount);
    visitor.Field("u_AutoCancelLast", u_AutoCancelLast);
    visitor.Field("u_RepetitionCancel", u_RepetitionCancel);
    // Keeps the count at 0 or more for values read in, as SetTotalCount does for values set by
    // code.
    if (visitor.isReading() && m_TotalCount < 0) m_TotalCount = 0;
}

STG_REGISTER_TYPE(engine::LoopScrollRect, engine::Component, "engine.LoopScrollRect");
STG_REGISTER_TYPE(engine::LoopVerticalScrollRect, engine::LoopScrollRect,
                  "engine.LoopVerticalScrollRect");
STG_REGISTER_TYPE(engine::LoopHorizontalScrollRect, engine::LoopScrollRect,
                  "engine.LoopHorizontalScrollRect");

}  // namespace engine
