#pragma once

#include <lumavex/platform/ui/ZKCell.h>
#include <lumavex/platform/ui/ZKUserInterfaceValidations.h>

namespace lumavex {

/// A view that leaves its value, its drawing and its tracking to a cell. It always has one.
class ZKControl : public ZKView, public ZKValidatedUserInterfaceItem {
public:
    explicit ZKControl(const DWRect& frame = {}, std::shared_ptr<ZKCell> cell = std::make_shared<ZKCell>());
    ~ZKControl() override;

    [[nodiscard]] const std::shared_ptr<ZKCell>& cell() const { return _cell; }
    /// Null gives a plain cell.
    virtual void setCell(std::shared_ptr<ZKCell> cell);
    /// Where a cell of this control is drawn; the zero rectangle when that isn't known.
    [[nodiscard]] virtual DWRect frameForCell(const ZKCell&) const { return bounds(); }
    virtual void updateCell(const ZKCell& cell);
    virtual void updateCellInside(const ZKCell& cell) { updateCell(cell); }

    // These are the cell's.
    [[nodiscard]] Value objectValue() const { return _cell->objectValue(); }
    void setObjectValue(const Value& value) { _cell->setObjectValue(value); }
    [[nodiscard]] double doubleValue() const { return _cell->doubleValue(); }
    void setDoubleValue(double value) { _cell->setDoubleValue(value); }
    [[nodiscard]] int intValue() const { return _cell->intValue(); }
    [[nodiscard]] std::string stringValue() const { return _cell->stringValue(); }
    [[nodiscard]] bool isEnabled() const { return _cell->isEnabled(); }
    virtual void setEnabled(bool isEnabled) { _cell->setEnabled(isEnabled); }
    void setFont(const ZKFontRef& font) { _cell->setFont(font); }
    [[nodiscard]] int tag() const override { return _cell->tag(); }
    void setTag(int tag) { _cell->setTag(tag); }
    [[nodiscard]] std::string action() const override { return _cell->action(); }
    void setAction(std::string action) { _cell->setAction(std::move(action)); }
    [[nodiscard]] std::shared_ptr<ZKObject> target() const { return _cell->target(); }
    void setTarget(const std::shared_ptr<ZKObject>& target) { _cell->setTarget(target); }
    [[nodiscard]] bool isContinuous() const { return _cell->isContinuous(); }
    void setContinuous(bool isContinuous) { _cell->setContinuous(isContinuous); }
    void sendActionOn(ZKEventMask mask) { _cell->sendActionOn(mask); }
    void performClick() { _cell->performClick(); }

    /// Writes the value along its binding and then sends an action, with this control as its sender.
    /// Without a target it goes along the chain from the window's first responder.
    virtual bool sendAction(std::string_view action, const std::shared_ptr<ZKObject>& target);

    [[nodiscard]] bool isOpaque() const override { return _cell->isOpaque(); }
    void drawRect(const DWRect& dirtyRect) override;
    [[nodiscard]] bool acceptsFirstResponder() const override { return isEnabled(); }
    [[nodiscard]] bool mouseDownCanMoveWindow() const override { return false; }
    void mouseDown(const ZKEvent& event) override { _cell->trackPress(event, bounds(), *this); }
    /// A key that stands for a command, such as "moveLeft:", performs it if the control has that action.
    void keyDown(const ZKEvent& event) override;

    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;
    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;

protected:
    /// A control with its own class of cell overrides this with `decodeCellOf`.
    [[nodiscard]] virtual std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const;
    template <class Cell>
    [[nodiscard]] static std::shared_ptr<ZKCell> decodeCellOf(ZKDecoder& coder, std::string_view className)
    {
        return coder.decode("cell", {ArchivedClass::of<Cell>(className)}).template object<Cell>();
    }
    /// Raises std::bad_cast when the control has been given a cell of another kind.
    template <class Cell>
    [[nodiscard]] Cell& cellAs() const
    {
        return dynamic_cast<Cell&>(*_cell);
    }
    /// Parts a cell from this control, unless it has gone to another.
    void letGo(ZKCell& cell) const;

private:
    std::shared_ptr<ZKCell> _cell;
};

} // namespace lumavex
