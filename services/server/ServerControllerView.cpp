/*
 * Draws a movie's controller bar into a bitmap and turns mouse events on it into calls on the
 * movie and its player. The picture and the hit tests both take their rectangles from layoutFor,
 * which reads the buttons to show from settings kept for each movie, not for each view. A view
 * listens to its movie's posts and runs a timer while the movie plays; both only ask the client,
 * through the callback port, to draw again, and the pixels are made when picture is called. The
 * list of views and the settings are process-wide statics without a lock, so they belong to one
 * thread.
 */
#include <services/server/ServerControllerView.h>

#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/DWGradient.h>
#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/platform/media/TLFormatDescription.h>
#include <lumavex/protocol/ControllerRoutines.h>

namespace lumavex {
namespace {

constexpr std::int64_t stepButtons = 0x2;
constexpr std::int64_t volumeButton = 0x4;
constexpr double buttonWidth = 16;
/// How often a playing movie's bar is drawn again.
constexpr double tickSeconds = 0.1;

// Holds the views weakly, so being listed here doesn't keep one alive. setMovie adds a view, and
// controllerViewsOf drops the entries whose view has gone.
std::vector<std::weak_ptr<ServerControllerView>>& allViews()
{
    static std::vector<std::weak_ptr<ServerControllerView>> views;
    return views;
}

struct SettingsEntry {
    // Tells whether the movie that these settings were made for still lives, since a later movie
    // may be allocated at the same address.
    std::weak_ptr<const ServerObject> movie;
    ClassicBarSettings settings;
};

// An invalid or indefinite time counts as 0, which keeps it out of the divisions in drawTrack.
double secondsOf(TLTime time) { return time.isNumeric() ? time.seconds() : 0; }

/// The start of the video frame nearest to a time, so that a scrub or a selection falls on whole frames.
TLTime frameStartNear(const ServerMovie& movie, TLTime time)
{
    const Track* video = movie.composition().mainTrack(kTLMediaType_Video);
    const double rate = video ? video->media->nominalFrameRate() : 0;
    // A movie without video, or with a rate that is zero, not a number or at least 1000, has no
    // usable frame grid, so its time is returned as it came.
    if (!(rate > 0 && rate < 1000) || !time.isNumeric())
        return time;
    const double frame = std::nearbyint(time.seconds() * rate);
    // A whole rate serves as the timescale and gives an exact result: at 25 frames a second, 1.03
    // s is frame 25.75, rounds to 26 and becomes 26/25, or 1.04 s. Other rates, such as 29.97,
    // can't be a timescale and are rounded to 1/600000 s.
    if (rate == std::floor(rate))
        return TLTimeMake(std::int64_t(frame), std::int32_t(rate));
    return TLTimeMakeWithSeconds(frame / rate, 600000);
}

void fillTriangle(DWContext& port, DWPoint a, DWPoint b, DWPoint c)
{
    DWPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    port.fill(path);
}

/// A groove, the selection over it in blue, and the playhead.
void drawTrack(DWContext& port, DWRect track, ServerMovie& shown, double middle, DWColor ink)
{
    if (track.width() <= 0)
        return;
    const DWRect groove {track.minX(), middle - 3, track.width(), 6};
    port.setFillColor(DWColor::gray(0.3));
    port.fillRect(groove);
    port.setFillColor(DWColor::gray(0.97));
    port.fillRect(groove.insetBy(1, 1));
    const double duration = secondsOf(shown.composition().duration());
    // Maps a time to a position on the track, clamped to its ends. With a track from 38 to 282 and
    // a movie of 10 s, 5 s lies at 38 + 0.5 * 244 = 160. A movie of no duration puts everything at
    // the left end.
    const auto xOf = [&](TLTime time) {
        return duration > 0 ? track.minX() + std::clamp(secondsOf(time) / duration, 0.0, 1.0) * track.width()
                            : track.minX();
    };
    const TLTimeRange selection = shown.composition().selection;
    if (!selection.isEmpty()) {
        const double from = xOf(selection.start);
        port.setFillColor({0.26, 0.5, 0.88});
        // At least one point wide, so that a short selection in a long movie still shows.
        port.fillRect({from, groove.minY() + 1, std::max(1.0, xOf(selection.end()) - from), groove.height() - 2});
    }
    const double head = xOf(shown.player().time());
    port.setFillColor(ink);
    fillTriangle(port, {head - 4, middle + 6}, {head + 4, middle + 6}, {head, middle + 1});
    fillTriangle(port, {head - 4, middle - 6}, {head + 4, middle - 6}, {head, middle - 1});
}

/// The bitmap is blue, green, red and alpha in memory; the client takes an unused byte, red, green, blue.
Data pixelsForClient(const DWImage& image, int width, int height)
{
    // The bitmap's rows may be padded, so the source advances by its own stride, while the target
    // is packed: a width of 320 takes exactly 1280 bytes a row.
    const std::uint8_t* from = image.data().bytes().data();
    const std::size_t stride = image.layout().bytesPerRow;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* source = from + y * stride + x * 4;
            std::uint8_t* target = pixels.data() + (std::size_t(y) * width + x) * 4;
            target[0] = 0xff;
            target[1] = source[2];
            target[2] = source[1];
            target[3] = source[0];
        }
    }
    return Data::copying(pixels.data(), pixels.size());
}

} // namespace

