/*
 * Sends events, text and actions along the chain of responders. `dispatchEvent` picks a handler by
 * type, and a handler that isn't overridden hands the event to the next responder through
 * `passOn`. Keys that reach `interpretKeyEvents` become either commands, which look for a
 * responder that has the action, or text. At the end of the chain events and text are dropped, and
 * an action reports false.
 */
#include <lumavex/platform/ui/ZKResponder.h>

namespace lumavex {

void ZKResponder::dispatchEvent(const ZKEvent& event)
{
    using enum ZKEventType;
    // Calls through these pointers are still virtual, so a subclass's override runs. An event
    // whose type isn't listed is ignored.
    static constexpr std::pair<ZKEventType, void (ZKResponder::*)(const ZKEvent&)> handlers[] = {
        {LeftMouseDown, &ZKResponder::mouseDown},
        {LeftMouseDragged, &ZKResponder::mouseDragged},
        {LeftMouseUp, &ZKResponder::mouseUp},
        {RightMouseDown, &ZKResponder::rightMouseDown},
        {RightMouseDragged, &ZKResponder::rightMouseDragged},
        {RightMouseUp, &ZKResponder::rightMouseUp},
        {OtherMouseDown, &ZKResponder::otherMouseDown},
        {OtherMouseDragged, &ZKResponder::otherMouseDragged},
        {OtherMouseUp, &ZKResponder::otherMouseUp},
        {MouseMoved, &ZKResponder::mouseMoved},
        {MouseEntered, &ZKResponder::mouseEntered},
        {MouseExited, &ZKResponder::mouseExited},
        {ScrollWheel, &ZKResponder::scrollWheel},
        {KeyDown, &ZKResponder::keyDown},
        {KeyUp, &ZKResponder::keyUp},
        {FlagsChanged, &ZKResponder::flagsChanged},
    };
    // Tested before the table, which would otherwise send the key to `keyDown`. Its release still
    // goes to `keyUp`.
    if (event.type == KeyDown && event.characters == ZKHelpFunctionKey)
        return helpRequested(event);
    for (const auto& [type, handler] : handlers) {
        if (type == event.type)
            return (this->*handler)(event);
    }
}

void ZKResponder::passOn(void (ZKResponder::*handler)(const ZKEvent&), const ZKEvent& event) const
{
    // Holds the next responder while its handler runs, as the handler may cause its release.
    if (const auto next = shared(nextResponder()))
        ((*next).*handler)(event);
}

std::string_view ZKResponder::commandForKeyEvent(const ZKEvent& event)
{
    constexpr std::pair<std::string_view, std::string_view> commands[] = {
        {ZKLeftArrowFunctionKey, "moveLeft:"},
        {ZKRightArrowFunctionKey, "moveRight:"},
        {ZKUpArrowFunctionKey, "moveUp:"},
        {ZKDownArrowFunctionKey, "moveDown:"},
        {ZKPageUpFunctionKey, "pageUp:"},
        {ZKPageDownFunctionKey, "pageDown:"},
        {ZKHomeFunctionKey, "moveToBeginningOfDocument:"},
        {ZKEndFunctionKey, "moveToEndOfDocument:"},
        {ZKBackspaceKey, "deleteBackward:"},
        {ZKDeleteFunctionKey, "deleteForward:"},
        {ZKReturnKey, "insertNewline:"},
        {ZKTabKey, "insertTab:"},
        {ZKEscapeKey, "cancelOperation:"},
    };
    // Only the characters are compared, not the modifiers.
    for (const auto& [key, command] : commands) {
        if (key == event.characters)
            return command;
    }
    return {};
}

void ZKResponder::interpretKeyEvents(const std::vector<ZKEvent>& events)
{
    for (const ZKEvent& event : events) {
        // Commands are looked up first, so Return becomes "insertNewline:" instead of text, and an
        // arrow counts even with Command held. Other keys with Command insert nothing.
        if (const auto command = commandForKeyEvent(event); !command.empty())
            doCommandBySelector(command);
        else if (!event.isDeadKey && !event.holds(ZKCommandKeyMask))
            insertText(event.characters);
    }
}

void ZKResponder::insertText(const std::string& text)
{
    if (ZKResponder* next = nextResponder())
        next->insertText(text);
}

ZKResponder* ZKResponder::responderForAction(std::string_view action)
{
    // The search starts with this responder itself.
    ZKResponder* responder = this;
    while (responder && !responder->respondsToAction(action))
        responder = responder->nextResponder();
    return responder;
}

bool ZKResponder::tryToPerform(std::string_view action, const std::shared_ptr<ZKObject>& sender)
{
    // The search gives a bare pointer, so ownership is taken here to keep the responder alive
    // during its action.
    const auto responder = shared(responderForAction(action));
    return responder && responder->performAction(action, sender);
}

std::shared_ptr<ZKUndoManager> ZKResponder::undoManager() const
{
    const ZKResponder* next = nextResponder();
    return next ? next->undoManager() : nullptr;
}

} // namespace lumavex
