/*
 * Lays out copies of a prototype cell in a row-by-row array and works out each frame from its
 * index when it is needed. Drawing, clicks and frameForCell share that arithmetic, so they agree
 * on where a cell is.
 */
#include <lumavex/platform/ui/ZKMatrix.h>

#include <algorithm>

namespace lumavex {

// Negative counts become 0. The array is then empty, so no caller gets as far as frameAtIndex,
// which divides by _columns.
ZKMatrix::ZKMatrix(const DWRect& frame, const ZKCell& prototype, int rows, int columns)
    : ZKControl(frame)
    , _rows(std::max(rows, 0))
    , _columns(std::max(columns, 0))
    , _cells(std::size_t(_rows) * _columns)
{
    for (auto& cell : _cells) {
        cell = prototype.copy();
        cell->setControlView(this);
    }
}

ZKMatrix::~ZKMatrix()
{
    for (const auto& cell : _cells)
        letGo(*cell);
}

std::shared_ptr<ZKCell> ZKMatrix::cellAtRow(int row, int column) const
{
    return row >= 0 && row < _rows && column >= 0 && column < _columns ? _cells[row * _columns + column] : nullptr;
}

DWRect ZKMatrix::cellFrameAtRow(int row, int column) const
{
    // In bounds of 90 by 40 with 3 columns and 2 rows, a cell is 30 by 20, and index 4 is row 1,
    // column 1, at (30, 20) from the origin.
    const DWSize size {bounds().width() / _columns, bounds().height() / _rows};
    return {bounds().origin + DWPoint {column * size.width, row * size.height}, size};
}

DWRect ZKMatrix::frameForCell(const ZKCell& cell) const
{
    const auto found = std::ranges::find_if(_cells, [&](const auto& held) { return held.get() == &cell; });
    return found == _cells.end() ? DWRect() : frameAtIndex(int(found - _cells.begin()));
}

void ZKMatrix::drawRect(const DWRect& dirtyRect)
{
    for (int index = 0; index < std::ssize(_cells); ++index) {
        if (frameAtIndex(index).intersects(dirtyRect))
            _cells[index]->drawWithFrame(frameAtIndex(index), this);
    }
}

void ZKMatrix::mouseDown(const ZKEvent& event)
{
    for (int index = 0; index < std::ssize(_cells) && isEnabled(); ++index) {
        if (frameAtIndex(index).contains(locationOfEvent(event))) {
            // Set before tracking, so that selectedCell already answers this cell while the press
            // is handled.
            _selectedCell = _cells[index];
            return _cells[index]->trackPress(event, frameAtIndex(index), *this);
        }
    }
}

} // namespace lumavex
