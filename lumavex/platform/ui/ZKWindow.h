#pragma once

#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/platform/ui/ZKScreen.h>
#include <lumavex/platform/ui/ZKUserInterfaceValidations.h>
#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/platform/window/ServerWindow.h>

namespace lumavex {

class DropTracker;
class WindowDisplay;

inline constexpr std::string_view ZKWindowDidMoveNotification = "ZKWindowDidMoveNotification";
inline constexpr std::string_view ZKWindowDidResizeNotification = "ZKWindowDidResizeNotification";
inline constexpr std::string_view ZKWindowDidOrderOnScreenNotification = "ZKWindowDidOrderOnScreenNotification";
inline constexpr std::string_view ZKWindowDidBecomeKeyNotification = "ZKWindowDidBecomeKeyNotification";
inline constexpr std::string_view ZKWindowDidResignKeyNotification = "ZKWindowDidResignKeyNotification";
inline constexpr std::string_view ZKWindowDidBecomeMainNotification = "ZKWindowDidBecomeMainNotification";
inline constexpr std::string_view ZKWindowDidResignMainNotification = "ZKWindowDidResignMainNotification";
inline constexpr std::string_view ZKWindowWillCloseNotification = "ZKWindowWillCloseNotification";
inline constexpr std::string_view ZKWindowWillChangeWindowNumber = "_ZKWindowWillChangeWindowNumber";
inline constexpr std::string_view ZKWindowDidChangeWindowNumber = "_ZKWindowDidChangeWindowNumber";

struct ZKWindowDelegate {
    /// Asked when the user wants the window closed.
    std::function<bool(ZKWindow&)> windowShouldClose;
};

/// A window on the screen, filled by its content view. Its frame is in screen coordinates and leaves out
/// the window manager's decorations. It has the actions "undo:", "redo:" and "performClose:".
class ZKWindow : public ZKResponder, public ZKUserInterfaceValidations, private WindowListener {
public:
    enum class Style {
        /// It floats above ordinary windows, exactly where it is put, and never becomes key.
        Borderless,
        Titled,
        Resizable,
    };

    explicit ZKWindow(const DWRect& frame, Style style = Style::Resizable);
    ~ZKWindow() override;

    [[nodiscard]] const std::shared_ptr<ZKView>& contentView() const { return _contentView; }
    void setContentView(std::shared_ptr<ZKView> view);
    void setDelegate(const std::shared_ptr<ZKWindowDelegate>& delegate) { _delegate = delegate; }

    // Geometry.

    [[nodiscard]] const DWRect& frame() const { return _frame; }
    /// It is rounded to whole points.
    void setFrame(const DWRect& frame);
    void setFrameOrigin(DWPoint origin) { setFrame({origin, _frame.size}); }
    /// Keeps the top left corner in place.
    void setContentSize(DWSize size) { setFrame({{_frame.minX(), _frame.maxY() - size.height}, size}); }
    /// The smallest size to which the user may bring the window; the window manager is asked to hold to it.
    [[nodiscard]] DWSize minSize() const { return _minimumSize; }
    void setMinSize(DWSize size);
    /// In the middle of the part of its screen that is left to windows.
    void center();
    /// The part of a window's outer frame, its title bar and borders included, that a window of the
    /// style gives its content; the whole frame where no window manager decorates windows.
    [[nodiscard]] static DWRect contentRectForFrameRect(const DWRect& frame, Style style);
    [[nodiscard]] ZKScreen screen() const { return ZKScreen::screenShowingRect(_frame); }
    /// Pixels to the point.
    [[nodiscard]] double backingScaleFactor() const;
    /// True from a resize by the user until the size has been still for a moment.
    [[nodiscard]] bool inLiveResize() const { return _liveResizeTimer != nullptr; }
    [[nodiscard]] DWPoint convertBaseToScreen(DWPoint point) const { return point + _frame.origin; }
    [[nodiscard]] DWPoint convertScreenToBase(DWPoint point) const { return point - _frame.origin; }

    // Appearance.

    [[nodiscard]] const std::string& title() const { return _title; }
    void setTitle(std::string title);
    /// What lies behind the window shows through a background that isn't opaque.
    [[nodiscard]] const ZKColor& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const ZKColor& color);
    [[nodiscard]] double alphaValue() const { return _alphaValue; }
    void setAlphaValue(double alpha);
    void setIgnoresMouseEvents(bool ignores);

    /// Draws what needs it, and waits until the screen shows it.
    void displayIfNeeded();
    /// Holds back the screen until the window has next been drawn, so that its surfaces change with it.
    void disableScreenUpdatesUntilFlush();

    // Coming and going.

    [[nodiscard]] bool isVisible() const { return _isVisible; }
    void orderFront();
    void makeKeyAndOrderFront();
    void orderOut();
    /// Posts ZKWindowWillCloseNotification and gives up the window's place in the window server.
    void close();
    /// Closes, if the delegate agrees.
    void performClose();
    /// 0 before the window is first shown, and after it is closed.
    [[nodiscard]] std::uint32_t windowNumber() const { return _serverWindow ? _serverWindow->number() : 0; }
    [[nodiscard]] const std::shared_ptr<ServerWindow>& serverWindow() const { return _serverWindow; }

