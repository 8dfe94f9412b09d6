#pragma once

#include <lumavex/movie/LVMovieMediaHelper.h>

namespace lumavex {

class MovieBackend;

/// Stands in for a movie's helper while a thread of its own chooses the backend and builds the real
/// one. It remembers the settings that are made meanwhile and replays them when it hands over, on
/// the main thread. After a failure it stays, and reports the error.
class LVMovie_AsyncLoadHelper final : public LVMovieMediaHelper {
public:
    LVMovie_AsyncLoadHelper(const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent);

    /// The hand-over may come at any moment from now on, so the movie must be completely set up.
    void startLoading();
    void invalidate() override;
    void didBecomeMediaHelperForMovie(LVMovie& movie) override;
    /// A copy takes only the volume and the muting, none of the open attributes, and starts a load of
    /// its own once a movie has adopted it. With nothing to open, that load ends in the copy's own error
    /// unless a backend makes something of no attributes.
    std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>& parent) override;
    void copyStateFromMediaHelper(LVMovieMediaHelper& other) override;
    void transferStateToMediaHelper(LVMovieMediaHelper& helper);

    std::string diagnosticString() override { return "Async Movie Loader"; }
    std::int64_t loadState() override { return _loadingError ? LVMovieLoadStateError : LVMovieLoadStateLoading; }
    std::shared_ptr<ZKError> loadStateError() override { return _loadingError; }
    Errstat status() override { return _loadingError ? _loadingError->status() : noErr; }
    LVTime duration() override { return LVZeroTime; }
    LVTime maxTimeLoaded() override { return LVZeroTime; }
    bool wouldUseVisualContext() override { return true; }

    void autoplay() override;
    void autoplay(float rate) override;
    void setRate(float) override { _autoplay = nullptr; }
    void stop() override { _autoplay = nullptr; }

    // The settings that it remembers. Until one is made, it is what the open attributes say.

    float volume() override { return _volume.value_or(Base::volume()); }
    bool isMuted() override { return _muted.value_or(Base::isMuted()); }
    bool isActive() override { return _active.value_or(Base::isActive()); }
    std::optional<std::string> apertureMode() override { return _apertureMode.value_or(Base::apertureMode()); }
    bool editable() override { return _editable.value_or(Base::editable()); }
    std::int64_t language() override { return _language.value_or(0); }
    bool loops() override { return _loops.value_or(Base::loops()); }
    bool loopsBackAndForth() override { return _loopsBackAndForth.value_or(Base::loopsBackAndForth()); }
    bool playsAllFrames() override { return _playsAllFrames.value_or(Base::playsAllFrames()); }
    bool playsSelectionOnly() override { return _playsSelectionOnly.value_or(Base::playsSelectionOnly()); }
    float visualHue() override { return _hue.value_or(0); }
    float visualSaturation() override { return _saturation.value_or(0); }
    float visualBrightness() override { return _brightness.value_or(0); }
    float visualContrast() override { return _contrast.value_or(0); }
    std::optional<ZKColor> visualBackgroundColor() override
    {
        return _background.value_or(Base::visualBackgroundColor());
    }
    std::optional<ZKColor> visualMovieBoxBackgroundColor() override
    {
        return _boxBackground.value_or(Base::visualMovieBoxBackgroundColor());
    }
    bool visualDrawsMovieBoxBackgroundColor() override
    {
        return _drawsBox.value_or(Base::visualDrawsMovieBoxBackgroundColor());
    }
    float balance() override { return _balance.value_or(Base::balance()); }
    float bass() override { return _bass.value_or(Base::bass()); }
    float gain() override { return _gain.value_or(Base::gain()); }
    float treble() override { return _treble.value_or(Base::treble()); }

