// Shows every control of the heads-up kit: with a movie, a translucent panel bound to a playback controller over the
// picture, above a media timeline with thumbnails and trim handles.

#include "Display.h"
#include "OpenedMovie.h"
#include <lumavex/hud/remote/LVHUDRemoteIndicatorView.h>
#include <lumavex/hud/timeline/LVHUDMediaTimelineView.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/compositor/RZGradientLayer.h>
#include <lumavex/platform/compositor/RZTransaction.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/DWGradient.h>
#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/WindowServer.h>

#include <filesystem>

using namespace lumavex;

namespace {

const example::Description description {
    .name = "lumavex-hud",
    .usage = "usage: lumavex-hud [--png OUT] [FILE]\n",
    .purpose = "Shows the heads-up controls in a window: buttons, a pop-up, a timeline of a movie's tracks.",
    .arguments = {{"FILE", "a movie whose tracks the timeline shows; without one it shows a made-up movie"}},
    .options = {{"--png", "OUT", "draw the window once into the PNG file OUT instead of showing it"}},
    .examples = "  lumavex-hud holiday.mp4\n  lumavex-hud --png kit.png holiday.mp4\n",
    .destination = "An existing OUT",
};
constexpr DWSize stageSize {640, 360};
constexpr double timelineHeight = 64;
constexpr double gap = 8;
constexpr int thumbnailCount = 8;
/// The panel's width, and the least that shows all of its controls, its time slider made short.
constexpr double panelWidth = 560;
constexpr double narrowestPanel = 390;
/// The smallest window in which the panel and, over the kit's own picture, the indicator above it show whole.
constexpr DWSize smallestWindow {narrowestPanel + 2 * gap, 300};

/// The movie as large as it fits, or, without one, a picture that is light on one side and dark on the other, so
/// that the panel shows over both.
class StageView final : public ZKView {
public:
    StageView(const DWRect& frame, const std::shared_ptr<LVMovie>& movie)
        : ZKView(frame)
    {
        setWantsLayer(true);
        if (movie) {
            _movieLayer = LVMovieLayer::layerWithMovie(movie);
            layer()->addSublayer(_movieLayer);
        }
    }

    void drawRect(const DWRect&) override
    {
        auto& context = currentGraphicsPort();
        const DWGradient sky(
            {{0.93, 0.95, 0.98, 1}, {0.55, 0.66, 0.80, 1}, {0.10, 0.12, 0.18, 1}, {0.02, 0.02, 0.03, 1}},
            {0, 0.45, 0.55, 1});
        context.drawLinearGradient(sky, {0, 0}, {bounds().width(), 0});
        context.setFillColor({0.95, 0.62, 0.20, 1});
        context.fill(DWPath::withEllipseInRect({70, 200, 110, 110}));
    }

    /// Keeps `view` in the middle, as wide as `widest` where there is room, and else as wide as the stage
    /// less a gap on each side.
    void keepInTheMiddle(const std::shared_ptr<ZKView>& view, double widest)
    {
        _centred.emplace_back(view, widest);
        resizeSubviewsWithOldSize(bounds().size);
    }

    void resizeSubviewsWithOldSize(DWSize oldSize) override
    {
        ZKView::resizeSubviewsWithOldSize(oldSize);
        for (const auto& [view, widest] : _centred) {
            const double width = std::min(widest, bounds().width() - 2 * gap);
            view->setFrame(
                {std::round((bounds().width() - width) / 2), view->frame().minY(), width, view->frame().height()});
        }
    }

