#pragma once

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/playback/Player.h>
#include <lumavex/platform/playback/VideoReader.h>
#include <services/server/ChapterWatch.h>
#include <services/server/FlatView.h>
#include <services/server/PenCanvas.h>
#include <services/server/ServerDataReference.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace lumavex {

class ImageSender;
class Server;
class ServerTrack;

/// A composition that is open in the server, with its player and what the client has set on it.
///
/// It lives on the server's main thread: the dispatcher calls it there, and the player's events,
/// the chapter watch and the image sender come back to it there. What changes it checks the
/// thread, and a call from another ends the server, whose client then sees it gone.
class ServerMovie final : public ServerObject {
public:
    /// All that an undo brings back. The selection is part of the composition.
    struct EditState {
        Composition composition;
        TLTime time;
        /// The movie's matrix without the client's box, which an undo leaves as it is.
        MovieMatrix ownMatrix;
    };

    [[nodiscard]] static std::shared_ptr<ServerMovie> create(Server& server, Composition composition = {});
    ~ServerMovie() override;
    void invalidate() override;

    [[nodiscard]] const Composition& composition() const { return _composition; }
    [[nodiscard]] Player& player() { return *_player; }
    /// Why playing stopped for good, when samples couldn't be read or decoded; null until then.
    [[nodiscard]] const std::shared_ptr<ZKError>& playingFailure() const { return _playingFailure; }
    [[nodiscard]] Server& server() { return _server; }
    /// What names the movie, and its controller, to the client for as long as it lives: never 0, and
    /// never the same for two things that this server has made.
    [[nodiscard]] std::int32_t token() const { return _token; }
    [[nodiscard]] std::int32_t controllerToken() const { return _controllerToken; }
    void post(std::string_view name, const Dictionary& userInfo = {});
    /// Hears the name of each notification that the movie posts, as it posts it.
    [[nodiscard]] Subscription listenToPosts(std::function<void(std::string_view name)> listener);

    /// In the movie's time scale, where that loses nothing.
    [[nodiscard]] LVTime timeFor(TLTime time) const;
    [[nodiscard]] LVTimeRange rangeFor(TLTimeRange range) const
    {
        return {timeFor(range.start), timeFor(range.duration)};
    }
    /// The part of a client's range that lies in the movie.
    [[nodiscard]] TLTimeRange clipped(LVTimeRange range) const;
    /// The size of the movie's box: its picture as the client has scaled it to fit.
    [[nodiscard]] DWSize size() const;
    /// The picture's own size and shape, which the box's scaling leaves alone. The client lays its
    /// picture out from this, so this must not follow the sizes that it gives the box.
    [[nodiscard]] DWSize naturalSize() const;
    /// Scales the picture from its own size to fill the box, each time from that size, so that no
    /// rounding gathers from one box to the next. An empty size changes nothing.
    void setBoxSize(DWSize box);

    /// Applies a change to the composition, plays on with it, and tells the client what it altered.
    void change(const std::function<void(Composition&)>& apply);
    /// The same for a change to the timeline, which is refused unless the movie is editable.
    void edit(const std::function<void(Composition&)>& apply);
    [[nodiscard]] EditState editState() const { return {_composition, _player->time(), _ownMatrix}; }
    void restore(EditState state);
    void setSelection(TLTimeRange selection);
    void setTrackMuted(TrackID track, bool isMuted);
    [[nodiscard]] bool isTrackMuted(TrackID track) const { return _mutedTracks.contains(track); }

    /// Plays from the other end if the time is at the one that this rate leads to. An inactive
    /// movie doesn't start.
    void setRate(double rate);
    /// At the movie's preferred rate, or forwards when it prefers none.
    void play() { setRate(_composition.preferredRate != 0 ? _composition.preferredRate : 1); }
    /// An inactive movie stops, and plays again only once it is active.
    [[nodiscard]] bool isActive();
    void setActive(bool flag);
    /// Playing keeps to these: the playback range, the active segment, and perhaps the selection.
    void setLimits(
        std::optional<TLTimeRange> playbackRange, std::optional<TLTimeRange> activeSegment, bool playsSelectionOnly);
    [[nodiscard]] const std::optional<TLTimeRange>& playbackRange() const { return _playbackRange; }
    [[nodiscard]] const std::optional<TLTimeRange>& activeSegment() const { return _activeSegment; }
    [[nodiscard]] bool playsSelectionOnly() const { return _playsSelectionOnly; }
    /// A movie plays only while it is idled: while the server idles its movies and this one is not
    /// kept out. Otherwise it holds its frame, and plays on at its rate once it is idled again.
    void setIdling(bool flag);
    [[nodiscard]] bool isIdling() const { return _isIdling; }
    /// Whether the server idles its movies at all: a switch for every movie of the process.
    [[nodiscard]] static bool idlesMovies();
    static void setIdlesMovies(bool flag);

