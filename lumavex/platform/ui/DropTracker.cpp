/*
 * Remembers the view that the drag is over and whether it wants the drop. Moves turn into exits
 * and entries only when that view changes, and a drop uses up the wish, so it is performed once at
 * most.
 */
#include <lumavex/platform/ui/DropTracker.h>

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {

DropTracker::DropTracker(ZKDraggingInfo info)
    : _info(std::move(info))
{
}

DropTracker::~DropTracker()
{
    // An exception must not leave a destructor. After a drop was performed there is no destination
    // left, so no exit follows.
    runCatching([this] { moveTo(nullptr, {}); });
}

std::shared_ptr<ZKView> DropTracker::destinationAt(const ZKWindow& window, DWPoint location) const
{
    ZKView* view = window.contentView() ? window.contentView()->hitTest(location) : nullptr;
    // A view that takes none of the types leaves the drag to its nearest ancestor that does.
    while (view && !_info.draggingPasteboard->availableTypeFromArray(view->registeredDraggedTypes()))
        view = view->superview();
    return shared(view);
}

bool DropTracker::moveTo(const ZKWindow* window, DWPoint location)
{
    _info.draggingLocation = location;
    const auto view = window ? destinationAt(*window, location) : nullptr;
    if (view == _destination)
        return _isWanted;
    _isWanted = false;
    // The new destination is stored before the old one is told, so the state already holds if that
    // call throws.
    if (const auto former = std::exchange(_destination, view))
        former->draggingExited(_info);
    _isWanted = view && view->draggingEntered(_info) != ZKDragOperation::None
        && _info.draggingSourceOperationMask != ZKDragOperation::None;
    return _isWanted;
}

bool DropTracker::drop()
{
    bool wasTaken = false;
    // The source waits for an answer whatever happens.
    if (std::exchange(_isWanted, false))
        runCatching([&] { wasTaken = std::exchange(_destination, nullptr)->performDragOperation(_info); });
    return wasTaken;
}

} // namespace lumavex
