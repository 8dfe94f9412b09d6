// Plays a movie in a window, with a controller bar under the picture.

#include "OpenedMovie.h"
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKMenu.h>
#include <lumavex/platform/ui/ZKMenuItem.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/MemoryWindowServer.h>
#include <lumavex/view/LVMovieView.h>

#include <filesystem>

using namespace lumavex;

namespace {

constexpr std::string_view usage
    = "usage: lumavex-play [--editable] [--renderer layer|surface|context] [--quit-at-end] FILE|URL\n";

constexpr double barHeight = 16;

DWSize windowSizeFor(const LVMovie& movie)
{
    constexpr DWSize sizeForSound {480, 0};
    const DWSize picture = movie.naturalSize().isEmpty() ? sizeForSound : movie.naturalSize();
    const DWSize size {picture.width, picture.height + barHeight};
    const DWRect screen({}, ZKScreen::mainScreen().frame.size);
    return screen.contains(DWRect({}, size)) ? size : screen.fitting(size).size;
}

/// Saves the movie into its own file when the user asks.
class Saver final : public ZKObject {
public:
    explicit Saver(std::shared_ptr<LVMovie> movie)
        : _movie(std::move(movie))
    {
    }

    void save()
    {
        if (!_movie->updateMovieFile())
            std::cerr << "The movie couldn't be saved.\n";
    }

    [[nodiscard]] const KeyTable& keyTable() const override
    {
        static const KeyTable table(&ZKObject::keyTable(), {}, {action("saveDocument:", &Saver::save)});
        return table;
    }

private:
    const std::shared_ptr<LVMovie> _movie;
};

std::shared_ptr<ZKMenuItem> item(const std::string& action, std::string key, std::uint32_t modifiers = ZKCommandKeyMask)
{
    auto made = std::make_shared<ZKMenuItem>(action, action, std::move(key));
    made->setKeyEquivalentModifierMask(modifiers);
    return made;
}

/// The editing commands, on Ctrl with a letter; they go to the first responder, which is the movie view.
std::shared_ptr<ZKMenu> editingMenu(const std::shared_ptr<Saver>& saver)
{
    auto menu = std::make_shared<ZKMenu>("Edit");
    for (auto [action, key] : {std::pair("cut:", "x"), {"copy:", "c"}, {"paste:", "v"}, {"undo:", "z"}})
        menu->addItem(item(action, key));
    menu->addItem(item("redo:", "z", ZKCommandKeyMask | ZKShiftKeyMask));
    auto save = item("saveDocument:", "s");
    save->setTarget(saver);
    menu->addItem(save);
    return menu;
}

} // namespace

int main(int count, char** words)
{
    std::vector<std::string> arguments(words + 1, words + count);
    if (example::takeFlag(arguments, "--help")) {
        std::cout << usage;
        return 0;
    }
    bool isEditable = false;
    bool quitsAtEnd = false;
    std::string renderer = "layer";
    while (!arguments.empty() && arguments.front().starts_with("--")) {
        if (example::takeFlag(arguments, "--editable")) {
            isEditable = true;
        } else if (example::takeFlag(arguments, "--quit-at-end")) {
            quitsAtEnd = true;
        } else if (arguments.front() == "--renderer" && arguments.size() > 1) {
            renderer = arguments[1];
            arguments.erase(arguments.begin(), arguments.begin() + 2);
        } else {
            break;
        }
    }
    const bool isKnownRenderer = renderer == "layer" || renderer == "surface" || renderer == "context";
    if (arguments.size() != 1 || arguments[0].starts_with("--") || !isKnownRenderer) {
        std::cerr << usage;
        return 2;
    }
    const auto movie = example::openedMovie(arguments[0], isEditable);
    if (!movie)
        return 1;
    if (isEditable)
        movie->setEditable(true);
    const bool hasDisplay = !std::dynamic_pointer_cast<MemoryWindowServer>(WindowServer::shared());
    if (!hasDisplay)
        std::cerr << "There is no display, so the movie plays without a window.\n";

    const Subscription surfaces = renderer == "surface"
        ? ZKUserDefaults::libraryDefaults().overriding(
              "lumavexPreferredMovieRendererViewClass", std::string("LVMovieViewSurfaceRendererView"))
        : Subscription();
    const auto window = std::make_shared<ZKWindow>(DWRect({}, windowSizeFor(*movie)));
    window->setTitle(std::filesystem::path(arguments[0]).filename());
    window->setBackgroundColor(ZKColor::black());
    const auto view = std::make_shared<LVMovieView>(window->contentView()->bounds());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view->setPreservesAspectRatio(true);
    view->setDrawSynchronously(renderer == "context");
    view->setMovie(movie);
    window->setContentView(view);
    window->center();
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(view);

    const auto saver = std::make_shared<Saver>(movie);
    ZKApp().setMainMenu(editingMenu(saver));

    auto& center = ZKNotificationCenter::defaultCenter();
    auto quit = [](const ZKNotification&) { ZKApp().terminate(); };
    const Subscription closing = center.addObserver(ZKWindowWillCloseNotification, window, quit);
    const Subscription ending
        = quitsAtEnd || !hasDisplay ? center.addObserver(LVMovieDidEndNotification, movie, quit) : Subscription();

    movie->setSubtitlesVisible(true);
    movie->setPostsNonForcedSubtitleDidChangeNotifications(true);
    movie->play();
    ZKApp().run();
}