    void layoutSublayersOfLayer(RZLayer&) override
    {
        if (!_movieLayer)
            return;
        const RZTransaction transaction(RZTransaction::withoutActions);
        _movieLayer->setFrame(centerScanRect(bounds().fitting(_movieLayer->movie()->naturalSize())));
    }

private:
    std::shared_ptr<LVMovieLayer> _movieLayer;
    std::vector<std::pair<std::shared_ptr<ZKView>, double>> _centred;
};

/// A row of frames across the movie, each in its share of the row.
class ThumbnailPreview final : public LVHUDMediaTimelineTrackPreview {
public:
    explicit ThumbnailPreview(const std::shared_ptr<LVMovie>& movie)
        : _layer(std::make_shared<RZLayer>())
        , _delegate(std::make_shared<RZLayerDelegate>())
    {
        double seconds = 0;
        if (movie && LVGetTimeInterval(&seconds, movie->duration())) {
            for (int i = 0; i < thumbnailCount; ++i) {
                auto frame = movie->frameImageAtTime(LVMakeTimeWithTimeInterval(seconds * (i + 0.5) / thumbnailCount));
                auto thumbnail = std::make_shared<RZLayer>();
                if (frame)
                    thumbnail->setContents(frame->DWImageForProposedRect(DWRect(0, 0, 160, 90), nullptr));
                thumbnail->setContentsGravity(RZContentsGravity::ResizeAspectFill);
                thumbnail->setMasksToBounds(true);
                _layer->addSublayer(thumbnail);
            }
        }
        _delegate->layoutSublayersOfLayer = [](RZLayer& row) {
            const auto& thumbnails = row.sublayers();
            const double width = row.bounds().width() / double(std::max<std::size_t>(thumbnails.size(), 1));
            for (std::size_t i = 0; i < thumbnails.size(); ++i)
                thumbnails[i]->setFrame({double(i) * width, 0, width - 1, row.bounds().height()});
        };
        _layer->setDelegate(_delegate);
    }
    std::shared_ptr<RZLayer> previewLayer() const override { return _layer; }

private:
    const std::shared_ptr<RZLayer> _layer;
    const std::shared_ptr<RZLayerDelegate> _delegate;
};

/// Without a movie: bands of colour, so that the dimming outside the selection and the markers show.
class BandsPreview final : public LVHUDMediaTimelineTrackPreview {
public:
    BandsPreview()
        : _layer(std::make_shared<RZGradientLayer>())
    {
        _layer->setColors({{0.20, 0.45, 0.75, 1}, {0.35, 0.70, 0.45, 1}, {0.90, 0.75, 0.30, 1}, {0.80, 0.35, 0.30, 1}});
        _layer->setStartPoint({0, 0.5});
        _layer->setEndPoint({1, 0.5});
    }
    std::shared_ptr<RZLayer> previewLayer() const override { return _layer; }

private:
    const std::shared_ptr<RZGradientLayer> _layer;
};

std::shared_ptr<ZKImage> glyph(std::string_view name)
{
    auto image = ZKImage::imageForResource(ZKBundle::libraryBundle(), name);
    if (image)
        image->setTemplate(true);
    return image;
}

std::shared_ptr<LVHUDButton> button(ZKView& panel, const DWRect& frame, std::string_view glyphName,
    const std::shared_ptr<ZKObject>& target, std::string action)
{
    auto made = std::make_shared<LVHUDButton>(frame);
    made->setImage(glyph(glyphName));
    made->setTarget(target);
    made->setAction(std::move(action));
    panel.addSubview(made);
    return made;
}

/// A title on the panel, without a bezel.
std::shared_ptr<LVHUDButton> label(ZKView& panel, const DWRect& frame, const std::string& text)
{
    auto made = std::make_shared<LVHUDButton>(frame);
    made->setBordered(false);
    made->setTitle(text);
    made->setEnabled(false);
    panel.addSubview(made);
    return made;
}

/// Plays at the speed that the pop-up names.
struct SpeedChooser final : ZKObject {
    explicit SpeedChooser(std::shared_ptr<LVMoviePlaybackController> played)
        : controller(std::move(played))
    {
    }
    void chooseSpeed(const std::shared_ptr<ZKObject>& sender)
    {
        const double rates[] = {0.5, 1, 2};
        if (const auto popUp = std::dynamic_pointer_cast<ZKPopUpButton>(sender))
            controller->setRate(rates[std::clamp(popUp->indexOfSelectedItem(), 0, 2)]);
    }
    const KeyTable& keyTable() const override
    {
        static const KeyTable table(&ZKObject::keyTable(), {}, {action("chooseSpeed:", &SpeedChooser::chooseSpeed)});
        return table;
    }
    const std::shared_ptr<LVMoviePlaybackController> controller;
};

/// The whole window: stage, panel and timeline, with what keeps them in step.
struct Kit {
    explicit Kit(const std::shared_ptr<LVMovie>& shown)
        : movie(shown)
        , controller(LVMoviePlaybackController::init())
        , content(std::make_shared<ZKView>(DWRect(0, 0, stageSize.width, stageSize.height + timelineHeight + 2 * gap)))
    {
        controller->setMovie(movie);
        controller->setUpdateInterval(0.1);
        controller->setPeriodicallyUpdatesTime(true);
        const std::shared_ptr<ZKObject> target = controller;

        auto stage = std::make_shared<StageView>(
            DWRect(0, timelineHeight + 2 * gap, stageSize.width, stageSize.height), movie);
        // The window's size goes to the stage and the timeline's length; the panel keeps its size at the
        // stage's foot, in the middle.
        stage->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content->addSubview(stage);

        indicator = std::make_shared<LVHUDRemoteIndicatorView>(DWRect(40, 232, panelWidth, 56));
        // Only the kit's own picture has room for it; over a movie it would hide the picture.
        indicator->setAutoresizingMask(FlexibleMinYMargin);
        if (!movie) {
            stage->addSubview(indicator);
            stage->keepInTheMiddle(indicator, panelWidth);
        }

        // In a narrow window the panel narrows too, and its time slider takes what is lost.
        auto panel = std::make_shared<LVHUDBackgroundView>(DWRect(40, 16, panelWidth, 68));
        panel->setBackgroundStyle(1);
        panel->setWantsLayer(true);
        stage->addSubview(panel);
        // The upper band: the transport, the time and the volume.
        button(*panel, {16, 38, 28, 22}, "Beginning", target, "gotoBeginning:");
        play = button(*panel, {48, 38, 28, 22}, "Play", target, "togglePlaying:");
        button(*panel, {80, 38, 28, 22}, "End", target, "gotoEnd:");
        elapsed = label(*panel, {112, 42, 62, 16}, "00:00");
        slider = std::make_shared<LVHUDTimeline>(DWRect(176, 44, 230, 13));
        slider->setAutoresizingMask(FlexibleWidth);
        panel->addSubview(slider);
        remaining = label(*panel, {408, 42, 62, 16}, "-00:00");
        mute = button(*panel, {474, 38, 22, 22}, "AudioVolumeMedium", target, "toggleMuted:");
        volume = std::make_shared<LVHUDSlider>(DWRect(500, 42, 48, 14));
        volume->setMaxValue(1);
        panel->addSubview(volume);
        for (ZKView* right : std::initializer_list<ZKView*> {remaining.get(), mute.get(), volume.get()})
            right->setAutoresizingMask(FlexibleMinXMargin);
        stage->keepInTheMiddle(panel, panelWidth);
        // The lower band: the speed, and steps.
        speed = std::make_shared<LVHUDPopUpButton>(DWRect(16, 8, 96, 22));
        for (const char* choice : {"Half speed", "Normal speed", "Double speed"})
            speed->addItemWithTitle(choice);
        speed->selectItemAtIndex(1);
        panel->addSubview(speed);
        button(*panel, {120, 8, 28, 22}, "Previous", target, "stepBackward:");
        button(*panel, {152, 8, 28, 22}, "Next", target, "stepForward:");
        button(*panel, {184, 8, 28, 22}, "Backward", target, "scanBackward:");
        button(*panel, {216, 8, 28, 22}, "Forward", target, "scanForward:");
        auto loop = std::make_shared<LVHUDButton>(DWRect(252, 8, 60, 22));
        loop->setTitle("Loop");
        loop->setButtonType(ZKButtonType::PushOnPushOff);
        panel->addSubview(loop);

        formatter.setRequiredComponents({LVHUDTimeFormatterComponentMinutes, LVHUDTimeFormatterComponentSeconds});
        formatter.setMinimumIntegerDigits(2);
        formatter.setMaximumFractionDigits(0);

        timeline
            = std::make_shared<LVHUDMediaTimelineView>(DWRect(gap, gap, stageSize.width - 2 * gap, timelineHeight));
        timeline->setAutoresizingMask(FlexibleWidth);
        content->addSubview(timeline);
        track = LVHUDMediaTimelineTrack::initWithIdentifier("picture");
        if (movie)
            track->setPreview(std::make_shared<ThumbnailPreview>(movie));
        else
            track->setPreview(std::make_shared<BandsPreview>());
        timeline->insertObjectInTimelineTracksAtIndex(track, 0);
    }

