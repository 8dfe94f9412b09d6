#pragma once

#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

/// What the movie view tells the renderer view inside it. It also has the observable keys "movie" and "fillColor".
class RendererViewHost {
public:
    virtual ~RendererViewHost() = default;
    [[nodiscard]] virtual bool isPrinting() const = 0;
    [[nodiscard]] virtual bool _movieIsOpaque() const = 0;
};

/// What the movie view's renderer views share: they never take the keyboard, and ask their superview about opacity.
template <class RendererView>
class HostedRendererView : public RendererView {
public:
    using RendererView::RendererView;

    [[nodiscard]] bool becomeFirstResponder() override { return false; }

protected:
    /// Null in any other superview.
    [[nodiscard]] const RendererViewHost* host() const
    {
        return dynamic_cast<const RendererViewHost*>(this->superview());
    }
    [[nodiscard]] bool hostIsPrinting() const { return host() && host()->isPrinting(); }
    [[nodiscard]] bool hostShowsOpaqueMovie() const
    {
        return host() && !host()->isPrinting() && host()->_movieIsOpaque();
    }
};

} // namespace lumavex
