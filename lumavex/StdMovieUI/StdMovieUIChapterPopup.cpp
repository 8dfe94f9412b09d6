/*
 * Shows the current chapter's title and offers the whole list in a menu. A usable pop-up comes
 * from make, which adds target, action and menu after construction; without the menu, mouseDown
 * does nothing. A choice comes back through menuAction, which updates the title and then passes
 * the action on. Chapters count from 1, and the menu items carry that number as their tag.
 */
#include <lumavex/StdMovieUI/StdMovieUIChapterPopup.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/ui/ZKMenu.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr double menuFontSize = 10;
/// Room beside the widest title.
constexpr float titleMargin = 3;
constexpr std::string_view sampleText = "Chapter";

} // namespace

std::shared_ptr<StdMovieUIChapterPopup> StdMovieUIChapterPopup::make(
    std::vector<std::string> chapterList, const std::shared_ptr<ZKObject>& target, std::string action)
{
    auto popup = std::make_shared<StdMovieUIChapterPopup>(std::move(chapterList));
    popup->_actionTarget = target;
    popup->_theAction = std::move(action);
    // Has to wait until a shared pointer owns the pop-up, since the menu items take shared(this)
    // as their target.
    popup->constructChapterMenu();
    return popup;
}

StdMovieUIChapterPopup::StdMovieUIChapterPopup(std::vector<std::string> chapterList)
    : StdMovieUITextItem(false, true)
    , _chapterList(std::move(chapterList))
{
    setCurrentIndex(1);
    // Sized for the widest title, not the current one, so choosing another chapter leaves the
    // width alone.
    setFrameSize({computeMaximumTitleSize().width, frame().height()});
}

StdMovieUIChapterPopup::~StdMovieUIChapterPopup()
{
    // A menu that outlives the pop-up sends nothing to it.
    if (_chapterMenu) {
        for (const auto& item : _chapterMenu->itemArray())
            item->setTarget(nullptr);
    }
}

const KeyTable& StdMovieUIChapterPopup::keyTable() const
{
    // The name here must match the action that constructChapterMenu gives its items.
    static const KeyTable table(
        &StdMovieUITextItem::keyTable(), {}, {lumavex::action("menuAction:", &StdMovieUIChapterPopup::menuAction)});
    return table;
}

DWSize StdMovieUIChapterPopup::computeMaximumTitleSize() const
{
    // The sample text only supplies a height for an empty list. A widest title of 41.2 gives 44.2
    // with the margin, rounded up to 45.
    float widest = 0;
    DWSize measured = TextLayout(ZKAttributedString(sampleText, titleAttributes())).size();
    for (const auto& title : _chapterList) {
        measured = TextLayout(ZKAttributedString(title, titleAttributes())).size();
        widest = std::max(widest, float(measured.width));
    }
    return {std::ceil(widest + titleMargin), measured.height};
}

void StdMovieUIChapterPopup::constructChapterMenu()
{
    _chapterMenu = std::make_shared<ZKMenu>();
    _chapterMenu->setAutoenablesItems(false);
    const auto self = shared(this);
    int tag = 0;
    for (const auto& title : _chapterList) {
        auto item = std::make_shared<ZKMenuItem>(title, "menuAction:");
        item->setEnabled(true);
        item->setTarget(self);
        item->setTag(++tag);
        _chapterMenu->addItem(std::move(item));
    }
}

void StdMovieUIChapterPopup::setCurrentIndex(std::uint32_t index)
{
    // With an empty list the clamp's upper bound would be 0, below its lower one, and there would
    // be no title to read. With three chapters, 0 becomes 1 and 7 becomes 3.
    if (_chapterList.empty())
        return;
    // Index 0 means no chapter, which the first one stands for here.
    _currentIndex
        = std::clamp<std::uint32_t>(index, 1, std::uint32_t(std::min<std::size_t>(_chapterList.size(), UINT32_MAX)));
    setTitleString(_chapterList[_currentIndex - 1]);
}

void StdMovieUIChapterPopup::mouseDown(const ZKEvent& event)
{
    if (_enabled && _chapterMenu)
        _chapterMenu->popUpContextMenu(event, *this, ZKFont::menuFontOfSize(menuFontSize));
}

void StdMovieUIChapterPopup::menuAction(const std::shared_ptr<ZKObject>& item)
{
    const auto self = shared(this);
    // The index changes before the target hears of it, so the target finds the new one. A sender
    // without a positive tag leaves the index alone, yet the action still goes out, unless the
    // target is gone.
    if (const auto menuItem = std::dynamic_pointer_cast<ZKMenuItem>(item); menuItem && menuItem->tag() > 0)
        setCurrentIndex(std::uint32_t(menuItem->tag()));
    if (const auto target = _actionTarget.lock())
        target->performAction(_theAction, self);
}

} // namespace lumavex
