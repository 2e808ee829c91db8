#pragma once
// GridLayoutGroup: a layout group that places its children in cells of one size from the top left
// corner: along rows, left to right (start axis `Horizontal`), or down columns, top to bottom
// (`Vertical`, which a list scrolling sideways needs: each column holds consecutive children).
//
// With `FixedColumnCount` the grid has `constraintCount` columns, with `FixedRowCount` that many
// rows (as many columns as it takes), and `Flexible` fits as many cells along the start axis as
// the group's width (or height) holds (at least one). Every child is sized to `cellSize`; `spacing`
// lies between cells; the padding and the child alignment place the whole grid as LayoutGroup.h
// says. As a layout element it asks for the room of its grid: the minimum and preferred width of
// its columns (one cell for Flexible), the preferred height of its rows.

#include <cstdint>

#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
public:
    // The engine's numbers.
    enum class Constraint : std::int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
    enum class Axis : std::int32_t { Horizontal = 0, Vertical = 1 };

    Vector2 cellSize() const { return m_CellSize; }
    void SetCellSize(Vector2 size) { Change(m_CellSize, size); }
    Vector2 spacing() const { return m_Spacing; }
    void SetSpacing(Vector2 spacing) { Change(m_Spacing, spacing); }
    Axis startAxis() const { return m_StartAxis; }
    void SetStartAxis(Axis axis) { Change(m_StartAxis, axis); }
    Constraint constraint() const { return m_Constraint; }
    void SetConstraint(Constraint constraint) { Change(m_Constraint, constraint); }
    // At least 1.
    int constraintCount() const { return m_ConstraintCount; }
    void SetConstraintCount(int count) { Change(m_ConstraintCount, count < 1 ? 1 : count); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCells(0); }
    void SetLayoutVertical() override { SetCells(1); }

    void VisitFields(FieldVisitor& visitor) override;

private:
    // The number of columns and rows for `count` children in the current size.
    void GridSize(int count, int& columns, int& rows) const;
    // How many cells of `cell` with `gap` between them fit along `axis` of the rectangle.
    int CellsThatFit(int axis) const;
    void SetCells(int axis);

    Vector2 m_CellSize{100.0f, 100.0f};
    Vector2 m_Spacing;
    Axis m_StartAxis = Axis::Horizontal;
    Constraint m_Constraint = Constraint::Flexible;
    int m_ConstraintCount = 2;
};

}  // namespace engine