    /// Binds what can be bound and follows the rest. Not in the constructor, which holds no owner yet.
    void connect()
    {
        slider->bind(ZKValueBinding, controller, "currentTime");
        // The same clock as the panel's labels: without two digits an hour would read 1:0:0.
        indicator->setTimeFormatter(formatter.copy());
        indicator->setChapterName(movie ? "" : "Second chapter");
        volume->bind(ZKValueBinding, controller, "volume");
        const LVTime duration = movie ? movie->duration() : LVMakeTime(90, 1);
        slider->setTimeRange({LVZeroTime, duration});
        slider->setDelegate(controller);
        timeline->setMediaDuration(duration);
        timeline->setSelectionStart(LVZeroTime);
        timeline->setSelectionEnd(duration);
        double seconds = 0;
        if (LVGetTimeInterval(&seconds, duration)) {
            std::vector<LVTime> detents;
            for (int i = 0; i <= 10; ++i)
                detents.push_back(LVMakeTimeWithTimeInterval(seconds * i / 10));
            timeline->setSelectionDetents(std::move(detents));
        }
        if (!movie) {
            // Something to look at in every part of the kit.
            timeline->setSelectionStart(LVMakeTime(18, 1));
            timeline->setSelectionEnd(LVMakeTime(63, 1));
            timeline->setCurrentMediaTime(LVMakeTime(40, 1));
            timeline->setRangeMarkers({LVHUDMediaTimelineRangeMarker::rangeMarkerWithRepresentedObject(
                nullptr, {LVMakeTime(70, 1), LVMakeTime(8, 1)})});
            slider->setLVTimeValue(LVMakeTime(40, 1));
            indicator->setDuration(90);
            indicator->setTime(40);
            indicator->setRate(8);
            volume->setDoubleValue(0.7);
            showTime(LVMakeTime(40, 1));
            return;
        }

        observations.push_back(controller->observe("currentTime", {.initial = true}, [this](const KeyChange&) {
            const LVTime now = controller->currentTime();
            showTime(now);
            isFollowing = true;
            timeline->setCurrentMediaTime(now);
            isFollowing = false;
        }));
        observations.push_back(controller->observe("playing", {.initial = true},
            [this](const KeyChange&) { play->setImage(glyph(controller->isPlaying() ? "Pause" : "Play")); }));
        observations.push_back(controller->observe("muted", {.initial = true}, [this](const KeyChange&) {
            mute->setImage(glyph(controller->isMuted() ? "AudioVolumeMuted" : "AudioVolumeMedium"));
        }));
        observations.push_back(timeline->observe("currentMediaTime", {}, [this](const KeyChange&) {
            if (!isFollowing)
                controller->setCurrentTime(timeline->currentMediaTime());
        }));
        auto trim = [this](const KeyChange&) {
            const LVTime start = timeline->selectionStart();
            movie->setPlaybackRange({start, LVTimeDecrement(timeline->selectionEnd(), start)});
        };
        observations.push_back(timeline->observe("selectionStart", {}, trim));
        observations.push_back(timeline->observe("selectionEnd", {}, trim));
        speedChooser = std::make_shared<SpeedChooser>(controller);
        speed->setTarget(speedChooser);
        speed->setAction("chooseSpeed:");
    }

