// Plays a movie in a window, with a controller bar under the picture.

#include "Display.h"
#include "OpenedMovie.h"
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKMenu.h>
#include <lumavex/platform/ui/ZKMenuItem.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/WindowServer.h>
#include <lumavex/view/LVMovieView.h>

#include <filesystem>

using namespace lumavex;

namespace {

// The option names must match those that main looks up, since CommandLine refuses a name that
// isn't listed here. An option with a value name takes the next word: "--renderer surface" is
// stored with "surface", while "--editable" is stored with an empty value.
const example::Description description {
    .name = "lumavex-play",
    .usage = "usage: lumavex-play [--editable] [--renderer layer|surface|context] [--quit-at-end] FILE|URL\n",
    .purpose = "Plays a movie in a window, with a controller bar under the picture. Space plays and pauses, the\n"
               "arrows and the vertical wheel step, the horizontal wheel turns the volume; Ctrl-Q, Ctrl-W or\n"
               "Escape closes the window. With --editable, Ctrl-X, C, V, Z and Shift-Z edit, and Ctrl-S saves.",
    .arguments = {{"FILE|URL", "a movie file, or the http or https URL of one"}},
    .options = {{"--editable", "", "open it for editing, in the legacy engine, with the editing keys"},
        {"--renderer", "NAME", "draw with the layer (the usual), surface or context renderer"},
        {"--quit-at-end", "", "close the window when the movie ends"}},
    .examples = "  lumavex-play holiday.mp4\n  lumavex-play --editable --quit-at-end holiday.mov\n",
    .destination = "The FILE that Ctrl-S saves",
};

/// Saves the movie into its own file, and closes the player, when the user asks.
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

    void close() { ZKApp().terminate(); }

    [[nodiscard]] const KeyTable& keyTable() const override
    {
        // Built once, on the first call, and shared by every Saver. The action names must be
        // spelled as editingMenu spells them, for they are plain strings that the compiler can't
        // match up.
        static const KeyTable table(
            &ZKObject::keyTable(), {}, {action("saveDocument:", &Saver::save), action("performClose:", &Saver::close)});
        return table;
    }

private:
    const std::shared_ptr<LVMovie> _movie;
};

std::shared_ptr<ZKMenuItem> item(const std::string& action, std::string key, std::uint32_t modifiers = ZKCommandKeyMask)
{
    // The action's name serves as the item's title as well.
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
    // Shares its letter with undo, so only the Shift in the mask tells the two apart.
    menu->addItem(item("redo:", "z", ZKCommandKeyMask | ZKShiftKeyMask));
    // Ctrl-Q and Ctrl-W close the player, as Escape does.
    for (auto [action, key, modifiers] :
        {std::tuple("saveDocument:", "s", ZKCommandKeyMask), {"performClose:", "q", ZKCommandKeyMask},
            {"performClose:", "w", ZKCommandKeyMask}, {"performClose:", "\x1b", 0u}}) {
        // Unlike the items above, these get an explicit target, because the Saver and not the view
        // carries out saving and closing. Escape has a mask of 0, so it works without Ctrl.
        auto made = item(action, key, modifiers);
        made->setTarget(saver);
        menu->addItem(made);
    }
    return menu;
}

} // namespace