    void setVolume(float volume) override { record(_volume, volume, LVMovieVolumeAttribute); }
    void setMuted(bool flag) override { record(_muted, flag, LVMovieMutedAttribute); }
    void setActive(bool flag) override { record(_active, flag, LVMovieIsActiveAttribute); }
    void setActiveAndVisible(bool flag) override { _activeAndVisible = flag; }
    void setApertureMode(const std::optional<std::string>& mode) override
    {
        record(_apertureMode, mode, LVMovieApertureModeAttribute);
    }
    void setEditable(bool flag) override { record(_editable, flag, LVMovieEditableAttribute); }
    void setLanguage(std::int64_t language) override { _language = language; }
    void setLoops(bool flag) override { record(_loops, flag, LVMovieLoopsAttribute); }
    void setLoopsBackAndForth(bool flag) override
    {
        record(_loopsBackAndForth, flag, LVMovieLoopsBackAndForthAttribute);
    }
    void setPlaysAllFrames(bool flag) override { record(_playsAllFrames, flag, LVMoviePlaysAllFramesAttribute); }
    void setPlaysSelectionOnly(bool flag) override
    {
        record(_playsSelectionOnly, flag, LVMoviePlaysSelectionOnlyAttribute);
    }
    void setUsesPreferredLanguage(bool flag) override
    {
        record(_usesPreferredLanguage, flag, LVMovieUsesPreferredLanguageAttribute);
    }
    void setVisualHue(float hue) override { record(_hue, hue, LVMovieVisualHueAttribute); }
    void setVisualSaturation(float saturation) override
    {
        record(_saturation, saturation, LVMovieVisualSaturationAttribute);
    }
    void setVisualBrightness(float brightness) override
    {
        record(_brightness, brightness, LVMovieVisualBrightnessAttribute);
    }
    void setVisualContrast(float contrast) override { record(_contrast, contrast, LVMovieVisualContrastAttribute); }
    void setVisualBackgroundColor(const std::optional<ZKColor>& color) override
    {
        record(_background, color, LVMovieVisualBackgroundColorAttribute);
    }
    void setVisualMovieBoxBackgroundColor(const std::optional<ZKColor>& color) override
    {
        record(_boxBackground, color, LVMovieVisualMovieBoxBackgroundColorAttribute);
    }
    void setVisualDrawsMovieBoxBackgroundColor(bool flag) override
    {
        record(_drawsBox, flag, LVMovieVisualDrawsMovieBoxBackgroundColorAttribute);
    }
    void setBalance(float balance) override { record(_balance, balance, LVMovieAudioBalanceAttribute); }
    void setBass(float bass) override { record(_bass, bass, LVMovieAudioBassAttribute); }
    void setGain(float gain) override { record(_gain, gain, LVMovieAudioGainAttribute); }
    void setTreble(float treble) override { record(_treble, treble, LVMovieAudioTrebleAttribute); }

private:
    using Base = LVMovieMediaHelper;

    /// What the loading thread passes to the main thread.
    struct Load {
        /// Kept alive until the hand-over, whether or not the application still holds it.
        std::shared_ptr<LVMovie> movie;
        Dictionary attributes;
        std::shared_ptr<LVMovieMediaHelper> helper;
        /// Set when the helper is still to be built, on the main thread.
        std::shared_ptr<MovieBackend> backend;
        std::shared_ptr<ZKError> error;
    };

    template <class T>
    void record(std::optional<T>& setting, const T& value, std::string_view key)
    {
        setting.emplace(value);
        announce(key);
    }
    void announce(std::string_view key);
    static void loadOnBackgroundThread(Load& load);
    void finishLoading(Load load);

    bool _wasInvalidated = false;
    bool _loadsWhenAdopted = false;
    std::shared_ptr<ZKError> _loadingError;
    std::function<void(LVMovieMediaHelper&)> _autoplay;

    std::optional<float> _volume, _hue, _saturation, _brightness, _contrast, _balance, _bass, _gain, _treble;
    std::optional<bool> _muted, _active, _activeAndVisible, _editable, _loops, _loopsBackAndForth;
    std::optional<bool> _playsAllFrames, _playsSelectionOnly, _usesPreferredLanguage, _drawsBox;
    std::optional<std::optional<std::string>> _apertureMode;
    std::optional<std::int64_t> _language;
    std::optional<std::optional<ZKColor>> _background, _boxBackground;
};

} // namespace lumavex
