#pragma once

#include <lumavex/StdMovieUI/StdMovieUITextItem.h>

namespace lumavex {

/// Shows the title of the current chapter; a click pops up a menu of all of them, and choosing one makes it
/// current and sends the action. It is made for one list, as wide as its widest title, and replaced when the
/// list changes.
class StdMovieUIChapterPopup final : public StdMovieUITextItem {
public:
    /// The list isn't empty. The current chapter is the first.
    [[nodiscard]] static std::shared_ptr<StdMovieUIChapterPopup> make(
        std::vector<std::string> chapterList, const std::shared_ptr<ZKObject>& target, std::string action);
    explicit StdMovieUIChapterPopup(std::vector<std::string> chapterList);
    ~StdMovieUIChapterPopup() override;

    /// What fits the widest title.
    [[nodiscard]] DWSize computeMaximumTitleSize() const;
    /// Counted from 1, and kept within the list.
    void setCurrentIndex(std::uint32_t index);
    [[nodiscard]] std::uint32_t currentIndex() const { return _currentIndex; }
    [[nodiscard]] const std::vector<std::string>& chapterList() const { return _chapterList; }
    [[nodiscard]] bool enabled() const { return _enabled; }
    /// A disabled pop-up shows no menu.
    void setEnabled(bool isEnabled) { _enabled = isEnabled; }
    void setTarget(const std::shared_ptr<ZKObject>& target) { _actionTarget = target; }
    [[nodiscard]] std::shared_ptr<ZKObject> target() const { return _actionTarget.lock(); }
    [[nodiscard]] const std::string& action() const { return _theAction; }
    [[nodiscard]] const std::shared_ptr<ZKMenu>& chapterMenu() const { return _chapterMenu; }

    void mouseDown(const ZKEvent& event) override;
    /// Makes the item's chapter current, then sends the action.
    void menuAction(const std::shared_ptr<ZKObject>& item);

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    void constructChapterMenu();

    std::vector<std::string> _chapterList;
    std::weak_ptr<ZKObject> _actionTarget;
    std::string _theAction;
    bool _enabled = true;
    std::uint32_t _currentIndex = 0;
    std::shared_ptr<ZKMenu> _chapterMenu;
};

} // namespace lumavex