    /// A child stays above its parent, which keeps it alive, and moves, comes and goes with it.
    void addChildWindow(const std::shared_ptr<ZKWindow>& child);
    void removeChildWindow(const std::shared_ptr<ZKWindow>& child);
    [[nodiscard]] ZKWindow* parentWindow() const { return _parentWindow; }

    // The keyboard.

    [[nodiscard]] bool canBecomeKeyWindow() const { return _style != Style::Borderless; }
    [[nodiscard]] bool isKeyWindow() const;
    [[nodiscard]] bool isMainWindow() const { return isKeyWindow(); }
    void makeKeyWindow();
    /// The window itself when no view is.
    [[nodiscard]] std::shared_ptr<ZKResponder> firstResponder() const;
    /// False when the first responder won't resign. If the new one refuses, the window takes its place.
    bool makeFirstResponder(const std::shared_ptr<ZKResponder>& responder);
    bool performKeyEquivalent(const ZKEvent& event);
    /// Tries the key as a key equivalent; Tab moves the focus.
    void keyDown(const ZKEvent& event) override;

    // Events.

    void sendEvent(const ZKEvent& event);
    /// For tracking loops: as the application's, and also nothing once this window has been closed.
    std::optional<ZKEvent> nextEventMatchingMask(
        ZKEventMask mask, double seconds = ZKRunLoop::forever, std::string_view mode = ZKEventTrackingRunLoopMode);
    [[nodiscard]] DWPoint mouseLocationOutsideOfEventStream() const;
    /// Whether the first responder gets `mouseMoved`.
    void setAcceptsMouseMovedEvents(bool accepts) { _acceptsMouseMovedEvents = accepts; }
    /// Lets the user drag the window by the views whose `mouseDownCanMoveWindow` says so.
    void setMovableByWindowBackground(bool isMovable) { _isMovableByBackground = isMovable; }
    void mouseDown(const ZKEvent& event) override;

    [[nodiscard]] ZKResponder* nextResponder() const override;
    [[nodiscard]] std::shared_ptr<ZKUndoManager> undoManager() const override { return _undoManager; }
    [[nodiscard]] bool validateUserInterfaceItem(const ZKValidatedUserInterfaceItem& item) override;
    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    friend class ZKApplication;
    friend class ZKView;

    void serverDidSendEvent(const DWEvent& event) override;
    void serverDidChangeFrame() override;
    void serverDidChangeFocus(bool hasFocus) override;
    void serverDidRequestClose() override { performClose(); }
    bool foreignDragDidMove(const DataOffer& offer, DWPoint location) override;
    void foreignDragDidExit() override;
    bool foreignDragDidDrop() override;

    void post(std::string_view notification);
    void forEachView(const std::function<void(ZKView&)>& visit) const;
    [[nodiscard]] WindowTraits traits() const;
    void traitsDidChange();
    void setServerWindow(std::shared_ptr<ServerWindow> serverWindow);
    void adoptFrame(const DWRect& frame);
    void endLiveResize();

    void keyStatusDidChange();
    void viewWillLeave(const ZKView& view);
    void redrawFocusRing() const;
    [[nodiscard]] std::vector<std::shared_ptr<ZKView>> viewsInSight() const;
    void selectNextKeyView(bool goesBackwards);
    [[nodiscard]] std::shared_ptr<ZKView> viewAt(DWPoint location) const;
    void sendMouseDown(const ZKEvent& event);
    void followPointer(const ZKEvent& event);
    void undo();
    void redo();

    const Style _style;
    DWRect _frame;
    DWSize _minimumSize;
    std::string _title;
    ZKColor _backgroundColor = ZKColor::gray(0.93);
    double _alphaValue = 1;
    bool _ignoresMouseEvents = false;
    bool _acceptsMouseMovedEvents = false;
    bool _isMovableByBackground = false;
    bool _isVisible = false;
    bool _isClosed = false;

    std::weak_ptr<ZKWindowDelegate> _delegate;
    const std::shared_ptr<ZKUndoManager> _undoManager;
    std::shared_ptr<ServerWindow> _serverWindow;
    const std::unique_ptr<WindowDisplay> _display;
    std::shared_ptr<ZKView> _contentView;
    ZKWindow* _parentWindow = nullptr;
    std::vector<std::shared_ptr<ZKWindow>> _childWindows;
    std::shared_ptr<ZKTimer> _liveResizeTimer;
    Subscription _updateHold;
    Subscription _displayObservation;

    std::weak_ptr<ZKResponder> _firstResponder;
    std::weak_ptr<ZKView> _mouseDownView;
    std::vector<std::shared_ptr<const ZKTrackingArea>> _enteredAreas;
    std::optional<ZKCursor> _cursorOfRect;
    std::shared_ptr<DropTracker> _foreignDrag;
};

/// A window for a passing purpose, such as an overlay.
using ZKPanel = ZKWindow;

} // namespace lumavex
