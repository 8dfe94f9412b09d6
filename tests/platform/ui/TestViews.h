/*
 * Supplies the views and the action target that the user interface tests share. The views write
 * what happens to them into a list of short strings, which a test takes out and compares as a
 * whole, so both the events and their order are checked. The target does the same with the tags of
 * its senders and can run a test's own code in the middle of an action.
 */
#pragma once

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/graphics/ZKBitmapImageRep.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKUserInterfaceValidations.h>
#include <lumavex/platform/ui/ZKView.h>
#include <tests/support/Pixels.h>

namespace lumavex::test {

/// A view of one colour that notes what it is told.
class Swatch : public ZKView {
public:
    Swatch(const DWRect& frame, DWColor color, bool isFlipped = false)
        : ZKView(frame)
        , color(color)
        , _isFlipped(isFlipped)
    {
    }

    bool isFlipped() const override { return _isFlipped; }
    void drawRect(const DWRect& dirtyRect) override
    {
        // The rectangle is kept so that a test can tell how much of the view was asked to be
        // redrawn.
        lastDrawn = dirtyRect;
        currentGraphicsPort().setFillColor(color);
        // The fill goes 50 points past the bounds on each side, so colour shows up outside the
        // view unless drawing is clipped.
        currentGraphicsPort().fillRect(bounds().insetBy(-50, -50));
    }

    bool acceptsFirstResponder() const override { return takesKeys; }
    void mouseDown(const ZKEvent& event) override { note("down " + ZKStringFromPoint(locationOfEvent(event))); }
    void mouseUp(const ZKEvent&) override { note("up"); }
    void mouseEntered(const ZKEvent&) override { note("entered"); }
    void mouseExited(const ZKEvent&) override { note("exited"); }
    void scrollWheel(const ZKEvent& event) override
    {
        note("wheel " + ZKStringFromPoint({event.deltaX, event.deltaY}));
    }
    // When keys are taken, interpreting the event leads to insertText or doCommandBySelector,
    // which note the outcome. Otherwise the base class gets the event and can pass it on.
    void keyDown(const ZKEvent& event) override { takesKeys ? interpretKeyEvents({event}) : ZKView::keyDown(event); }
    void insertText(const std::string& text) override { note("text " + text); }
    void doCommandBySelector(std::string_view action) override { note(std::string(action)); }
    void viewDidHide() override { note("hidden"); }
    void viewDidEndLiveResize() override { note("resized"); }

    // Emptying the list here lets the next comparison start afresh.
    std::vector<std::string> takeNotes() { return std::exchange(notes, {}); }

    DWColor color;
    bool takesKeys = false;
    DWRect lastDrawn;
    std::vector<std::string> notes;

protected:
    void note(std::string text) { notes.push_back(std::move(text)); }

private:
    const bool _isFlipped;
};

/// Drags a text and a promised file out of itself, and takes texts and files.
class DragView final : public Swatch {
public:
    explicit DragView(const DWRect& frame)
        : Swatch(frame, blue)
    {
        registerForDraggedTypes({std::string(ZKStringPboardType), std::string(ZKFilenamesPboardType)});
    }

    // Overridden to do nothing, so that the press which begins a drag leaves no "down" among the
    // notes.
    void mouseDown(const ZKEvent&) override { }
    void mouseDragged(const ZKEvent& event) override
    {
        const auto pasteboard = std::make_shared<ZKPasteboard>();
        pasteboard->setPropertyList(Array {"txt"}, ZKFilesPromisePboardType);
        // The text is supplied by a function when the type is asked for, not stored beforehand.
        pasteboard->addTypes({std::string(ZKStringPboardType)}, [](std::string_view) { return "cargo"; });
        dragImageAt(
            ZKImage::imageByDrawing({20, 20}, [](auto& context) { context.graphicsPort().fillRect({0, 0, 20, 20}); }),
            locationOfEvent(event) - DWPoint {10, 10}, event, pasteboard, true);
    }
    std::vector<std::string> namesOfPromisedFilesDroppedAtDestination(const ZKURL& directory) override
    {
        // The file is written before its name is returned, and the name is relative to the
        // directory.
        writeFile(directory.path() + "/clip 1", Data::copying("promised").bytes());
        return {"clip 1"};
    }
    void draggedImageEndedAt(DWPoint, ZKDragOperation operation) override
    {
        note(operation == ZKDragOperation::Copy ? "taken" : "refused");
    }

    ZKDragOperation draggingEntered(const ZKDraggingInfo& info) override
    {
        // A view refuses what it drags itself, and does so before the note, so its list holds just
        // how its own drag ended.
        if (info.draggingSource.get() == this)
            return ZKDragOperation::None;
        note("drag entered");
        return ZKDragOperation::Copy;
    }
    bool performDragOperation(const ZKDraggingInfo& info) override
    {
        // What lands in dropped depends on the type found: a string for a text, an array of paths
        // for files. The pasteboard must offer one of the registered types, since the result is
        // dereferenced unchecked.
        dropped = info.draggingPasteboard->propertyListForType(
            *info.draggingPasteboard->availableTypeFromArray(registeredDraggedTypes()));
        return true;
    }

    // Nil until something has been dropped here.
    Value dropped;
};

/// The target of controls and menu items.
class Target final : public ZKObject, public ZKUserInterfaceValidations {
public:
    const KeyTable& keyTable() const override
    {
        // Both actions lead to the same method, so "forbidden:" differs from "act:" only in being
        // refused by validateUserInterfaceItem.
        static const KeyTable table(nullptr, {key("level", &Target::level, &Target::setLevel)},
            {action("act:", &Target::act), action("forbidden:", &Target::act)});
        return table;
    }
    bool validateUserInterfaceItem(const ZKValidatedUserInterfaceItem& item) override
    {
        return item.action() == "act:";
    }

    Value level() const { return _level; }
    void setLevel(const Value& level)
    {
        // Must be made before the assignment and live past it, so that the change falls between
        // its construction and its destruction. Bound controls learn of new levels this way.
        const ChangingKey changing(*this, "level");
        _level = level;
    }

    std::vector<int> senderTags;
    std::function<void()> whenActing;

private:
    void act(const std::shared_ptr<ZKObject>& sender)
    {
        // Casting to a reference throws if the sender has no tag to give. The tag is noted first,
        // so that whenActing already sees its own action counted.
        senderTags.push_back(dynamic_cast<ZKValidatedUserInterfaceItem&>(*sender).tag());
        if (whenActing)
            whenActing();
    }

    Value _level;
};

// The parent keeps the view alive, so callers may ignore the result. The frame has a fixed type
// and can be written in braces, but the further arguments are deduced and cannot.
template <class View, class... Arguments>
std::shared_ptr<View> add(ZKView& parent, const DWRect& frame, Arguments... arguments)
{
    auto view = std::make_shared<View>(frame, arguments...);
    parent.addSubview(view);
    return view;
}

} // namespace lumavex::test
