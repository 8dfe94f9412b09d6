/*
 * Holds the movie's composition and keeps its player, its pictures and its client in step with it.
 * Alterations mostly go through change, which edits a copy, stores it, passes it to the player and
 * then posts what became different; edit and restore add their own rules on top. The player's
 * events are sent on to the main thread, where post tells first the client and then the listeners
 * in the server. Frames are handled by closures that don't touch the movie itself: they read the
 * composition and the view from the shared slots _playing and _seen, which therefore have to be
 * stored whenever either changes.
 */
#include <services/server/ServerMovie.h>
#include <services/server/ServerMovieView.h>

#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/playback/Timeline.h>
#include <services/server/Bindings.h>
#include <services/server/ImageSender.h>
#include <services/server/ServerTrack.h>
#include <services/server/Subtitles.h>

#include <cmath>

namespace lumavex {
namespace {

/// The server's idling of its movies, on the main thread.
struct Idling {
    // The switch for all movies; setIdling is the one for a single movie. Both lead to
    // idlingDidChange.
    bool isEnabled = true;
    std::vector<std::weak_ptr<ServerMovie>> movies;
};

Idling& idling()
{
    static Idling state;
    return state;
}

/// Counts the tokens that the main thread has handed out.
std::int32_t newToken()
{
    // The first token is 1. Each movie takes two, one for _token and one for _controllerToken.
    static std::int32_t last = 0;
    return ++last;
}

} // namespace

std::shared_ptr<ServerMovie> ServerMovie::create(Server& server, Composition composition)
{
    // The rest is set up after construction, because the player's events and the chapter watch
    // need weak pointers to the movie, which exist only once a shared pointer owns it.
    std::shared_ptr<ServerMovie> movie(new ServerMovie(server, std::move(composition)));
    std::erase_if(idling().movies, [](const auto& each) { return each.expired(); });
    idling().movies.push_back(movie);
    movie->_player = std::make_unique<Player>(movie->_composition, movie->playerEvents());
    // Filled before any frame receiver is set, so that the first frame finds its composition.
    movie->_playing->store(std::make_shared<const Composition>(movie->_composition));
    movie->_player->setVideoSettings({.apertureMode = ApertureMode::Classic});
    movie->_player->setSoundSettings({.volume = movie->_composition.preferredVolume,
        .isMuted = movie->_composition.preferredMuted,
        .keepsPitch = false});
    // The movie owns the watch and the watch owns these closures, so a strong pointer in them
    // would keep the movie alive forever.
    movie->_chapterWatch = std::make_unique<ChapterWatch>(
        [held = weak(movie.get())] {
            if (auto movie = held.lock())
                movie->post(LVMovieChapterDidChangeNotification);
        },
        [held = weak(movie.get())] {
            if (auto movie = held.lock())
                movie->watchChapters();
        });
    movie->watchChapters();
    return movie;
}

ServerMovie::ServerMovie(Server& server, Composition composition)
    : _server(server)
    , _token(newToken())
    , _controllerToken(newToken())
    , _composition(std::move(composition))
    , _ownMatrix(_composition.matrix)
{
}

ServerMovie::~ServerMovie() = default;

void ServerMovie::checkThread(std::string_view function)
{
    if (ZKThread::isMainThread())
        return;
    // Goes no further than the log line: the state here has no locks, so carrying on from another
    // thread could corrupt it.
    logLine("ServerMovie::" + std::string(function) + " called off the main thread");
    std::abort();
}

void ServerMovie::invalidate()
{
    checkThread("invalidate");
    // Speaks to the player directly, as setRate might only note the rate for later. The receiver's
    // closures share the image sender, so they are dropped before the movie lets go of its own
    // pointer.
    _player->setRate(0);
    _player->setFrameReceiver({});
    _imageSender = nullptr;
    _penCanvas = nullptr;
    _stillReader = nullptr;
}

Player::Events ServerMovie::playerEvents()
{
    // Queues the post, as post aborts off the main thread. The movie is held weakly, so work that
    // is still queued when it goes does nothing. The name is kept as a view and read later, so it
    // has to be a constant or other text that outlives this call.
    auto post = [held = weak(this)](std::string_view name, Dictionary userInfo = {}) {
        ZKThread::mainThread()->perform([held, name, userInfo = std::move(userInfo)] {
            if (auto movie = held.lock())
                movie->post(name, userInfo);
        });
    };
    auto watchChapters = [held = weak(this)] {
        ZKThread::mainThread()->perform([held] {
            if (auto movie = held.lock())
                movie->watchChapters();
        });
    };
    return {
        .rateDidChange =
            [post, watchChapters](double rate) {
                post(LVMovieRateDidChangeNotification, {{LVMovieRateDidChangeNotificationParameter, rate}});
                watchChapters();
            },
        .timeDidJump =
            [post, watchChapters] {
                post(LVMovieTimeDidChangeNotification);
                watchChapters();
            },
        .didReachEnd = [post] { post(LVMovieDidEndNotification); },
        // The client learns it from the load state, as it would of a movie that couldn't be loaded.
        .didFail =
            [held = weak(this)](const std::shared_ptr<ZKError>& error) {
                ZKThread::mainThread()->perform([held, error] {
                    // Only the first failure is kept and announced; later ones change nothing.
                    if (auto movie = held.lock(); movie && !movie->_playingFailure) {
                        movie->_playingFailure = error;
                        movie->post(LVMovieLoadStateDidChangeNotification);
                    }
                });
            },
    };
}

void ServerMovie::post(std::string_view name, const Dictionary& userInfo)
{
    checkThread("post");
    _server.postNotification(*this, name, userInfo);
    // Goes through a copy, because a listener may add or remove listeners while it runs. One that
    // is removed during the loop is still called this time.
    for (const auto& listener : std::vector(_postListeners))
        listener.second(name);
}

Subscription ServerMovie::listenToPosts(std::function<void(std::string_view name)> listener)
{
    // Keys only count upwards, so ending an old subscription can't remove a newer listener. Ending
    // one after the movie has gone does nothing.
    const std::uint64_t key = ++_lastPostListener;
    _postListeners.emplace_back(key, std::move(listener));
    return Subscription([held = weak(this), key] {
        if (auto movie = held.lock())
            std::erase_if(movie->_postListeners, [key](const auto& each) { return each.first == key; });
    });
}

LVTime ServerMovie::timeFor(TLTime time) const
{
    // Uses the movie's timescale only when nothing is lost by it. At a timescale of 600, 1/25 s
    // becomes 24/600, but 1001/30000 s would be 20.02 units, so it is returned in its own scale.
    TLTime converted = TLTimeConvertScale(time, _composition.timescale);
    return LVTimeFromOxilTime(converted == time ? converted : time);
}

TLTimeRange ServerMovie::clipped(LVTimeRange range) const
{
    // In a movie of 10 s, a range from 8 to 12 s becomes 8 to 10 s. If no proper range comes out,
    // the result is an empty one at the start.
    TLTimeRange within = oxilRange(range).intersection({kTLTimeZero, _composition.duration()});
    if (!within.start.isNumeric() || !within.duration.isNumeric())
        return {kTLTimeZero, kTLTimeZero};
    return {std::min(within.start, _composition.duration()), within.duration};
}

DWSize ServerMovie::size() const { return VideoReader::sizeOf(_composition, _player->videoSettings().apertureMode); }

DWSize ServerMovie::naturalSize() const
{
    // The stored matrix includes the box's scaling and _ownMatrix doesn't. Where they are equal
    // the size is the same, and copying the composition is spared.
    if (_composition.matrix == _ownMatrix)
        return size();
    Composition own = _composition;
    own.matrix = _ownMatrix;
    return VideoReader::sizeOf(own, _player->videoSettings().apertureMode);
}

MovieMatrix ServerMovie::boxed(const MovieMatrix& own) const
{
    // The scaling comes after the movie's own transform, so it acts on the finished picture;
    // change takes it off in the same order.
    return MovieMatrix::withTransform(
        own.transform().then(DWAffineTransform::scaling(_boxScale.width, _boxScale.height)));
}

void ServerMovie::setBoxSize(DWSize box)
{
    const DWSize natural = naturalSize();
    // Refusing empty sizes also keeps zero out of _boxScale, by which change divides.
    if (natural.isEmpty() || box.isEmpty())
        return;
    // Measured against the natural size, so a second call replaces the first scaling instead of
    // adding to it. A movie of 640 by 480 in a box of 320 by 240 gets 0.5 both ways.
    _boxScale = {box.width / natural.width, box.height / natural.height};
    change([&](Composition& composition) { composition.matrix = boxed(_ownMatrix); }, true);
}

// Changes

void ServerMovie::change(const std::function<void(Composition&)>& apply) { change(apply, false); }

void ServerMovie::change(const std::function<void(Composition&)>& apply, bool setsBox)
{
    checkThread("change");
    // The old sizes and selection are taken first, since the notifications at the end depend on
    // comparing them.
    DWSize oldSize = size();
    DWSize oldNaturalSize = naturalSize();
    TLTimeRange oldSelection = _composition.selection;
    // Works on a copy, so if apply throws, the movie's composition is still the old one.
    Composition changed = _composition;
    apply(changed);
    // A matrix that was set or transformed is the movie's own, once the box's scaling is taken off it.
    if (!setsBox && changed.matrix != _composition.matrix) {
        // With a box scale of 0.5, a matrix that was set to scale by 1 gives an own scale of 2,
        // and boxed turns that back into the 1 that was asked for.
        _ownMatrix = MovieMatrix::withTransform(
            changed.matrix.transform().then(DWAffineTransform::scaling(1 / _boxScale.width, 1 / _boxScale.height)));
    }
    _composition = std::move(changed);
    // An edit may have shortened the movie: if 10 s became 6 s, a selection from 4 to 8 s ends at
    // 6 s.
    _composition.selection = clipped(rangeFor(_composition.selection));
    _isChanged = true;
    updatePlayer();
    watchChapters();

    // Posted last, when the player and the chapter watch are up to date, because listeners run at
    // once and may ask for the new state.
    if (naturalSize() != oldNaturalSize)
        post(LVMovieNaturalSizeDidChangeNotification);
    if (size() != oldSize)
        post(LVMovieSizeDidChangeNotification);
    if (_composition.selection != oldSelection)
        post(LVMovieSelectionDidChangeNotification);
}

void ServerMovie::edit(const std::function<void(Composition&)>& apply)
{
    // Checked before apply runs, so a refused edit leaves no trace. A plain change has no such
    // check and doesn't count as an edit.
    if (!_isEditable)
        throw Errstat {errEditingNotAllowed};
    change(apply);
    _hasBeenEdited = true;
    post(LVMovieEditedNotification);
}

void ServerMovie::restore(EditState state)
{
    // The box is the client's, not part of the movie's state: what comes back is fitted to the box as it is.
    change(
        [&](Composition& movie) {
            movie = std::move(state.composition);
            // Set before boxed uses it. Passing true below keeps change from working out
            // _ownMatrix a second time from the boxed one.
            _ownMatrix = state.ownMatrix;
            movie.matrix = boxed(_ownMatrix);
        },
        true);
    // Only now does the player have the composition that this time belongs to.
    _player->seek(state.time);
    post(LVMovieEditedNotification);
}

std::size_t ServerMovie::saveState()
{
    _savedStates.push_back(editState());
    // Numbers start at 1: the first saved state is number 1, at index 0.
    return _savedStates.size();
}

void ServerMovie::restoreSavedState(std::size_t number)
{
    // Zero wraps round to the largest size and fails the test, like any number not handed out yet,
    // and nothing happens. A copy is restored, so the same state can be used again.
    if (number - 1 < _savedStates.size())
        restore(_savedStates[number - 1]);
}

bool ServerMovie::note(std::uint32_t code, bool initial) const
{
    auto found = _notes.find(code);
    return found == _notes.end() ? initial : found->second;
}

std::optional<ZKURL> ServerMovie::homeURL() const { return _dataReference ? _dataReference->url() : std::nullopt; }

void ServerMovie::setSelection(TLTimeRange selection)
{
    checkThread("setSelection");
    if (std::exchange(_composition.selection, selection) == selection)
        return;
    // While _playsSelectionOnly is set, the selection limits what is played, so the player's range
    // has to follow it.
    updateEndTimes();
    post(LVMovieSelectionDidChangeNotification);
}

void ServerMovie::setTrackMuted(TrackID track, bool isMuted)
{
    checkThread("setTrackMuted");
    if (isMuted)
        _mutedTracks.insert(track);
    else
        _mutedTracks.erase(track);
    updatePlayer();
}

void ServerMovie::updatePlayer(std::optional<TLTime> time)
{
    // The frames' closures get the composition as it is. Muting concerns the player alone, so it
    // is done on a copy and the tracks' real volumes survive for when they are heard again.
    _playing->store(std::make_shared<const Composition>(_composition));
    if (_mutedTracks.empty()) {
        _player->setComposition(_composition, time);
    } else {
        Composition audible = _composition;
        for (Track& track : audible.tracks)
            track.volume = isTrackMuted(track.id) ? 0 : track.volume;
        _player->setComposition(audible, time);
    }
    // Comes after the new composition, whose duration may have changed the range.
    updateEndTimes();
}

// Playing

bool ServerMovie::isActive() { return note(selector::isActive.code, true); }

void ServerMovie::setActive(bool flag)
{
    setNote(selector::isActive.code, flag);
    // Also clears a held rate, so that idling can't start an inactive movie later.
    if (!flag)
        setRate(0);
}

void ServerMovie::setRate(double rate)
{
    checkThread("setRate");
    // A rate of 0 is accepted even when the movie is inactive, since setActive relies on it to
    // stop.
    if (!std::isfinite(rate) || (rate != 0 && !isActive()))
        return;
    if (!isIdled()) {
        // The player stays as it is; idlingDidChange starts the movie at this rate once it is
        // idled again.
        _heldRate = rate;
        return;
    }
    _heldRate = 0;
    TLTimeRange range = _player->range();
    TLTime now = _player->time();
    // Playing from the far end, or from outside the range, begins at the near one. In a range from
    // 0 to 10 s, rate 1 at 10 s starts at 0, and rate -1 at 0 starts at 10 s.
    if (rate > 0 && (now >= range.end() || now < range.start))
        _player->seek(range.start);
    else if (rate < 0 && (now <= range.start || now > range.end()))
        _player->seek(range.end());
    _player->setRate(rate);
}

void ServerMovie::setLimits(
    std::optional<TLTimeRange> playbackRange, std::optional<TLTimeRange> activeSegment, bool playsSelectionOnly)
{
    checkThread("setLimits");
    _playbackRange = playbackRange;
    _activeSegment = activeSegment;
    _playsSelectionOnly = playsSelectionOnly;
    updateEndTimes();
}

bool ServerMovie::idlesMovies() { return idling().isEnabled; }

void ServerMovie::setIdlesMovies(bool flag)
{
    idling().isEnabled = flag;
    std::erase_if(idling().movies, [](const auto& each) { return each.expired(); });
    for (const auto& each : idling().movies) {
        if (auto movie = each.lock())
            movie->idlingDidChange();
    }
}

void ServerMovie::setIdling(bool flag)
{
    _isIdling = flag;
    idlingDidChange();
}

void ServerMovie::idlingDidChange()
{
    if (isIdled()) {
        // Emptied before setRate is called, so a rate is resumed once and a repeated call does
        // nothing.
        if (double rate = std::exchange(_heldRate, 0); rate != 0)
            setRate(rate);
    } else if (double rate = _player->rate(); rate != 0) {
        // Stops the player directly: setRate would store the 0 as the held rate. The rate it had
        // is kept for resuming.
        _player->setRate(0);
        _heldRate = rate;
    }
}

void ServerMovie::setPreviewMode(bool flag)
{
    _previewMode = flag;
    updateEndTimes();
}

void ServerMovie::updateEndTimes()
{
    TLTimeRange range {kTLTimeZero, _composition.duration()};
    for (const auto& limit :
        {_playbackRange, _activeSegment, _playsSelectionOnly ? std::optional(_composition.selection) : std::nullopt,
            _previewMode ? std::optional(_composition.preview) : std::nullopt}) {
        // Each limit narrows what the ones before it left, and one that shares no time with that
        // is passed over. In a movie of 10 s, a playback range of 2 to 8 s stands, a segment of 9
        // to 10 s is ignored, and a selection of 4 to 9 s leaves 4 to 8 s. An empty selection
        // likewise limits nothing.
        if (limit && limit->intersection(range).duration > kTLTimeZero)
            range = limit->intersection(range);
    }
    // Leaves the player alone if its range is right already. An end that is the movie's own end is
    // passed as an invalid time instead of a limit.
    if (range != _player->range())
        _player->setEndTimes(range.start, range.end() < _composition.duration() ? range.end() : kTLTimeInvalid);
}

void ServerMovie::watchChapters(bool announces)
{
    if (!_chapterWatch)
        return;
    std::vector<TLTime> starts;
    for (const TimedText& chapter : chaptersOf(_composition))
        starts.push_back(chapter.range.start);
    _chapterWatch->update(starts, _player->time(), _player->rate(), announces);
}

// Pictures

ImageSender& ServerMovie::imageSender()
{
    // Made at the first request, and kept until invalidate.
    if (!_imageSender)
        _imageSender = ImageSender::create(weakly(this, &ServerMovie::receiverDidChange));
    if (!_imageSender)
        throw Errstat {errOutOfMemory};
    return *_imageSender;
}

void ServerMovie::setUsesPenCanvas(bool flag)
{
    if (flag == bool(_penCanvas))
        return;
    _penCanvas = flag ? std::make_unique<PenCanvas>() : nullptr;
    receiverDidChange();
}

void ServerMovie::receiverDidChange()
{
    // With neither a sending sender nor a canvas the receiver is emptied, so no frame is worked on
    // for nobody.
    auto sender = _imageSender && _imageSender->isSending() ? _imageSender : nullptr;
    if (!sender && !_penCanvas)
        return _player->setFrameReceiver({});
    // The canvas is the main thread's, and may be gone by the time that a frame reaches it there.
    auto onCanvas = [held = weak(this), drawsIntoWindow = _penCanvas != nullptr](std::function<void(PenCanvas&)> work) {
        // The flag is copied when the receiver is made, which is why setUsesPenCanvas has to call
        // receiverDidChange after each switch.
        if (!drawsIntoWindow)
            return;
        ZKThread::mainThread()->perform([held, work = std::move(work)] {
            if (auto movie = held.lock(); movie && movie->penCanvas())
                work(*movie->penCanvas());
        });
    };
    _player->setFrameReceiver({
        .show =
            [sender, onCanvas, playing = _playing, seen = _seen](const ScheduledFrame& frame) {
                // Each frame takes its own snapshot, which stays whole even if the main thread
                // stores a new composition meanwhile.
                auto movie = playing->load();
                auto view = seen->load();
                // The view is applied first and the subtitles are drawn over its result, so that
                // they aren't distorted with the picture. They are chosen by dueTime, while the
                // canvas and the sender both get hostTime.
                PXPixelBufferRef pixels = view ? view->applied(frame.pixels) : frame.pixels;
                pixels = movie ? withSubtitles(*movie, pixels, frame.dueTime) : pixels;
                onCanvas([pixels, time = frame.hostTime](PenCanvas& canvas) { canvas.schedule(pixels, time); });
                if (sender)
                    sender->setImageBuffer(pixels, frame.hostTime);
            },
        .flush =
            [sender, onCanvas] {
                onCanvas([](PenCanvas& canvas) { canvas.flush(); });
                if (sender)
                    sender->flushImageBuffersAfterHostTime(currentHostTime());
            },
    });
}

FlatView ServerMovie::flatView() const
{
    auto setting = [this](wire::FloatSelector selector) { return viewSetting(selector.code); };
    return {setting(selector::fieldOfView), setting(selector::panAngle), setting(selector::tiltAngle)};
}

void ServerMovie::viewDidChange()
{
    auto view = std::make_shared<const FlatView>(flatView());
    auto before = _seen->load();
    // As long as nothing was stored, only a view that differs from the default counts as a change,
    // so an ordinary movie's frames pass through unaltered.
    if (before ? *before == *view : *view == FlatView())
        return;
    // Stored ahead of updatePlayer, so that a frame which follows from it finds the new view.
    _seen->store(std::move(view));
    updatePlayer();
}

float ServerMovie::viewSetting(std::uint32_t code) const
{
    auto found = _viewSettings.find(code);
    return found == _viewSettings.end() ? 0.0f : found->second;
}

void ServerMovie::setViewSetting(std::uint32_t code, float value)
{
    _viewSettings[code] = value;
    viewDidChange();
}

std::pair<float, float> ServerMovie::viewLimits(std::uint32_t kind) const
{
    auto found = _viewLimits.find(kind);
    return found == _viewLimits.end() ? std::pair<float, float> {} : found->second;
}

// The background

void ServerMovie::setBackgroundColor(std::optional<ZKColor> color)
{
    _backgroundColor = std::move(color);
    updateBackground();
}

void ServerMovie::setMovieBoxColor(std::optional<ZKColor> color)
{
    _movieBoxColor = std::move(color);
    updateBackground();
}

void ServerMovie::setDrawsMovieBoxColor(bool flag)
{
    _drawsMovieBoxColor = flag;
    updateBackground();
}

void ServerMovie::updateBackground()
{
    // Clamped before the conversion, as a value beyond 255 would wrap in a byte. A component of
    // 0.5 gives 127.5, which rounds to 128.
    auto level = [](double component) { return std::uint8_t(std::lround(std::clamp(component, 0.0, 1.0) * 255)); };
    // The flag alone picks the colour: if the chosen one isn't set the result is black, not the
    // other colour.
    ZKColor color = (_drawsMovieBoxColor ? _movieBoxColor : _backgroundColor).value_or(ZKColor::black());
    VideoSettings settings = _player->videoSettings();
    settings.background = {level(color.red), level(color.green), level(color.blue)};
    if (settings != _player->videoSettings())
        _player->setVideoSettings(settings);
}

VideoReader& ServerMovie::stillReader()
{
    // One reader serves all stills and is given the current composition and settings at each call,
    // so a reference from an earlier call sees them change too.
    if (_stillReader)
        _stillReader->setComposition(_composition, _player->videoSettings());
    else
        _stillReader
            = std::make_unique<VideoReader>(_composition, _player->videoSettings(), VideoReader::Purpose::Stills);
    return *_stillReader;
}

// Tracks

std::shared_ptr<ServerTrack> ServerMovie::track(TrackID id)
{
    if (!_composition.track(id))
        return nullptr;
    // The entries are weak: while somebody holds a track, the same id gives the same object, and
    // after that a new one is made. An id that the composition doesn't have gives null, even if
    // its object still lives.
    auto track = _tracks[id].lock();
    if (!track)
        _tracks[id] = track = std::make_shared<ServerTrack>(shared(this), id);
    return track;
}

std::vector<std::shared_ptr<ServerTrack>> ServerMovie::tracksWhere(const std::function<bool(const Track&)>& isWanted)
{
    std::vector<std::shared_ptr<ServerTrack>> tracks;
    for (const Track& each : _composition.tracks) {
        if (isWanted(each))
            tracks.push_back(track(each.id));
    }
    return tracks;
}

void bindMovies(Server& server)
{
    // Bound apart from the rest because it takes the server itself, where the others need only its
    // dispatcher.
    bindOpeningAndSaving(server);
    for (auto bind : {bindDataReferences, bindPlayback, bindSoundAndPicture, bindContents, bindEditing, bindTracks,
             bindServerWide, bindPanoramas, bindViews, bindAlternates, bindTimeCode, bindTrackGeometry,
             bindMovieSettings, bindTrackSettings})
        bind(server.dispatcher());
}

} // namespace lumavex
