#pragma once

#include <lumavex/StdMovieUI/StdMovieUIButton.h>

namespace lumavex {

/// Pops up a menu of the application's at the bar's right end.
class StdMovieUICustomMenuButton final : public StdMovieUIButton {
public:
    /// Of the size of its image, wherever the frame says.
    explicit StdMovieUICustomMenuButton(const DWRect& frame = {});

    void setCustomMenu(std::shared_ptr<ZKMenu> menu) { _menu = std::move(menu); }
    [[nodiscard]] const std::shared_ptr<ZKMenu>& customMenu() const { return _menu; }
    /// Shows the menu at the current event; nothing without a menu or an event.
    void popUp();

private:
    std::shared_ptr<ZKMenu> _menu;
};

} // namespace lumavex
