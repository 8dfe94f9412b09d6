/*
 * Builds a movie's control bar and stands between its controls and a StdMovieUIController. Clicks
 * arrive as named actions, found through keyTable, and most go straight on to the controller,
 * while the rest first consult the slider, a button or the modifier keys. In the other direction
 * the controller sets the play head, duration, volume and chapters through plain setters. Controls
 * are built in the constructor but get their target later, once the bar is owned by a shared
 * pointer. The wanted controls are kept as flags, which are archived in place of the controls
 * themselves.
 */
#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>

#include <lumavex/StdMovieUI/StdMovieUIChapterPopup.h>
#include <lumavex/StdMovieUI/StdMovieUIController.h>
#include <lumavex/StdMovieUI/StdMovieUICustomMenuButton.h>
#include <lumavex/StdMovieUI/StdMovieUIFastButton.h>
#include <lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h>
#include <lumavex/StdMovieUI/StdMovieUISlider.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeButton.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKApplication.h>

namespace lumavex {
namespace {

/// A chapter pop-up is cut to this width.
constexpr double widestChapterPopup = 127;
/// Within one press, the step buttons step this many times before they scan.
constexpr std::uint64_t stepsBeforeScanning = 7;

// Each member loads its image as the struct is built, so constructing one loads the whole set.
struct Images {
    std::shared_ptr<ZKImage> reverse = barImage("rev_normal");
    std::shared_ptr<ZKImage> reversePressed = barImage("rev_inverted");
    std::shared_ptr<ZKImage> forward = barImage("fwd_normal");
    std::shared_ptr<ZKImage> forwardPressed = barImage("fwd_inverted");
    std::shared_ptr<ZKImage> filler = barImage("chapter_normal");
    std::shared_ptr<ZKImage> grow = barImage("grow_normal");
};

const Images& loadImagesIfNecessary()
{
    // Built on the first call and then shared by all bars, whose buttons hold references to the
    // same images.
    static const Images loaded;
    return loaded;
}

std::shared_ptr<StdMovieUIFastButton> MakeAButton(
    const std::shared_ptr<ZKImage>& image, const std::shared_ptr<ZKImage>& pressed, std::string action)
{
    // The button is exactly as large as its normal image. Its origin stays at zero until the bar
    // is laid out.
    auto button = std::make_shared<StdMovieUIFastButton>(DWRect({}, sizeOfImage(image)));
    button->setImage(image);
    button->setAlternateImage(pressed);
    button->setAction(std::move(action));
    return button;
}

/// The bar's own actions that go straight to its controller.
constexpr std::pair<std::string_view, std::string_view> forwardedActions[] = {
    {"_doPlay:", "play:"},
    {"_doPlayReverse:", "playReverse:"},
    {"_doPause:", "pause:"},
    {"_doStepReverse:", "stepReverse:"},
    {"_doStepForward:", "stepForward:"},
    {"_doFastReverse:", "fastReverse:"},
    {"_doFastForward:", "fastForward:"},
    {"_doVolumeChange:", "volumeChanged:"},
    {"_doSelectionChange:", "selectionChanged:"},
    {"_doChapter:", "chapterChanged:"},
};

} // namespace

// Only the origin and width of the given frame are used; the height is always the bar's default.
LumavexMovieControllerView::LumavexMovieControllerView(const DWRect& frame)
    : ZKView({frame.origin, {frame.width(), defaultHeight()}})
{
    completeUISetup();
}

LumavexMovieControllerView::~LumavexMovieControllerView()
{
    // The copy holds the controller for the whole call, even if that call makes the bar let go of
    // it.
    if (const auto controller = _uiController)
        controller->setMovie(nullptr);
    // Controls are shared objects and can outlast the bar, so none may keep it as a target. The
    // chapter pop-up is not in controls() and is dealt with separately below.
    for (const auto& control : controls()) {
        if (control)
            control->setTarget(nullptr);
    }
    for (const auto& button : {_reverseButton, _forwardButton})
        button->setBehaviorTarget(nullptr, {}, {}, {});
    if (_chapterPopup)
        _chapterPopup->setTarget(nullptr);
}

// Runs in the constructor, where no shared pointer to the bar exists yet. It therefore gives the
// controls only their action names, and connectControls supplies the target.
void LumavexMovieControllerView::completeUISetup()
{
    const auto& images = loadImagesIfNecessary();
    const DWRect bounds = this->bounds();

    _volumeButton = std::make_shared<StdMovieUIVolumeButton>(bounds);
    _volumeButton->setAction("_volumeButtonMouseDown:");
    _playOrPauseButton = std::make_shared<StdMovieUIPlayPauseButton>(bounds);
    _playOrPauseButton->setActionForPlay("_doPlay:", "_doPause:");
    _reverseButton = MakeAButton(images.reverse, images.reversePressed, "_reverseButtonMouseDown:");
    _reverseButton->setKeyEquivalent(ZKLeftArrowFunctionKey);
    _forwardButton = MakeAButton(images.forward, images.forwardPressed, "_forwardButtonMouseDown:");
    _forwardButton->setKeyEquivalent(ZKRightArrowFunctionKey);
    _customMenuButton = std::make_shared<StdMovieUICustomMenuButton>(bounds);
    _customMenuButton->setAutoresizingMask(FlexibleMinXMargin);
    _customMenuButton->setAction("_doCustom:");

    _growButton = std::make_shared<ZKImageView>();
    _growButton->setImage(images.grow);
    _growButton->setFrameSize(sizeOfImage(images.grow));
    _growButton->setAutoresizingMask(FlexibleMinXMargin);
    _fillerImage = std::make_shared<ZKImageView>();
    _fillerImage->setImage(images.filler);
    _fillerImage->setAutoresizingMask(FlexibleWidth);
    _fillerImage->setImageScaling(ZKImageScaling::AxesIndependently);

    _movieSlider = std::make_shared<StdMovieUISlider>(DWRect(bounds.origin, {bounds.width(), defaultHeight()}));
    _movieSlider->setAutoresizingMask(FlexibleWidth);
    _movieSlider->setAction("_doPlayheadMovement:");
    // _barWidget is whatever fills the slider's place: the slider itself, or a status message
    // while there is one.
    _barWidget = _movieSlider;
    layoutControls();
}

void LumavexMovieControllerView::connectControls()
{
    const auto self = shared(this);
    // Before a shared pointer owns the bar this returns without setting _isConnected, so a later
    // call tries again. After one success further calls do nothing.
    if (_isConnected || !self)
        return;
    for (const auto& control : controls()) {
        // The grow icon and the filler are only pictures and have no action to send.
        if (control && control != _growButton && control != _fillerImage)
            control->setTarget(self);
    }
    _reverseButton->setBehaviorTarget(self, "_doFastReverse:", "_doPause:", "_doStepReverse:");
    _forwardButton->setBehaviorTarget(self, "_doFastForward:", "_doPause:", "_doStepForward:");
    _isConnected = true;
}

void LumavexMovieControllerView::viewWillMoveToWindow(ZKWindow* window)
{
    // By the time the bar enters a window it is normally shared, so this is the latest chance to
    // connect the controls before they can be clicked.
    connectControls();
    ZKView::viewWillMoveToWindow(window);
}

// Holds just the controls that exist from setup onwards. The chapter pop-up and the status message
// come and go, so callers that care about them handle them by name.
std::vector<std::shared_ptr<ZKControl>> LumavexMovieControllerView::controls() const
{
    return {_volumeButton, _playOrPauseButton, _movieSlider, _reverseButton, _forwardButton, _customMenuButton,
        _growButton, _fillerImage};
}

// The movie and its controller.

void LumavexMovieControllerView::setMovie(const std::shared_ptr<LVMovie>& movie)
{
    connectControls();
    // A controller is made only for a real movie, so clearing the movie of a new bar creates
    // nothing. The temporary pointer ends with the statement; the controller lasts only if
    // setMovieUI leads to its being stored, as setUIController does. That is why _uiController is
    // read afresh below.
    if (movie && !_uiController) {
        if (const auto self = std::static_pointer_cast<LumavexMovieControllerView>(shared(this)))
            std::make_shared<StdMovieUIController>()->setMovieUI(self);
    }
    if (const auto controller = _uiController)
        controller->setMovie(movie);
    updateResolution();
}

std::shared_ptr<LVMovie> LumavexMovieControllerView::movie() const
{
    return _uiController ? _uiController->movie() : nullptr;
}

void LumavexMovieControllerView::setUIController(std::shared_ptr<StdMovieUIController> controller)
{
    _uiController = std::move(controller);
}

// What the controller drives.

void LumavexMovieControllerView::setPlayHeadPosition(double seconds) { _movieSlider->setDoubleValue(seconds); }

double LumavexMovieControllerView::playHeadPosition() const { return _movieSlider->doubleValue(); }

// The time that one point of the slider stands for. A 120 second movie on a slider 400 points wide
// gives 0.3 seconds, and updateResolution then asks for about 3.3 updates a second, as more would
// not move the knob by a full point.
double LumavexMovieControllerView::playHeadUpdateInterval() const
{
    return _movieSlider->maxValue() / _movieSlider->frame().width();
}

// At least 1, so that playHeadUpdateInterval is never zero through an empty movie and its
// reciprocal stays finite. With this argument order a NaN duration gives 1 as well.
void LumavexMovieControllerView::setDuration(double seconds) { _movieSlider->setMaxValue(std::max(1.0, seconds)); }

void LumavexMovieControllerView::setLoadedPercentage(double fraction)
{
    // Negative values and NaN become 0. There is no upper limit here.
    _movieSlider->setLoadedPercentage(std::max(0.0, fraction));
}

double LumavexMovieControllerView::loadedPercentage() const { return _movieSlider->loadedPercentage(); }

void LumavexMovieControllerView::setPlaying(bool isPlaying)
{
    _playOrPauseButton->setPlaying(isPlaying);
    // Selecting goes on only while the movie plays, so a stop ends it; starting to play does not
    // begin it.
    if (!isPlaying)
        _setSelecting(false);
}

void LumavexMovieControllerView::updateResolution()
{
    if (_uiController)
        _uiController->setUpdateFrequency(1.0 / playHeadUpdateInterval());
}

void LumavexMovieControllerView::setSelectionStart(double start, double duration)
{
    _movieSlider->setSelectionStart(start, duration);
}

StdMovieUISelection LumavexMovieControllerView::getSelectionStart() const
{
    const auto [start, duration] = _movieSlider->getSelectionStart();
    return {start, duration};
}

void LumavexMovieControllerView::deselect() { _movieSlider->deselect(); }

void LumavexMovieControllerView::setVolumeLevel(double level) { _volumeButton->setVolumeLevel(level); }

double LumavexMovieControllerView::volumeLevel() const { return _volumeButton->volumeLevel(); }

void LumavexMovieControllerView::setVolumeMuted(bool isMuted) { _volumeButton->setMuted(isMuted); }

bool LumavexMovieControllerView::volumeMuted() const { return _volumeButton->muted(); }

void LumavexMovieControllerView::setEnabled(bool isEnabled)
{
    if (isEnabled == _enabled)
        return;
    // No null checks are needed, because setup has filled every entry before this can be called.
    for (const auto& control : controls())
        control->setEnabled(isEnabled);
    if (_chapterPopup)
        _chapterPopup->setEnabled(isEnabled);
    _enabled = isEnabled;
}

void LumavexMovieControllerView::setEditable(bool isEditable)
{
    if (isEditable == _editable)
        return;
    // Only the slider has anything to edit. The flag is kept as well because _setSelecting checks
    // it.
    _movieSlider->setEditable(isEditable);
    _editable = isEditable;
}

void LumavexMovieControllerView::setChapterList(const std::vector<std::string>& names)
{
    if (_chapterPopup) {
        // An unchanged list keeps the present pop-up, and with it the current chapter. Any other
        // list replaces the pop-up as a whole.
        if (names == _chapterPopup->chapterList())
            return;
        removeFromBar(_chapterPopup);
        _chapterPopup->setTarget(nullptr);
        _chapterPopup = nullptr;
        // Lowering the flag here lays the bar out without the old pop-up, and lets the call at the
        // end count as a change if there are new names.
        setHasChapterButton(false);
    }
    if (!names.empty()) {
        _chapterPopup = StdMovieUIChapterPopup::make(names, shared(this), "_doChapter:");
        _chapterPopup->setAutoresizingMask(FlexibleMinXMargin);
        // A pop-up 200 points wide is cut to 127, while one of 90 keeps its width.
        if (_chapterPopup->frame().width() > widestChapterPopup)
            _chapterPopup->setFrameSize({widestChapterPopup, _chapterPopup->frame().height()});
        // A pop-up made while the bar is disabled must start disabled, since setEnabled reached
        // only the one that existed then.
        _chapterPopup->setEnabled(_enabled);
        // An archive may have wanted chapters before there were any.
        if (_chapterDesired)
            relayoutControls();
    }
    // Does nothing if the flag was already up, which is why that case has a relayout of its own
    // above.
    setHasChapterButton(!names.empty());
}

void LumavexMovieControllerView::setChapterIndex(std::uint32_t index)
{
    if (_chapterPopup)
        _chapterPopup->setCurrentIndex(index);
}

std::uint32_t LumavexMovieControllerView::chapterIndex() const
{
    // 0 also stands for having no chapters, so it does not prove that a first chapter exists.
    return _chapterPopup ? _chapterPopup->currentIndex() : 0;
}

void LumavexMovieControllerView::setStatusMessage(const std::optional<std::string>& message)
{
    // The old message goes first, so that two are never in the bar together. With no new one, the
    // slider gets its place back. It has existed throughout, so play head changes made in the
    // meantime are not lost.
    if (_statusMessage) {
        removeFromBar(_statusMessage);
        _statusMessage = nullptr;
        _barWidget = _movieSlider;
    }
    if (message) {
        // Takes over the slider's frame, as it will stand in the same place.
        _statusMessage = std::make_shared<StdMovieUITextItem>(_movieSlider->frame(), true, false);
        _statusMessage->setTitleString(*message);
        _barWidget = _statusMessage;
    }
    relayoutControls();
}

// The controls that are wanted.

namespace {

template <class Apply>
void changeFlag(bool& field, bool value, Apply relayout)
{
    // An unchanged flag costs no layout. The field is written before relayout runs, so that the
    // layout can go by the new value.
    if (field == value)
        return;
    field = value;
    relayout();
}

} // namespace

void LumavexMovieControllerView::setHasGrowIcon(bool has)
{
    changeFlag(_growDesired, has, [this] { relayoutControls(); });
}

void LumavexMovieControllerView::setHasCustomMenuButton(bool has)
{
    changeFlag(_customDesired, has, [this] { relayoutControls(); });
}

void LumavexMovieControllerView::setHasVolumeButton(bool has)
{
    changeFlag(_volumeDesired, has, [this] { relayoutControls(); });
}

void LumavexMovieControllerView::setHasChapterButton(bool has)
{
    changeFlag(_chapterDesired, has, [this] { relayoutControls(); });
}

void LumavexMovieControllerView::setHasStepperButtons(bool has)
{
    changeFlag(_steppersDesired, has, [this] { relayoutControls(); });
}

void LumavexMovieControllerView::setShowsResizeIndicator(bool shows)
{
    setHasGrowIcon(shows);
    // Redraws even if the flag was already as asked, when setHasGrowIcon does nothing.
    setNeedsDisplay();
}

void LumavexMovieControllerView::setCustomButtonVisible(bool isVisible)
{
    setHasCustomMenuButton(isVisible);
    setNeedsDisplay();
}

void LumavexMovieControllerView::setStepButtonsVisible(bool areVisible)
{
    setHasStepperButtons(areVisible);
    setNeedsDisplay();
}

void LumavexMovieControllerView::setVolumeButtonVisible(bool isVisible)
{
    setHasVolumeButton(isVisible);
    setNeedsDisplay();
}

void LumavexMovieControllerView::setCustomMenu(std::shared_ptr<ZKMenu> menu)
{
    _customMenuButton->setCustomMenu(std::move(menu));
}

std::shared_ptr<ZKMenu> LumavexMovieControllerView::customMenu() const { return _customMenuButton->customMenu(); }

// Actions.

const KeyTable& LumavexMovieControllerView::keyTable() const
{
    using Self = LumavexMovieControllerView;
    // Built once, by whichever bar asks first, and used by every bar. The forwarding entries
    // therefore act on the object they are given and must not capture this.
    static const KeyTable table = [this] {
        std::vector<KeyTable::Action> actions {action("_volumeButtonMouseDown:", &Self::_volumeButtonMouseDown),
            action("_reverseButtonMouseDown:", &Self::_reverseButtonMouseDown),
            action("_forwardButtonMouseDown:", &Self::_forwardButtonMouseDown),
            action("_doGotoPrevious:", &Self::_doGotoPrevious), action("_doGotoNext:", &Self::_doGotoNext),
            action("_doToggleMute:", &Self::_doToggleMute), action("_doPlayheadMovement:", &Self::_doPlayheadMovement),
            action("_doCustom:", &Self::_doCustom)};
        for (const auto& [name, sent] : forwardedActions) {
            // Copying the string view is enough, because it points into a constant table of
            // literals that lasts as long as the program.
            actions.push_back({name, [sent](ZKObject& bar, const std::shared_ptr<ZKObject>&) {
                                   static_cast<Self&>(bar)._sendActionToUIController(sent);
                               }});
        }
        return KeyTable(&ZKView::keyTable(), {}, std::move(actions));
    }();
    return table;
}

void LumavexMovieControllerView::_sendActionToUIController(std::string_view action)
{
    // Without a controller the action would wander along the responder chain.
    if (const auto controller = _uiController)
        ZKApp().sendAction(action, controller, shared(this));
}

// Without a current event no modifier counts as pressed, so an action sent from code takes the
// plain path.
std::uint32_t LumavexMovieControllerView::currentModifierFlags() const
{
    const auto& event = ZKApp().currentEvent();
    return event ? event->modifierFlags : 0;
}

void LumavexMovieControllerView::_setSelecting(bool isSelecting)
{
    // A request to select is dropped while the bar is not editable; a request to stop always goes
    // through.
    _movieSlider->sliderCell().setSelecting(isSelecting && _editable);
}

bool LumavexMovieControllerView::_setPlaying(bool isPlaying)
{
    // Read before the action is sent, since the controller may answer by calling setPlaying, which
    // changes the button. The result is thus the state before this call.
    const bool wasPlaying = _playOrPauseButton->isPlaying();
    _sendActionToUIController(isPlaying ? "play:" : "pause:");
    return wasPlaying;
}

void LumavexMovieControllerView::_volumeButtonMouseDown(const std::shared_ptr<ZKObject>& sender)
{
    // With the alternate key the click mutes or unmutes at once, and the volume slider does not
    // open.
    if (currentModifierFlags() & ZKAlternateKeyMask)
        _doToggleMute(sender);
    else
        _volumeButton->popupVolumeSlider();
}

void LumavexMovieControllerView::_reverseButtonMouseDown(const std::shared_ptr<ZKObject>& sender)
{
    stepButtonMouseDown(sender, false);
}

void LumavexMovieControllerView::_forwardButtonMouseDown(const std::shared_ptr<ZKObject>& sender)
{
    stepButtonMouseDown(sender, true);
}

// Called again for each repeat of a held button, so it must tell one step from a scan. Modifiers
// are looked at first: command plays in the button's direction, and alternate jumps. Otherwise a
// repeat count of up to 7 steps and a count of 8 starts scanning. Once the button is in fast mode
// further repeats are ignored, so the scan is not started over.
void LumavexMovieControllerView::stepButtonMouseDown(const std::shared_ptr<ZKObject>& sender, bool isForward)
{
    const auto button = std::dynamic_pointer_cast<StdMovieUIFastButton>(sender);
    const std::uint32_t modifiers = currentModifierFlags();
    // Without a button, and for a click too short to scan, the same step.
    // NOLINTBEGIN(bugprone-branch-clone)
    if (modifiers & ZKCommandKeyMask)
        _sendActionToUIController(isForward ? "play:" : "playReverse:");
    else if (modifiers & ZKAlternateKeyMask)
        isForward ? _doGotoNext(sender) : _doGotoPrevious(sender);
    else if (!button)
        _sendActionToUIController(isForward ? "stepForward:" : "stepReverse:");
    else if (button->inFastMode())
        return;
    else if (button->countARepeat() > stepsBeforeScanning) {
        _sendActionToUIController(isForward ? "fastForward:" : "fastReverse:");
        // From here the button follows the press itself, with the actions that connectControls
        // gave it.
        button->startTrackingBehaviors();
    } else {
        _sendActionToUIController(isForward ? "stepForward:" : "stepReverse:");
    }
    // NOLINTEND(bugprone-branch-clone)
}

void LumavexMovieControllerView::_doGotoPrevious(const std::shared_ptr<ZKObject>&)
{
    // The slider has the first say; only when it has nowhere to go does the controller jump to the
    // start.
    if (!_movieSlider->gotoPrevious())
        _sendActionToUIController("gotoStart:");
}

void LumavexMovieControllerView::_doGotoNext(const std::shared_ptr<ZKObject>&)
{
    if (!_movieSlider->gotoNext())
        _sendActionToUIController("gotoEnd:");
}

void LumavexMovieControllerView::_doToggleMute(const std::shared_ptr<ZKObject>&)
{
    // The button changes first, so that a controller asking volumeMuted() during the action gets
    // the new state. setVolumeMuted, which the controller can use, sends no action and so cannot
    // cause a loop.
    _volumeButton->setMuted(!_volumeButton->muted());
    _sendActionToUIController("mutingChanged:");
}

void LumavexMovieControllerView::_doPlayheadMovement(const std::shared_ptr<ZKObject>&)
{
    _sendActionToUIController("playHeadMoved:");
    // One drag can move the play head, the selection or both. The movement is sent every time, the
    // selection only when the slider reports a change.
    if (_movieSlider->acknowledgeSelectionChange())
        _sendActionToUIController("selectionChanged:");
}

void LumavexMovieControllerView::_doCustom(const std::shared_ptr<ZKObject>&) { _customMenuButton->popUp(); }

// Archiving.

namespace {

// The order must match that of the arrays in encodeWithCoder and decodeWithCoder, which pair keys
// and flags by index. The strings are stored in archives, so renaming one cuts off those already
// written.
constexpr std::string_view flagKeys[]
    = {"chapterDesired", "volumeDesired", "customDesired", "growDesired", "steppersDesired", "enabled", "editable"};

} // namespace

// The bar builds its own controls anew, so archiving them as subviews would bring them back twice.
// Views that others have added are archived as usual. Comparing addresses is enough, and a missing
// pop-up or message matches nothing.
bool LumavexMovieControllerView::archivesSubview(const ZKView& view) const
{
    auto isOwn = [&](const ZKView* control) { return control == &view; };
    for (const auto& control : controls()) {
        if (isOwn(control.get()))
            return false;
    }
    return !isOwn(_chapterPopup.get()) && !isOwn(_statusMessage.get());
}

void LumavexMovieControllerView::encodeWithCoder(ZKCoder& coder) const
{
    // The base view's state comes first, and decodeWithCoder reads it in the same order.
    ZKView::encodeWithCoder(coder);
    const bool flags[]
        = {_chapterDesired, _volumeDesired, _customDesired, _growDesired, _steppersDesired, _enabled, _editable};
    for (std::size_t index = 0; index < std::size(flags); ++index)
        coder.encode(flags[index], flagKeys[index]);
}

bool LumavexMovieControllerView::decodeWithCoder(ZKDecoder& coder)
{
    if (!ZKView::decodeWithCoder(coder))
        return false;
    bool* fields[]
        = {&_chapterDesired, &_volumeDesired, &_customDesired, &_growDesired, &_steppersDesired, &_enabled, &_editable};
    // Flags are written straight to the fields, without the setters, to avoid a layout for each
    // one. Any value that is not a number makes the whole decoding fail.
    for (std::size_t index = 0; index < std::size(fields); ++index) {
        const Value flag = coder.decode(flagKeys[index]);
        if (!flag.isNumber())
            return false;
        *fields[index] = flag.boolValue();
    }
    // The controls are new, and take the states of the archive.
    for (const auto& control : controls())
        control->setEnabled(_enabled);
    _movieSlider->setEditable(_editable);
    connectControls();
    // One layout for all the flags. Wanted chapters have no pop-up yet; setChapterList adds it
    // when the names arrive.
    relayoutControls();
    return true;
}

std::shared_ptr<LumavexMovieControllerView> LumavexMovieControllerView::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LumavexMovieControllerView>(coder);
}

} // namespace lumavex
