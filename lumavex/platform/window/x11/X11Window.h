#pragma once

#include <lumavex/platform/window/ServerWindow.h>
#include <lumavex/platform/window/x11/X11Pane.h>

namespace lumavex {

/// A top-level X window, which tells the window manager about itself as the ICCCM and EWMH ask.
class X11Window final : public ServerWindow {
public:
    /// Told of each pane that is made for the window's surfaces, on the thread that asks for it.
    using PaneObserver = std::function<void(const std::shared_ptr<X11Pane>&)>;

    X11Window(std::shared_ptr<WindowServer> server, std::shared_ptr<X11Connection> connection,
        const WindowTraits& traits, std::shared_ptr<X11Pane> pane, PaneObserver didMakePane);

    /// Asks the server where the window has ended up.
    void readFrame();
    void didMap();

    void orderFront() override;
    void orderOut() override;
    void setTitle(const std::string& title) override;
    void setMinimumSize(DWSize size) override;
    void setAlpha(double alpha) override;
    void setCursor(CursorShape shape) override;
    void setParent(const ServerWindow& parent) override;
    void takeFocus() override;
    Subscription grabInput() override;

private:
    void applyFrame() override;
    [[nodiscard]] std::shared_ptr<Pane> makeChildPane() override;
    void introduceToWindowManager();
    void setSizeHints();

    const std::shared_ptr<X11Connection> _x;
    const std::shared_ptr<X11Pane> _pane;
    const PaneObserver _didMakePane;
    DWSize _minimumSize;
    CursorShape _cursor = CursorShape::Arrow;
    bool _isMapped = false;
    bool _takesFocusWhenMapped = false;
};

/// Asks the window manager what it would put around an ordinary window, with a window that is never
/// shown. Nothing when it doesn't say so in advance, or doesn't answer soon.
[[nodiscard]] std::optional<WindowDecorations> askForDecorations(X11Connection& connection);

} // namespace lumavex