    void showTime(LVTime now)
    {
        const LVTime duration = movie ? controller->duration() : LVMakeTime(90, 1);
        elapsed->setTitle(formatter.stringFromLVTime(now));
        remaining->setTitle(formatter.stringFromLVTime(LVTimeDecrement(now, duration)));
    }

    const std::shared_ptr<LVMovie> movie;
    const std::shared_ptr<LVMoviePlaybackController> controller;
    const std::shared_ptr<ZKView> content;
    std::shared_ptr<LVHUDButton> play, mute, elapsed, remaining;
    std::shared_ptr<LVHUDTimeline> slider;
    std::shared_ptr<LVHUDSlider> volume;
    std::shared_ptr<LVHUDPopUpButton> speed;
    std::shared_ptr<SpeedChooser> speedChooser;
    std::shared_ptr<LVHUDMediaTimelineView> timeline;
    std::shared_ptr<LVHUDRemoteIndicatorView> indicator;
    std::shared_ptr<LVHUDMediaTimelineTrack> track;
    LVHUDTimeFormatter formatter;
    std::vector<Subscription> observations;
    bool isFollowing = false;
};

} // namespace

int main(int count, char** words)
{
    example::CommandLine command(description, count, words);
    if (command.status)
        return *command.status;
    const auto& arguments = command.operands;
    if (arguments.size() > 1)
        return command.failWithUsage();
    std::optional<std::string> pictureFile = command.value("--png");
    if (auto refused = pictureFile ? example::refusedDestination(*pictureFile, {".png"}) : std::nullopt)
        return *refused;
    // Without a desktop the window would show to nobody, and wait for a close that never comes.
    if (!pictureFile && !WindowServer::shared()->showsWindows())
        return command.fail(
            "no display to show the kit on: its window needs a desktop; --png draws the kit without one");
    const auto movie = arguments.empty() ? nullptr : example::openedMovie(arguments[0], false);
    if (!arguments.empty() && !movie)
        return 1;

    Kit kit(movie);
    const auto window = std::make_shared<ZKWindow>(kit.content->frame());
    window->setTitle(movie ? std::filesystem::path(arguments[0]).filename().string() : "Heads-up kit");
    window->setBackgroundColor(ZKColor::black());
    window->setContentView(kit.content);
    window->setMinSize(smallestWindow);
    kit.connect();

    if (pictureFile) {
        kit.timeline->tracksView()->layoutLayers();
        const auto picture = kit.content->imageOfRect(kit.content->bounds());
        std::shared_ptr<ZKError> error;
        if (!picture) {
            std::cerr << "lumavex-hud: nothing was drawn\n";
            return 1;
        }
        if (!writeFile(*pictureFile, encodeImageFile(*picture, ImageFileType::PNG).bytes(), &error)) {
            std::cerr << example::failureOf(*pictureFile, *error) << '\n';
            return 1;
        }
        return 0;
    }

    window->center();
    window->makeKeyAndOrderFront();
    if (movie)
        movie->play();
    const Subscription closing = ZKNotificationCenter::defaultCenter().addObserver(
        ZKWindowWillCloseNotification, window, [](const ZKNotification&) { ZKApp().terminate(); });
    bool hasLostDisplay = false;
    const Subscription display = example::endingWithTheDisplay(description.name, hasLostDisplay);
    ZKApp().run();
    return hasLostDisplay ? 1 : 0;
}
