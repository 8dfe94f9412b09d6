#pragma once

#include <lumavex/platform/ui/ZKBindable.h>
#include <lumavex/platform/ui/ZKEvent.h>

namespace lumavex {

class ZKUndoManager;

/// A link in the chain along which events and actions travel: from a view through its superviews to its
/// window, and then to the application. What a responder doesn't handle goes to the next.
class ZKResponder : public ZKBindable {
public:
    [[nodiscard]] virtual ZKResponder* nextResponder() const { return nullptr; }

    [[nodiscard]] virtual bool acceptsFirstResponder() const { return false; }
    // The window calls these, and either may refuse.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    /// Calls the handler for the event's type.
    void dispatchEvent(const ZKEvent& event);
    virtual void mouseDown(const ZKEvent& event) { passOn(&ZKResponder::mouseDown, event); }
    virtual void mouseDragged(const ZKEvent& event) { passOn(&ZKResponder::mouseDragged, event); }
    virtual void mouseUp(const ZKEvent& event) { passOn(&ZKResponder::mouseUp, event); }
    virtual void rightMouseDown(const ZKEvent& event) { passOn(&ZKResponder::rightMouseDown, event); }
    virtual void rightMouseDragged(const ZKEvent& event) { passOn(&ZKResponder::rightMouseDragged, event); }
    virtual void rightMouseUp(const ZKEvent& event) { passOn(&ZKResponder::rightMouseUp, event); }
    virtual void otherMouseDown(const ZKEvent& event) { passOn(&ZKResponder::otherMouseDown, event); }
    virtual void otherMouseDragged(const ZKEvent& event) { passOn(&ZKResponder::otherMouseDragged, event); }
    virtual void otherMouseUp(const ZKEvent& event) { passOn(&ZKResponder::otherMouseUp, event); }
    virtual void mouseMoved(const ZKEvent& event) { passOn(&ZKResponder::mouseMoved, event); }
    virtual void mouseEntered(const ZKEvent& event) { passOn(&ZKResponder::mouseEntered, event); }
    virtual void mouseExited(const ZKEvent& event) { passOn(&ZKResponder::mouseExited, event); }
    virtual void scrollWheel(const ZKEvent& event) { passOn(&ZKResponder::scrollWheel, event); }
    virtual void keyDown(const ZKEvent& event) { passOn(&ZKResponder::keyDown, event); }
    virtual void keyUp(const ZKEvent& event) { passOn(&ZKResponder::keyUp, event); }
    virtual void flagsChanged(const ZKEvent& event) { passOn(&ZKResponder::flagsChanged, event); }
    virtual void helpRequested(const ZKEvent& event) { passOn(&ZKResponder::helpRequested, event); }

    /// Turns each key into a call of `insertText` or `doCommandBySelector`. A dead key joins the key after it.
    void interpretKeyEvents(const std::vector<ZKEvent>& events);
    /// The action that a key such as an arrow stands for, "moveLeft:" for instance; empty for one that types.
    [[nodiscard]] static std::string_view commandForKeyEvent(const ZKEvent& event);
    virtual void insertText(const std::string& text);
    virtual void doCommandBySelector(std::string_view action) { tryToPerform(action, shared(this)); }

    /// The first responder from here on that has the action, or null.
    [[nodiscard]] ZKResponder* responderForAction(std::string_view action);
    bool tryToPerform(std::string_view action, const std::shared_ptr<ZKObject>& sender);
    /// That of the window, or null.
    [[nodiscard]] virtual std::shared_ptr<ZKUndoManager> undoManager() const;

private:
    void passOn(void (ZKResponder::*handler)(const ZKEvent&), const ZKEvent& event) const;
};

} // namespace lumavex