    /// In preview mode the movie plays only its preview, where it has one.
    void setPreviewMode(bool flag);
    [[nodiscard]] bool previewMode() const { return _previewMode; }

    /// Posts the chapter notification if the movie is in another chapter than it was. The watch
    /// calls it while the movie plays.
    void watchChapters(bool announces = true);

    /// What the panorama settings show of the picture.
    [[nodiscard]] FlatView flatView() const;

    [[nodiscard]] ImageSender& imageSender();
    /// Where the movie draws itself into a window of the client's, while it does; null while it sends frames.
    [[nodiscard]] PenCanvas* penCanvas() const { return _penCanvas.get(); }
    void setUsesPenCanvas(bool flag);
    /// Reads still pictures, apart from the player.
    [[nodiscard]] VideoReader& stillReader();

    /// The one object for that track; null when the movie has none.
    [[nodiscard]] std::shared_ptr<ServerTrack> track(TrackID id);
    [[nodiscard]] std::vector<std::shared_ptr<ServerTrack>> tracksWhere(
        const std::function<bool(const Track&)>& isWanted);

    /// Where it came from, and where `updateMovieFile` saves it.
    [[nodiscard]] const std::shared_ptr<ServerDataReference>& dataReference() const { return _dataReference; }
    void setDataReference(std::shared_ptr<ServerDataReference> reference) { _dataReference = std::move(reference); }
    /// The address of where it came from, when that has one.
    [[nodiscard]] std::optional<ZKURL> homeURL() const;
    /// As in OpenedMovie.
    [[nodiscard]] const std::string& container() const { return _container; }
    void setContainer(std::string container) { _container = std::move(container); }

    [[nodiscard]] bool isEditable() const { return _isEditable; }
    void setEditable(bool flag) { _isEditable = flag; }
    /// Whether it has been changed since it was opened or last saved, as the client may also say.
    [[nodiscard]] bool isChanged() const { return _isChanged; }
    void setChanged(bool flag) { _isChanged = flag; }
    /// Whether an edit has been made while it is editable.
    [[nodiscard]] bool canUndo() const { return _isEditable && _hasBeenEdited; }
    /// Keeps the state as it is now, and answers its number, counted from 1, for `restoreSavedState`.
    [[nodiscard]] std::size_t saveState();
    /// Brings back the state of that number, if one was kept under it.
    void restoreSavedState(std::size_t number);

    /// The client's note on the movie under that selector code, or `initial` until it sets one.
    [[nodiscard]] bool note(std::uint32_t code, bool initial = false) const;
    void setNote(std::uint32_t code, bool flag) { _notes[code] = flag; }
    void setNotes(std::map<std::uint32_t, bool> notes) { _notes = std::move(notes); }

    /// The speakers that the client gave the sound to, if it has.
    [[nodiscard]] const std::optional<AudioChannelLayout>& outputLayout() const { return _outputLayout; }
    void setOutputLayout(AudioChannelLayout layout) { _outputLayout = std::move(layout); }
    /// What the client's meters and equalizer display ask of the sound.
    [[nodiscard]] bool isMetering() const { return _isMetering; }
    void setMetering(bool flag) { _isMetering = flag; }
    [[nodiscard]] std::uint32_t equalizerBandCount() const { return _equalizerBandCount; }
    /// At most `mostEqualizerBands`.
    void setEqualizerBandCount(std::uint32_t count) { _equalizerBandCount = std::min(count, mostEqualizerBands); }
    static constexpr std::uint32_t mostEqualizerBands = 256;
    /// The client's choice, from 0 to 127. Sound is always resampled at the best quality, which a new movie
    /// answers.
    [[nodiscard]] std::uint32_t audioRenderQuality() const { return _audioRenderQuality; }
    void setAudioRenderQuality(std::uint32_t quality) { _audioRenderQuality = quality; }

    /// Behind the movie, and behind the movie's box when that is drawn. Each change shows at once.
    [[nodiscard]] const std::optional<ZKColor>& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(std::optional<ZKColor> color);
    [[nodiscard]] const std::optional<ZKColor>& movieBoxColor() const { return _movieBoxColor; }
    void setMovieBoxColor(std::optional<ZKColor> color);
    [[nodiscard]] bool drawsMovieBoxColor() const { return _drawsMovieBoxColor; }
    void setDrawsMovieBoxColor(bool flag);
    [[nodiscard]] bool movieBoxIsOpaque() const
    {
        return _drawsMovieBoxColor && _movieBoxColor && _movieBoxColor->isOpaque();
    }

    /// Panorama settings by float selector code, 0 until set. Nothing here plays panoramas, so the field of
    /// view, pan and tilt choose what is seen of the flat picture, which shows again as each is set.
    [[nodiscard]] float viewSetting(std::uint32_t code) const;
    void setViewSetting(std::uint32_t code, float value);
    /// Panorama limits by kind, as the client set them.
    [[nodiscard]] std::pair<float, float> viewLimits(std::uint32_t kind) const;
    void setViewLimits(std::uint32_t kind, std::pair<float, float> limits) { _viewLimits[kind] = limits; }

