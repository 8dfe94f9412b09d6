/*
 * Draws a grid of values with one shared cell for each column: the cell is loaded with the data
 * source's value for a row, drawn, and used again for the next. A press loads the cell in the same
 * way, then records its column and row while tracking lasts. Until then ends, drawing leaves that
 * cell's value alone, and `sendAction` knows where to write the edited one.
 */
#include <lumavex/platform/ui/ZKTableView.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

ZKTableView::ZKTableView(const DWRect& frame)
    : ZKControl(frame)
{
}

ZKTableView::~ZKTableView()
{
    // Cells are shared and may outlive the table, whose raw pointer `addColumn` gave them.
    for (const Column& column : _columns)
        letGo(*column.dataCell);
}

void ZKTableView::addColumn(std::shared_ptr<ZKCell> dataCell, double width)
{
    dataCell->setControlView(this);
    // A column starts where the last one ends: after widths of 100 and 50, the third has its left
    // at 150.
    _columns.push_back(
        {std::move(dataCell), _columns.empty() ? 0 : _columns.back().left + _columns.back().width, width});
    reloadData();
}

void ZKTableView::setDataSource(const std::shared_ptr<ZKTableViewDataSource>& dataSource)
{
    _dataSource = dataSource;
    reloadData();
}

int ZKTableView::numberOfRows() const
{
    const auto source = _dataSource.lock();
    // A source that is gone, or has no row function, makes an empty table.
    return source && source->numberOfRows ? source->numberOfRows() : 0;
}

// Rounds down rather than towards zero, so a y of -5 is row -1 and not row 0.
int ZKTableView::rowAt(double y) const { return saturatingCast<int>(std::floor(y / rowHeight)); }

DWRect ZKTableView::frameOfCellAtColumn(int column, int row) const
{
    if (column < 0 || column >= std::ssize(_columns) || row < 0)
        return {};
    return {_columns[column].left, row * rowHeight, _columns[column].width, rowHeight};
}

DWRect ZKTableView::frameForCell(const ZKCell& cell) const
{
    return _clickedColumn != none && _columns[_clickedColumn].dataCell.get() == &cell
        ? frameOfCellAtColumn(_clickedColumn, _clickedRow)
        : DWRect();
}

std::shared_ptr<ZKCell> ZKTableView::preparedCellAtColumn(int column, int row) const
{
    auto cell = _columns[column].dataCell;
    // The tracking cell holds the user's unfinished edit, which loading from the source would
    // overwrite.
    if (column == _clickedColumn && row == _clickedRow)
        return cell;
    // While it tracks one row, the column's cell can't stand for another.
    if (column == _clickedColumn)
        cell = cell->copy();
    if (const auto source = _dataSource.lock(); source && source->objectValue)
        cell->setObjectValue(source->objectValue(column, row));
    return cell;
}

void ZKTableView::drawRect(const DWRect& dirtyRect)
{
    // With ten rows, a dirty area from y 30 to 70 draws rows 1 to 3. Without rows the last is -1,
    // and nothing is drawn.
    const int lastRow = std::min(numberOfRows() - 1, rowAt(dirtyRect.maxY()));
    for (int row = std::max(0, rowAt(dirtyRect.minY())); row <= lastRow; ++row) {
        for (int column = 0; column < std::ssize(_columns); ++column)
            preparedCellAtColumn(column, row)->drawWithFrame(frameOfCellAtColumn(column, row), this);
    }
}

void ZKTableView::mouseDown(const ZKEvent& event)
{
    const DWPoint point = locationOfEvent(event);
    const int row = rowAt(point.y);
    for (int column = 0; column < std::ssize(_columns) && row < numberOfRows() && isEnabled(); ++column) {
        const DWRect frame = frameOfCellAtColumn(column, row);
        if (!frame.contains(point))
            continue;
        // Must come before the clicked place is set, or the cell would be returned unloaded, still
        // with the value of another row.
        const auto cell = preparedCellAtColumn(column, row);
        _clickedColumn = column;
        _clickedRow = row;
        const Subscription clicked([this] { _clickedColumn = _clickedRow = none; });
        return cell->trackPress(event, frame, *this);
    }
}

bool ZKTableView::sendAction(std::string_view action, const std::shared_ptr<ZKObject>& target)
{
    // The source is written before the action goes out, so a target that reads it finds the new
    // value. The place is still set because tracking hasn't ended.
    if (const auto source = _dataSource.lock(); source && source->setObjectValue && _clickedColumn != none)
        source->setObjectValue(_columns[_clickedColumn].dataCell->objectValue(), _clickedColumn, _clickedRow);
    return ZKControl::sendAction(action, target);
}

} // namespace lumavex
