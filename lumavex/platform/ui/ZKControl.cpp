/*
 * Joins a view to the cell that holds its state. Values, enabling and presses are forwarded to the
 * cell, which keeps a link back to its control. That link has to follow the cell whenever it is
 * replaced or the control dies. Actions come out through sendAction, which brings the bound value
 * up to date before it looks for a receiver.
 */
#include <lumavex/platform/ui/ZKControl.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {

ZKControl::ZKControl(const DWRect& frame, std::shared_ptr<ZKCell> cell)
    : ZKView(frame)
{
    // Qualified because virtual calls don't reach a subclass during construction. From here on
    // _cell isn't null, which the forwarding methods rely on.
    ZKControl::setCell(std::move(cell));
}

// The cell is shared and may outlive the control, so its link back must not stay.
ZKControl::~ZKControl() { letGo(*_cell); }

const KeyTable& ZKControl::keyTable() const
{
    static const KeyTable table(&ZKView::keyTable(),
        {key(ZKValueBinding, &ZKControl::objectValue, &ZKControl::setObjectValue),
            key(ZKEnabledBinding, &ZKControl::isEnabled, &ZKControl::setEnabled)},
        {lumavex::action("performClick:", &ZKControl::performClick)});
    return table;
}

std::vector<std::string> ZKControl::exposedBindings() const
{
    return {std::string(ZKHiddenBinding), std::string(ZKValueBinding), std::string(ZKEnabledBinding)};
}

void ZKControl::letGo(ZKCell& cell) const
{
    // A cell that was meanwhile given to another control keeps its link to that one.
    if (cell.controlView() == this)
        cell.setControlView(nullptr);
}

void ZKControl::setCell(std::shared_ptr<ZKCell> cell)
{
    if (_cell)
        letGo(*_cell);
    _cell = cell ? std::move(cell) : std::make_shared<ZKCell>();
    _cell->setControlView(this);
    setNeedsDisplay();
}

void ZKControl::updateCell(const ZKCell& cell)
{
    if (hasKeyboardFocus())
        setKeyboardFocusRingNeedsDisplayInRect(frameForCell(cell));
    else
        setNeedsDisplayInRect(frameForCell(cell));
}

bool ZKControl::sendAction(std::string_view action, const std::shared_ptr<ZKObject>& target)
{
    // Keeps the control alive while the binding and the receiver run, since either may drop the
    // last other reference to it.
    const auto self = shared(this);
    const std::string name(action);
    commitBinding(ZKValueBinding);
    const auto receiver = ZKApp().targetForAction(name, target, window() ? window()->firstResponder().get() : nullptr);
    return receiver && receiver->performAction(name, self);
}

void ZKControl::drawRect(const DWRect&)
{
    _cell->setShowsFirstResponder(hasKeyboardFocus() && focusRingType() != ZKFocusRingType::None);
    _cell->drawWithFrame(bounds(), this);
}

void ZKControl::keyDown(const ZKEvent& event)
{
    // A disabled control, or one without an action for this key, leaves the event to the plain
    // view's handling.
    if (!isEnabled() || !performAction(commandForKeyEvent(event), shared(this)))
        ZKView::keyDown(event);
}

void ZKControl::encodeWithCoder(ZKCoder& coder) const
{
    ZKView::encodeWithCoder(coder);
    coder.encode(_cell, "cell");
}

bool ZKControl::decodeWithCoder(ZKDecoder& coder)
{
    const auto cell = ZKView::decodeWithCoder(coder) ? decodeCell(coder) : nullptr;
    if (cell)
        setCell(cell);
    return cell != nullptr;
}

std::shared_ptr<ZKCell> ZKControl::decodeCell(ZKDecoder& coder) const { return decodeCellOf<ZKCell>(coder, "ZKCell"); }

} // namespace lumavex