int main(int count, char** words)
{
    example::CommandLine command(description, count, words);
    if (command.status)
        return *command.status;
    const auto& arguments = command.operands;
    const bool isEditable = command.has("--editable");
    const bool quitsAtEnd = command.has("--quit-at-end");
    const std::string renderer = command.value("--renderer").value_or("layer");
    // Checked before the movie is opened, so a misspelled renderer ends with status 2 without
    // waiting for a load.
    if (renderer != "layer" && renderer != "surface" && renderer != "context")
        return command.fail("--renderer " + renderer + ": give layer, surface or context");
    if (arguments.size() != 1)
        return command.failWithUsage();
    const auto movie = example::openedMovie(arguments[0], isEditable);
    if (!movie)
        return 1;
    if (isEditable)
        movie->setEditable(true);
    // Without a display the window and view are still set up, but nobody can close them; the end
    // of the movie or a failure then quits the program, even without --quit-at-end.
    const bool hasDisplay = WindowServer::shared()->showsWindows();
    if (!hasDisplay)
        std::cerr << "There is no display, so the movie plays without a window.\n";

    // Set before the view is made, and held in a local until main returns. For the other renderers
    // the subscription is empty: "context" is chosen by drawing synchronously below, and "layer"
    // changes neither setting.
    const Subscription surfaces = renderer == "surface"
        ? ZKUserDefaults::libraryDefaults().overriding(
              "lumavexPreferredMovieRendererViewClass", std::string("LVMovieViewSurfaceRendererView"))
        : Subscription();
    // Starts with an empty frame, as the window's size isn't known until the view has its movie
    // and can work out a fitting size.
    const auto view = std::make_shared<LVMovieView>(DWRect());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view->setPreservesAspectRatio(true);
    view->setDrawSynchronously(renderer == "context");
    view->setMovie(movie);
    // The view knows at which sizes it shows a picture best, and where its bar then goes. It is given the
    // room that the window manager's panels and the window's own title bar leave, so that the window
    // fits from the start and isn't shrunk.
    const DWRect room
        = ZKWindow::contentRectForFrameRect(ZKScreen::mainScreen().visibleFrame, ZKWindow::Style::Resizable);
    const auto window = std::make_shared<ZKWindow>(DWRect({}, view->sizeFittingMovie(room.size)));
    window->setTitle(std::filesystem::path(arguments[0]).filename());
    window->setBackgroundColor(ZKColor::black());
    // Must come before the view becomes the content view: afterwards contentView() would give the
    // view itself, whose frame is still empty.
    view->setFrame(window->contentView()->bounds());
    window->setContentView(view);
    window->center();
    window->makeKeyAndOrderFront();
    // Cut, copy, paste, undo and redo have no target of their own and reach the movie through
    // this.
    window->makeFirstResponder(view);

    const auto saver = std::make_shared<Saver>(movie);
    ZKApp().setMainMenu(editingMenu(saver));

    auto& center = ZKNotificationCenter::defaultCenter();
    auto quit = [](const ZKNotification&) { ZKApp().terminate(); };
    const Subscription closing = center.addObserver(ZKWindowWillCloseNotification, window, quit);
    // Stays empty when a display is there and --quit-at-end wasn't given, so the window remains
    // open after the movie ends.
    const Subscription ending
        = quitsAtEnd || !hasDisplay ? center.addObserver(LVMovieDidEndNotification, movie, quit) : Subscription();

    // A movie that can't go on, because its server has died, says why; the view shows it too.
    bool hasFailed = false;
    // The handler captures locals by reference. They are declared before the subscription, so they
    // outlive it when main returns.
    const Subscription failing
        = center.addObserver(LVMovieLoadStateDidChangeNotification, movie, [&](const ZKNotification&) {
              // A load state below zero means failure. The flag lets only the first such
              // notification print, and later gives the exit status.
              if (movie->loadState() >= 0 || hasFailed)
                  return;
              hasFailed = true;
              std::cerr << arguments[0] << ": " << movie->loadStateError()->localizedDescription() << '\n';
              if (quitsAtEnd || !hasDisplay)
                  ZKApp().terminate();
          });

    // Declared ahead of the subscription that is handed it, and read once the run is over.
    bool hasLostDisplay = false;
    const Subscription display = example::endingWithTheDisplay(description.name, hasLostDisplay);

    movie->setSubtitlesVisible(true);
    movie->setPostsNonForcedSubtitleDidChangeNotifications(true);
    // Started only after the observers are in place, so that an early end or failure isn't missed.
    movie->play();
    ZKApp().run();
    // A failure during playback gives 1 even when the user closed the window afterwards.
    return hasFailed || hasLostDisplay ? 1 : 0;
}
