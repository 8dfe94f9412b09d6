// Plays a movie in a window.

#include <examples/OpenedMovie.h>
#include <lumavex/platform/compositor/RZTransaction.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/MemoryWindowServer.h>

#include <filesystem>

using namespace lumavex;

namespace {

constexpr std::string_view usage = "usage: lumavex-play [--quit-at-end] FILE|URL\n";

/// Keeps the movie's layer as large as will fit, in the movie's own shape.
class PlayerView final : public ZKView {
public:
    explicit PlayerView(const std::shared_ptr<LVMovie>& movie)
        : _movieLayer(LVMovieLayer::layerWithMovie(movie))
    {
        setWantsLayer(true);
        layer()->addSublayer(_movieLayer);
    }

    void layoutSublayersOfLayer(RZLayer&) override
    {
        const RZTransaction transaction(RZTransaction::withoutActions);
        _movieLayer->setFrame(centerScanRect(bounds().fitting(_movieLayer->movie()->naturalSize())));
    }

private:
    const std::shared_ptr<LVMovieLayer> _movieLayer;
};

DWSize windowSizeFor(const LVMovie& movie)
{
    constexpr DWSize sizeForSound {480, 48};
    const DWSize size = movie.naturalSize().isEmpty() ? sizeForSound : movie.naturalSize();
    const DWRect screen({}, ZKScreen::mainScreen().frame.size);
    return screen.contains(DWRect({}, size)) ? size : screen.fitting(size).size;
}

} // namespace

int main(int count, char** words)
{
    std::vector<std::string> arguments(words + 1, words + count);
    if (example::takeFlag(arguments, "--help")) {
        std::cout << usage;
        return 0;
    }
    const bool quitsAtEnd = example::takeFlag(arguments, "--quit-at-end");
    if (arguments.size() != 1 || arguments[0].starts_with("--")) {
        std::cerr << usage;
        return 2;
    }
    const auto movie = example::openedMovie(arguments[0], false);
    if (!movie)
        return 1;
    const bool hasDisplay = !std::dynamic_pointer_cast<MemoryWindowServer>(WindowServer::shared());
    if (!hasDisplay)
        std::cerr << "There is no display, so the movie plays without a window.\n";

    const auto window = std::make_shared<ZKWindow>(DWRect({}, windowSizeFor(*movie)));
    window->setTitle(std::filesystem::path(arguments[0]).filename());
    window->setBackgroundColor(ZKColor::black());
    window->setContentView(std::make_shared<PlayerView>(movie));
    window->center();
    window->makeKeyAndOrderFront();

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