ClassicBarSettings& ClassicBarSettings::of(const ServerMovie& movie)
{
    // Keyed by address, with the weak pointer to tell a living movie from a dead one whose address
    // is used again. Dead entries go first, so a key that is found belongs to this movie, and a
    // new one gets the default settings. The returned reference stays valid while other movies are
    // added, because a map's nodes don't move, but not beyond the movie's own life.
    static std::map<const ServerMovie*, SettingsEntry> entries;
    std::erase_if(entries, [](const auto& each) { return each.second.movie.expired(); });
    auto& entry = entries[&movie];
    if (entry.movie.expired())
        entry = {weak(&movie), {}};
    return entry.settings;
}

std::vector<std::shared_ptr<ServerControllerView>> controllerViewsOf(const ServerMovie& movie)
{
    std::erase_if(allViews(), [](const auto& each) { return each.expired(); });
    std::vector<std::shared_ptr<ServerControllerView>> views;
    for (const auto& each : allViews()) {
        // Locks each view before asking for its movie, and hands out owning pointers, so that the
        // views last while the caller goes through them.
        if (auto view = each.lock(); view && view->movie().get() == &movie)
            views.push_back(view);
    }
    return views;
}

// A button that isn't shown keeps its empty rectangle, which is why drawing and hit testing ask
// isEmpty before they use one.
struct ServerControllerView::Layout {
    DWRect volume;
    DWRect play;
    DWRect track;
    DWRect stepBack;
    DWRect stepForward;
};

ServerControllerView::ServerControllerView(MachRight callbackPort, std::uint64_t callbackContext)
    : _callbackPort(std::move(callbackPort))
    , _callbackContext(callbackContext)
{
}

ServerControllerView::~ServerControllerView() { invalidate(); }

// Can be called repeatedly: setMovie uses it to let go of the old movie, and the destructor calls
// it again. The timer is taken out of its field before it is stopped, so it is stopped once.
void ServerControllerView::invalidate()
{
    _posts.reset();
    if (auto ticker = std::exchange(_ticker, nullptr))
        ticker->invalidate();
    _movie.reset();
}

void ServerControllerView::setMovie(const std::shared_ptr<ServerMovie>& movie)
{
    if (movie == _movie.lock())
        return;
    invalidate();
    _movie = movie;
    if (movie) {
        // The view stays listed when its movie changes, so it is added only if it isn't there yet;
        // a second entry would make controllerViewsOf return it twice.
        if (std::ranges::none_of(allViews(), [&](const auto& each) { return each.lock().get() == this; }))
            allViews().push_back(weak(this));
        _posts = movie->listenToPosts(weakly(this, &ServerControllerView::movieDidPost));
        keepTicking();
    }
    setNeedsDisplay(false);
}

void ServerControllerView::movieDidPost(std::string_view)
{
    setNeedsDisplay(false);
    keepTicking();
}

void ServerControllerView::keepTicking()
{
    // Only a playing movie moves its playhead by itself; a paused one is drawn when something changes.
    const auto shown = movie();
    const bool isPlaying = shown && shown->player().rate() != 0;
    // Starts the timer only if there is none and stops it only if there is one, so this may be
    // called after any event. Each tick calls it again, so the timer ends itself by the tick after
    // the movie stops or goes away.
    if (isPlaying && !_ticker) {
        _ticker
            = ZKTimer::scheduledTimerWithTimeInterval(tickSeconds, true, weakly(this, [](ServerControllerView& view) {
                  view.setNeedsDisplay(false);
                  view.keepTicking();
              }));
    } else if (!isPlaying && _ticker) {
        std::exchange(_ticker, nullptr)->invalidate();
    }
}

