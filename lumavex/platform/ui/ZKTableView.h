#pragma once

#include <lumavex/platform/ui/ZKControl.h>

namespace lumavex {

struct ZKTableViewDataSource {
    std::function<int()> numberOfRows;
    std::function<Value(int column, int row)> objectValue;
    /// Given what the user has made of a cell.
    std::function<void(const Value& value, int column, int row)> setObjectValue;
};

/// Rows of values from a data source. Each column has one cell, which draws and tracks for all its rows.
class ZKTableView : public ZKControl {
public:
    static constexpr int none = -1;

    explicit ZKTableView(const DWRect& frame = {});
    ~ZKTableView() override;

    void addColumn(std::shared_ptr<ZKCell> dataCell, double width);
    /// It isn't kept alive.
    void setDataSource(const std::shared_ptr<ZKTableViewDataSource>& dataSource);
    void reloadData() { setNeedsDisplay(); }
    [[nodiscard]] DWRect frameOfCellAtColumn(int column, int row) const;

    /// The zero rectangle unless it is the clicked cell.
    [[nodiscard]] DWRect frameForCell(const ZKCell& cell) const override;
    bool sendAction(std::string_view action, const std::shared_ptr<ZKObject>& target) override;
    [[nodiscard]] bool isFlipped() const override { return true; }
    void drawRect(const DWRect& dirtyRect) override;
    void mouseDown(const ZKEvent& event) override;

private:
    struct Column {
        std::shared_ptr<ZKCell> dataCell;
        double left;
        double width;
    };

    [[nodiscard]] int numberOfRows() const;
    [[nodiscard]] int rowAt(double y) const;
    /// A cell that holds the value of that place.
    [[nodiscard]] std::shared_ptr<ZKCell> preparedCellAtColumn(int column, int row) const;

    std::vector<Column> _columns;
    static constexpr double rowHeight = 22;
    std::weak_ptr<ZKTableViewDataSource> _dataSource;
    /// Those of the cell that is tracking the mouse, which is the only way to edit one; else `none`.
    int _clickedColumn = none;
    int _clickedRow = none;
};

} // namespace lumavex
