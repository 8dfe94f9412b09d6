/*
 * Turns a client's key and mouse events into playback, volume and controller bar actions, and
 * binds the client's routines to the view, the bar and the movie. Events reach handleEvent, which
 * sends keys to handleKey and passes mouse events, in the bar's coordinates, to the bars of the
 * movie. It relies on the geometry, movie and bar visibility that earlier routines have set on the
 * view. The bar's settings are kept per movie in ClassicBarSettings, so most handlers that change
 * them then ask the movie's bars to redraw.
 */
#include <services/server/ServerMovieView.h>

#include <lumavex/protocol/ControllerRoutines.h>
#include <services/server/Bindings.h>
#include <services/server/ServerControllerView.h>

namespace lumavex {
namespace {

/// How much an arrow key up or down changes the volume.
constexpr float volumeStep = 0.125f;

void setVolume(ServerMovie& movie, float volume)
{
    SoundSettings sound = movie.player().soundSettings();
    // The sum of the old volume and a step may leave the range: 0.9375 + 0.125 = 1.0625 is held at
    // 1.
    sound.volume = std::clamp(volume, 0.0f, 1.0f);
    movie.player().setSoundSettings(sound);
    movie.post(LVMovieVolumeDidChangeNotification);
}

void redrawBars(const ServerMovie& movie)
{
    for (const auto& bar : controllerViewsOf(movie))
        bar->setNeedsDisplay(true);
}

} // namespace

// Answers false for a key it has no use for, so that the caller redraws the bars only after a key
// that did something.
bool ServerMovieView::handleKey(ServerMovie& movie, const DWEvent& event)
{
    Player& player = movie.player();
    if (event.characters == " ") {
        movie.setRate(player.rate() != 0 ? 0 : 1);
    } else if (event.keyCode == ZKKeyCode::LeftArrow || event.keyCode == ZKKeyCode::RightArrow) {
        // Stops first, so that the single step isn't overtaken by a movie that plays on.
        movie.setRate(0);
        player.step(event.keyCode == ZKKeyCode::RightArrow ? 1 : -1);
    } else if (event.keyCode == ZKKeyCode::UpArrow || event.keyCode == ZKKeyCode::DownArrow) {
        const float change = event.keyCode == ZKKeyCode::UpArrow ? volumeStep : -volumeStep;
        setVolume(movie, player.soundSettings().volume + change);
    } else {
        return false;
    }
    return true;
}

// Keys act whatever the target is and even while the bar is hidden; mouse events need target 1 and
// a visible bar. Without a movie every event is dropped.
void ServerMovieView::handleEvent(const DWEvent& event, std::uint32_t target)
{
    const auto shown = movie();
    if (!shown)
        return;
    if (event.type == ZKEventType::KeyDown) {
        // Keys with Ctrl held are the application's commands.
        if (!event.holds(ZKCommandKeyMask) && handleKey(*shown, event))
            redrawBars(*shown);
        return;
    }
    const bool isMouse = event.matches(ZKMouseDownEventMask | ZKMouseUpEventMask | ZKMouseDraggedEventMask);
    if (!isMouse || target != 1 || !isControllerVisible)
        return;
    // The geometry maps view to window but the event's point is in the window, so the inverse is
    // needed. A transform without one drops the event.
    const auto toView = _geometry.viewToWindow.inverted();
    if (!toView)
        return;
    const DWPoint inView = toView->apply(event.locationInWindow);
    // Measured from the bar's corner: with the bar's rectangle starting at (0, 200), a view point
    // of (30, 210) becomes (30, 10).
    const DWPoint onBar {inView.x - _geometry.controllerRect.minX(), inView.y - _geometry.controllerRect.minY()};
    for (const auto& bar : controllerViewsOf(*shown))
        bar->handleMouse(event, onBar);
}

void bindViews(Dispatcher& on)
{
    on.on(routine::initLVMovieViewServer, [] { return std::make_shared<ServerMovieView>(); });
    on.on(routine::setMovie,
        [](ServerMovieView& view, const std::shared_ptr<ServerMovie>& movie) { view.setMovie(movie); });
    on.on(routine::setMovie,
        [](ServerControllerView& view, const std::shared_ptr<ServerMovie>& movie) { view.setMovie(movie); });
    on.on(routine::updateGeometryOnLVMovieViewServer,
        [](ServerMovieView& view, std::int32_t isFlipped, const DWRect& movieRect, const DWRect& controllerRect,
            const DWAffineTransform& viewToWindow, const DWRect& windowFrame, double scaleFactor) {
            view.setGeometry({isFlipped != 0, movieRect, controllerRect, viewToWindow, windowFrame, scaleFactor});
        });
    on.on(routine::handleEvent, [](ServerMovieView& view, const Data& record, std::uint32_t target) {
        // A record that doesn't decode to an event is ignored.
        if (const auto event = DWEventCreateFromData(record.bytes()))
            view.handleEvent(*event, target);
    });
    on.set(selector::controllerVisible,
        [](ServerMovieView& view, bool isVisible) { view.isControllerVisible = isVisible; });

    on.on(routine::initWithNeedsDisplayCallbackPortAndContext, [](const MachRight& port, std::int64_t context) {
        return std::make_shared<ServerControllerView>(port, std::uint64_t(context));
    });
    on.on(routine::getControllerImage, [](ServerControllerView& view) { return view.picture(); });

    on.on(routine::setControllerActive, [](ServerMovie& movie, bool isActive) {
        ClassicBarSettings::of(movie).isActive = isActive;
        redrawBars(movie);
    });
    on.on(routine::setControllerSize, [](ServerMovie& movie, std::int32_t width, std::int32_t height) {
        // A negative side counts as 0, so -5 by 16 is kept as 0 by 16.
        ClassicBarSettings::of(movie).size = {double(std::max(width, 0)), double(std::max(height, 0))};
        redrawBars(movie);
    });
    on.on(routine::isControllerButtonVis, [](ServerMovie& movie, std::uint32_t button) {
        return (ClassicBarSettings::of(movie).visibleButtons & button) != 0;
    });
    on.on(routine::setControllerButtonVisible, [](ServerMovie& movie, std::uint32_t button, bool isVisible) {
        auto& buttons = ClassicBarSettings::of(movie).visibleButtons;
        // Widened before the complement, so that clearing a button leaves any bits above the low
        // 32 alone. Hiding 2 when 7 is set leaves 5.
        buttons = isVisible ? buttons | button : buttons & ~std::int64_t(button);
        redrawBars(movie);
    });
    // What a drag out of a view hands out: the selection, or nothing, which stands for the whole movie.
    on.get(selector::minimumRangeForEdit,
        [](ServerMovie& movie) { return movie.rangeFor(movie.composition().selection); });
    on.on(routine::movieControllerHgt, [](ServerMovie&) { return std::uint32_t(16); });
    on.property(
        selector::controllerType, [](ServerMovie& movie) { return ClassicBarSettings::of(movie).controllerType; },
        [](ServerMovie& movie, const wire::Text& type) {
            // Stored before the post, so that whoever hears the notification reads the new type.
            ClassicBarSettings::of(movie).controllerType = type;
            movie.post(LVMovieControllerDidChangeNotification);
        });
}

} // namespace lumavex