void ServerControllerView::setNeedsDisplay(bool displayNow)
{
    if (_callbackPort)
        // A client that has gone needs no drawing.
        std::ignore = LVClassicMovieControllerViewCallback::LVClassicMovieControllerViewNeedsDisplay(
            _callbackPort, _callbackContext, displayNow ? 1 : 0);
}

ServerControllerView::Layout ServerControllerView::layoutFor(double width) const
{
    const auto shown = movie();
    // Without a movie just the play button and the track are laid out.
    const std::int64_t buttons = shown ? ClassicBarSettings::of(*shown).visibleButtons : 0;
    Layout layout;
    double left = 0;
    double right = width;
    // The volume and play buttons take their room from the left, the step buttons from the right,
    // and the track gets the rest less 6 on each side. At a width of 320 with all buttons, left
    // ends at 32 and right at 288, so the track starts at 38 and is 244 wide. In a bar that is too
    // narrow its width is 0, and drawTrack leaves it out.
    if (buttons & volumeButton) {
        layout.volume = {left, 0, buttonWidth, 16};
        left += buttonWidth;
    }
    layout.play = {left, 0, buttonWidth, 16};
    left += buttonWidth;
    if (buttons & stepButtons) {
        layout.stepForward = {right - buttonWidth, 0, buttonWidth, 16};
        layout.stepBack = {right - 2 * buttonWidth, 0, buttonWidth, 16};
        right -= 2 * buttonWidth;
    }
    layout.track = {left + 6, 0, std::max(0.0, right - left - 12), 16};
    return layout;
}

std::tuple<Data, std::int64_t, std::int64_t> ServerControllerView::picture() const
{
    const auto shown = movie();
    if (!shown)
        return {};
    const DWSize size = ClassicBarSettings::of(*shown).size;
    // The size comes from the settings, so it is bounded before it decides how much memory the
    // bitmap takes.
    const int width = int(std::clamp(size.width, 0.0, 8192.0));
    const int height = int(std::clamp(size.height, 0.0, 256.0));
    auto context = DWContext::createBitmap(width, height);
    if (!context)
        return {};
    DWContext& port = *context;
    const Layout layout = layoutFor(width);
    const bool isActive = ClassicBarSettings::of(*shown).isActive;
    const DWColor ink = isActive ? DWColor::gray(0.12) : DWColor::gray(0.45);

    // A light, brushed band with a dark line along the top.
    port.drawLinearGradient(DWGradient({DWColor::gray(0.74), DWColor::gray(0.93)}), {0, 0}, {0, double(height)});
    port.setFillColor(DWColor::gray(0.35));
    port.fillRect({0, height - 1.0, double(width), 1});

    const double middle = height / 2.0;
    port.setFillColor(ink);
    if (!layout.volume.isEmpty()) {
        const DWRect v = layout.volume;
        port.fillRect({v.minX() + 3, middle - 2, 3, 4});
        fillTriangle(port, {v.minX() + 5, middle}, {v.minX() + 10, middle + 5}, {v.minX() + 10, middle - 5});
        // Up to two waves, for the volume; none when muted or silent.
        const SoundSettings sound = shown->player().soundSettings();
        // Rounds up, so that any audible volume shows a wave: 0.5 gives one, 0.6 gives two, and 0
        // none.
        const int waves = sound.isMuted ? 0 : int(std::ceil(std::clamp(sound.volume, 0.0f, 1.0f) * 2));
        for (int wave = 0; wave < waves; ++wave)
            port.fillRect({v.minX() + 12 + 2 * wave, middle - 2 - 2 * wave, 1, 4 + 4.0 * wave});
    }
    const DWRect p = layout.play;
    if (shown->player().rate() != 0) {
        port.fillRect({p.minX() + 4, middle - 4.5, 3, 9});
        port.fillRect({p.minX() + 9, middle - 4.5, 3, 9});
    } else {
        fillTriangle(port, {p.minX() + 4, middle - 5}, {p.minX() + 4, middle + 5}, {p.minX() + 12, middle});
    }
    // One test does for both step buttons, as layoutFor sets them together.
    if (!layout.stepBack.isEmpty()) {
        const DWRect b = layout.stepBack;
        fillTriangle(port, {b.minX() + 10, middle - 4}, {b.minX() + 10, middle + 4}, {b.minX() + 4, middle});
        port.fillRect({b.minX() + 11, middle - 4, 2, 8});
        const DWRect f = layout.stepForward;
        port.fillRect({f.minX() + 3, middle - 4, 2, 8});
        fillTriangle(port, {f.minX() + 6, middle - 4}, {f.minX() + 6, middle + 4}, {f.minX() + 12, middle});
    }

    drawTrack(port, layout.track, *shown, middle, ink);

    // Gives the context away, and port refers to it, so all drawing has to be done before this
    // line.
    const auto image = DWContext::imageOf(std::move(context));
    if (!image)
        return {};
    return {pixelsForClient(*image, width, height), width, height};
}