    /// What the client notes on a track that the player has no use for: its hints by selector code.
    struct TrackNotes {
        std::map<std::uint32_t, bool> hints;
        std::map<std::uint32_t, float> figures;
        LVTimeRange preloadRange {};
    };
    [[nodiscard]] TrackNotes& trackNotes(TrackID track) { return _trackNotes[track]; }

private:
    ServerMovie(Server& server, Composition composition);
    /// As `change`; `setsBox` for the box's own scaling, which leaves the movie's own matrix as it is.
    void change(const std::function<void(Composition&)>& apply, bool setsBox);
    /// The movie's own matrix, scaled to the box as it is now.
    [[nodiscard]] MovieMatrix boxed(const MovieMatrix& own) const;
    [[nodiscard]] Player::Events playerEvents();
    void updatePlayer(std::optional<TLTime> time = std::nullopt);
    void updateEndTimes();
    void receiverDidChange();
    [[nodiscard]] bool isIdled() const { return _isIdling && idlesMovies(); }
    void idlingDidChange();
    /// Ends the server, with a line in the log that names `function`, unless on the main thread.
    static void checkThread(std::string_view function);
    /// Shows the frame again as the panorama settings now say.
    void viewDidChange();
    /// Shows the colour that now lies where no track covers the picture.
    void updateBackground();

    Server& _server;
    const std::int32_t _token;
    const std::int32_t _controllerToken;
    /// Its matrix is the movie's own with the box's scaling after it.
    Composition _composition;
    /// The movie's matrix before the box scales it, as it was opened or as it was last set or edited.
    MovieMatrix _ownMatrix;
    /// How much the box scales the picture across and down.
    DWSize _boxScale {1, 1};
    std::shared_ptr<ServerDataReference> _dataReference;
    std::string _container = "mov";
    bool _isEditable = false;
    bool _isChanged = false;
    bool _hasBeenEdited = false;
    std::vector<EditState> _savedStates;
    /// Flags that are only the client's notes on the movie, by selector code.
    std::map<std::uint32_t, bool> _notes;
    std::optional<AudioChannelLayout> _outputLayout;
    bool _isMetering = false;
    std::uint32_t _equalizerBandCount = 0;
    std::uint32_t _audioRenderQuality = 127;
    std::optional<ZKColor> _backgroundColor;
    std::optional<ZKColor> _movieBoxColor;
    bool _drawsMovieBoxColor = false;
    std::map<std::uint32_t, float> _viewSettings;
    std::map<std::uint32_t, std::pair<float, float>> _viewLimits;
    std::map<TrackID, TrackNotes> _trackNotes;
    std::set<TrackID> _mutedTracks;
    std::map<TrackID, std::weak_ptr<ServerTrack>> _tracks;
    std::optional<TLTimeRange> _playbackRange;
    std::optional<TLTimeRange> _activeSegment;
    bool _playsSelectionOnly = false;
    bool _previewMode = false;
    bool _isIdling = true;
    /// The rate at which a movie that is held plays on once it is idled; 0 for one that is to stay still.
    double _heldRate = 0;
    std::shared_ptr<ImageSender> _imageSender;
    std::unique_ptr<PenCanvas> _penCanvas;
    std::unique_ptr<VideoReader> _stillReader;
    std::unique_ptr<Player> _player;
    std::shared_ptr<ZKError> _playingFailure;
    std::unique_ptr<ChapterWatch> _chapterWatch;
    std::vector<std::pair<std::uint64_t, std::function<void(std::string_view)>>> _postListeners;
    std::uint64_t _lastPostListener = 0;
    /// A copy of a value that another thread may take. A plain lock, which the thread sanitizer
    /// understands, where the standard library's atomic shared pointer spins on bits of its own.
    template <class T>
    class Shared {
    public:
        void store(std::shared_ptr<const T> value)
        {
            std::lock_guard lock(_lock);
            _value = std::move(value);
        }
        [[nodiscard]] std::shared_ptr<const T> load() const
        {
            std::lock_guard lock(_lock);
            return _value;
        }

    private:
        mutable std::mutex _lock;
        /// Guarded by `_lock`.
        std::shared_ptr<const T> _value;
    };
    /// What the player plays, and how it is seen, for its queue, which draws the subtitles over the
    /// frames and shows them through the view.
    std::shared_ptr<Shared<Composition>> _playing = std::make_shared<Shared<Composition>>();
    std::shared_ptr<Shared<FlatView>> _seen = std::make_shared<Shared<FlatView>>();
};

[[nodiscard]] inline TLTimeRange oxilRange(LVTimeRange range)
{
    return {LVTimeToOxilTime(range.time), LVTimeToOxilTime(range.duration)};
}

} // namespace lumavex
