#pragma once

#include <lumavex/platform/ui/ZKControl.h>

namespace lumavex {

/// Cells of one size in rows and columns, from the top left. A click goes to the cell under it, which
/// sends its own action with the matrix as the sender.
class ZKMatrix : public ZKControl {
public:
    /// Filled with copies of the prototype.
    ZKMatrix(const DWRect& frame, const ZKCell& prototype, int rows, int columns);
    ~ZKMatrix() override;

    /// Null outside the matrix.
    [[nodiscard]] std::shared_ptr<ZKCell> cellAtRow(int row, int column) const;
    [[nodiscard]] DWRect cellFrameAtRow(int row, int column) const;
    /// The one that was last clicked, or null.
    [[nodiscard]] const std::shared_ptr<ZKCell>& selectedCell() const { return _selectedCell; }

    /// The zero rectangle for a cell that isn't in the matrix.
    [[nodiscard]] DWRect frameForCell(const ZKCell& cell) const override;
    [[nodiscard]] bool isFlipped() const override { return true; }
    void drawRect(const DWRect& dirtyRect) override;
    void mouseDown(const ZKEvent& event) override;

private:
    [[nodiscard]] DWRect frameAtIndex(int index) const { return cellFrameAtRow(index / _columns, index % _columns); }

    const int _rows;
    const int _columns;
    std::vector<std::shared_ptr<ZKCell>> _cells;
    std::shared_ptr<ZKCell> _selectedCell;
};

} // namespace lumavex