bool ServerControllerView::handleMouse(const DWEvent& event, DWPoint point)
{
    const auto shown = movie();
    if (!shown)
        return false;
    const Layout layout = layoutFor(ClassicBarSettings::of(*shown).size.width);
    Player& player = shown->player();
    // Clamped to the track, so a drag that leaves the bar sideways stops at the movie's start or
    // end. The result is moved to a whole frame.
    const auto timeAt = [&](double x) {
        const double fraction
            = layout.track.width() > 0 ? std::clamp((x - layout.track.minX()) / layout.track.width(), 0.0, 1.0) : 0.0;
        return frameStartNear(*shown, TLTimeMultiplyByFloat(shown->composition().duration(), fraction));
    };
    // Takes 4 points more on each side, as the playhead's triangles reach that far when it stands
    // at an end.
    const auto inTrack = [&](DWPoint at) { return at.x >= layout.track.minX() - 4 && at.x <= layout.track.maxX() + 4; };

    if (event.type == ZKEventType::LeftMouseDown) {
        // A new press ends whatever drag was left over, for instance one whose release didn't
        // arrive.
        _isScrubbing = false;
        _selectionAnchor.reset();
        if (layout.play.contains(point)) {
            // Goes through the movie rather than the player, so that setRate can hold the rate
            // back, refuse it for an inactive movie or rewind at the end.
            shown->setRate(player.rate() != 0 ? 0 : 1);
        } else if (!layout.volume.isEmpty() && layout.volume.contains(point)) {
            SoundSettings sound = player.soundSettings();
            sound.isMuted = !sound.isMuted;
            player.setSoundSettings(sound);
            shown->post(LVMovieMutedDidChangeNotification);
        } else if (!layout.stepBack.isEmpty() && layout.stepBack.contains(point)) {
            shown->setRate(0);
            player.step(-1);
        } else if (!layout.stepForward.isEmpty() && layout.stepForward.contains(point)) {
            shown->setRate(0);
            player.step(1);
        } else if (inTrack(point)) {
            // From here on drags are followed even outside the track, until the button is
            // released. The movie is stopped first, so that it doesn't play on from under the
            // pointer.
            _isScrubbing = true;
            shown->setRate(0);
            const TLTime at = timeAt(point.x);
            _selectionAnchor = at;
            if (event.holds(ZKShiftKeyMask))
                shown->setSelection(
                    TLTimeRange::between(std::min(*_selectionAnchor, at), std::max(*_selectionAnchor, at)));
            player.seek(at);
        } else {
            return false;
        }
    } else if (event.type == ZKEventType::LeftMouseDragged && _isScrubbing) {
        const TLTime at = timeAt(point.x);
        // Dragging with Shift held selects from where the drag began.
        if (event.holds(ZKShiftKeyMask) && _selectionAnchor)
            shown->setSelection(TLTimeRange::between(std::min(*_selectionAnchor, at), std::max(*_selectionAnchor, at)));
        player.seek(at);
    } else if (event.type == ZKEventType::LeftMouseUp) {
        _isScrubbing = false;
    } else {
        // Covers other kinds of event and also drags that didn't begin on the track; the client
        // learns that the bar made no use of them.
        return false;
    }
    setNeedsDisplay(true);
    keepTicking();
    return true;
}

} // namespace lumavex
