/*
 * Measures a grid of equal cells and places the children in it. The width request uses only the
 * child count and the constraint, while the height request and the placement both go through
 * GridSize, so they agree on the rows for the same rectangle and children. Flexible grids read the
 * current rectangle there, so the size along the start axis must be settled before the other axis
 * is measured or placed. SetCells runs once for each axis and sets only that axis of each child.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/templates/FieldVisitor.h"

namespace engine {

namespace {

// Rounds up for a of 0 or more and b of at least 1: 7 over 3 gives 9 / 3 = 3, and 0 over 3 gives 2
// / 3 = 0.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

int GridLayoutGroup::CellsThatFit(int axis) const {
    const RectTransform* rect = rectTransform();
    const float room = axis == 0 ? (rect != nullptr ? rect->rect().width : 0.0f) -
                                       static_cast<float>(padding().horizontal())
                                 : (rect != nullptr ? rect->rect().height : 0.0f) -
                                       static_cast<float>(padding().vertical());
    const float cell = axis == 0 ? m_CellSize.x : m_CellSize.y;
    const float gap = axis == 0 ? m_Spacing.x : m_Spacing.y;
    const float step = cell + gap;
    // n cells have only n - 1 gaps, so one gap is added to the room: 320 wide with cells of 100
    // and gaps of 10 gives 330 / 110 = 3, where 320 / 110 would give 2. The small extra keeps
    // rounding from losing a cell that fits exactly.
    const int fit = step > 0.0f ? static_cast<int>(std::floor((room + gap + 0.001f) / step)) : 1;
    // At least one even when the room is negative, since GridSize divides by the result.
    return std::max(fit, 1);
}

void GridLayoutGroup::GridSize(int count, int& columns, int& rows) const {
    const int counted = std::max(count, 1);
    if (m_StartAxis == Axis::Horizontal) {
        switch (m_Constraint) {
            case Constraint::FixedColumnCount: columns = m_ConstraintCount; break;
            case Constraint::FixedRowCount:
                columns = std::max(1, CeilDiv(counted, m_ConstraintCount));
                break;
            case Constraint::Flexible:
            default: columns = CellsThatFit(0);
        }
        // Counted from the columns, not taken from the constraint: 5 children with 4 fixed rows
        // give 2 columns, which fill 3 rows.
        rows = count == 0 ? 0 : CeilDiv(counted, columns);
        return;
    }
    switch (m_Constraint) {
        case Constraint::FixedRowCount: rows = m_ConstraintCount; break;
        case Constraint::FixedColumnCount:
            rows = std::max(1, CeilDiv(counted, m_ConstraintCount));
            break;
        case Constraint::Flexible:
        default: rows = CellsThatFit(1);
    }
    columns = count == 0 ? 0 : CeilDiv(counted, rows);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    int minColumns = 1;
    int preferredColumns = 1;
    if (m_Constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = m_ConstraintCount;
    } else if (m_Constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = std::max(1, CeilDiv(count, m_ConstraintCount));
    } else {
        // Prefers a roughly square grid: 10 children ask for 4 columns.
        preferredColumns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
    }
    const auto width = [&](int columns) {
        // The last column has no spacing after it: 3 columns of 100 with spacing 10 take 330 - 10
        // = 320 plus the padding.
        return static_cast<float>(padding().horizontal()) +
               (m_CellSize.x + m_Spacing.x) * static_cast<float>(columns) - m_Spacing.x;
    };
    SetLayoutInputForAxis(width(minColumns), width(preferredColumns), -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int columns = 1;
    int rows = 0;
    GridSize(static_cast<int>(rectChildren().size()), columns, rows);
    // With no rows the spacing is not taken off, so an empty horizontal grid asks for its padding
    // alone.
    const float height = static_cast<float>(padding().vertical()) +
                         (m_CellSize.y + m_Spacing.y) * static_cast<float>(rows) -
                         (rows > 0 ? m_Spacing.y : 0.0f);
    SetLayoutInputForAxis(height, height, -1.0f, 1);
}

void GridLayoutGroup::SetCells(int axis) {
    const std::vector<RectTransform*> children = rectChildren();
    const int count = static_cast<int>(children.size());
    int columns = 1;
    int rows = 0;
    GridSize(count, columns, rows);
    // Along the start axis a short grid uses only the cells it fills.
    const bool horizontal = m_StartAxis == Axis::Horizontal;
    // With 5 columns and 2 children only 2 are counted, so the alignment centres or shifts the
    // filled part rather than the empty cells.
    const int used = axis == 0 ? (horizontal ? std::min(columns, std::max(count, 1)) : columns)
                               : (horizontal ? rows : std::min(rows, std::max(count, 1)));
    const float cell = axis == 0 ? m_CellSize.x : m_CellSize.y;
    const float gap = axis == 0 ? m_Spacing.x : m_Spacing.y;
    const float required = (cell + gap) * static_cast<float>(used) - (used > 0 ? gap : 0.0f);
    const float start = GetStartOffset(axis, required);
    for (int i = 0; i < count; ++i) {
        // Child 5 lands in column 2, row 1 when filling rows of 3 columns, and in column 1, row 2
        // when filling columns of 3 rows. The divisors are at least 1 whenever there is a child.
        const int column = horizontal ? i % columns : i / rows;
        const int row = horizontal ? i / columns : i % rows;
        const int place = axis == 0 ? column : row;
        SetChildAlongAxis(*children[i], axis, start + (cell + gap) * static_cast<float>(place),
                          cell, 1.0f);
    }
}

void GridLayoutGroup::VisitFields(FieldVisitor& visitor) {
    LayoutGroup::VisitFields(visitor);
    visitor.Field("m_CellSize", m_CellSize);
    visitor.Field("m_Spacing", m_Spacing);
    visitor.Field("m_StartAxis", m_StartAxis);
    visitor.Field("m_Constraint", m_Constraint);
    visitor.Field("m_ConstraintCount", m_ConstraintCount);
    // The setter's lower limit applied to stored data; a count of 0 would make CeilDiv divide by
    // zero.
    if (visitor.isReading() && m_ConstraintCount < 1) m_ConstraintCount = 1;
}

STG_REGISTER_TYPE(engine::GridLayoutGroup, engine::LayoutGroup, "engine.GridLayoutGroup");

}  // namespace engine
