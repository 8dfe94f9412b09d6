#pragma once

#include <lumavex/platform/ui/MenuView.h>

namespace lumavex {

/// Shows a menu in a window of its own and takes every event until the user has chosen or given up.
/// Both habits work: press, drag and release; or click, move and click.
class MenuTracker {
public:
    MenuTracker(std::shared_ptr<ZKWindow> parent, std::shared_ptr<MenuView> view);

    /// `anchor` is in screen coordinates. Answers the chosen item, or null.
    [[nodiscard]] std::shared_ptr<ZKMenuItem> run(const ZKMenuItem* itemAtAnchor, const DWRect& anchor);

private:
    enum class Outcome { Undecided, Chosen, Cancelled };

    [[nodiscard]] DWRect frameFor(const ZKMenuItem* itemAtAnchor, const DWRect& anchor) const;
    [[nodiscard]] Outcome handleMouse(const ZKEvent& event);
    [[nodiscard]] Outcome handleKey(const ZKEvent& event);

    const std::shared_ptr<ZKWindow> _parent;
    const std::shared_ptr<MenuView> _view;
    /// Where the button went down that opened the menu, until the pointer leaves that spot or the button goes up.
    std::optional<DWPoint> _openingPoint;
};

} // namespace lumavex
