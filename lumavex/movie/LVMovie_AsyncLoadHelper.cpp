/*
 * Stands in as a movie's media helper while the real one is opened on a background thread.
 * startLoading starts the thread, loadOnBackgroundThread picks a backend and usually creates its
 * helper, and finishLoading installs that helper on the main thread. Settings made meanwhile are
 * kept in optional members and replayed into the new helper before the movie gets it.
 */
#include <lumavex/movie/LVMovie_AsyncLoadHelper.h>

#include <lumavex/core/LVError.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/ZKThread.h>

namespace lumavex {

LVMovie_AsyncLoadHelper::LVMovie_AsyncLoadHelper(const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent)
    : LVMovieMediaHelper(attributes, parent)
{
}

void LVMovie_AsyncLoadHelper::startLoading()
{
    auto load = std::make_shared<Load>(Load {lvMovie(), initializationAttributes()});
    load->attributes.merge({{LVMovieWillMigrateToMainThreadAttribute, true}, {LVMovieDelegateAttribute, delegate()}});
    ZKThread::start({}, [self = shared(this), load]() mutable {
        // Exceptions are caught here so that finishLoading still runs and can report a failure.
        runCatching([&] { loadOnBackgroundThread(*load); });
        // Moving self and the contents of the load to the main thread keeps the background thread
        // from being the last to release them.
        ZKThread::mainThread()->perform([self = std::move(self), load] { self->finishLoading(std::move(*load)); });
    });
}

void LVMovie_AsyncLoadHelper::loadOnBackgroundThread(Load& load)
{
    Dictionary forChoice = load.attributes;
    // The backend is chosen as for a synchronous open, since this class supplies the asynchrony;
    // load.attributes keeps the original values.
    forChoice.merge({{LVMovieOpenAsyncRequiredAttribute, false}, {LVMovieOpenAsyncOKAttribute, false}});
    MovieBackendChoice choice = mediaHelperClassForAttributes(forChoice);
    load.attributes.merge(choice.additionalAttributes);
    load.error = choice.error;
    if (!choice.backend)
        return;
    // Such a backend loads asynchronously by itself, so its helper is created later, in
    // finishLoading.
    if (choice.backend->implementsCustomAsyncLoadingForAttributes(load.attributes)) {
        load.backend = choice.backend;
        return;
    }

    choice.backend->registerCurrentThreadWithMediaStack();
    load.helper = choice.backend->initWithAttributes(load.attributes, load.movie, &load.error);
    // A helper that cannot leave this thread is useless to the main thread, so it is released
    // here, before the thread is unregistered.
    if (load.helper && !load.helper->detachFromCurrentThread()) {
        load.helper = nullptr;
        load.error = LVErrorFromErrstat(errWrongThread);
    }
    choice.backend->unregisterCurrentThreadWithMediaStack();
}

void LVMovie_AsyncLoadHelper::finishLoading(Load load)
{
    // Invalidating does not stop the thread; its result is dropped here instead.
    if (_wasInvalidated)
        return;
    if (load.backend)
        load.helper = load.backend->initWithAttributes(load.attributes, load.movie, &load.error);
    else if (load.helper)
        load.helper->attachToCurrentThread();

    if (!load.helper) {
        _loadingError = load.error ? load.error : LVErrorFromErrstat(errUnresolvedReference);
        return announce(LVMovieLoadStateAttribute);
    }
    // Order matters: settings go in before the movie adopts the helper, and playback starts only
    // afterwards.
    transferStateToMediaHelper(*load.helper);
    load.movie->setMediaHelper(load.helper);
    if (_autoplay)
        _autoplay(*load.helper);
}

void LVMovie_AsyncLoadHelper::transferStateToMediaHelper(LVMovieMediaHelper& helper)
{
    // Only settings that were made are replayed, so others keep the new helper's defaults. A
    // stored false is still replayed, because the test is for presence.
    auto replay = [&helper](const auto& setting, auto setter) {
        if (setting)
            (helper.*setter)(*setting);
    };
    helper.setDelegate(delegate());
    replay(_volume, &Base::setVolume);
    replay(_muted, &Base::setMuted);
    replay(_active, &Base::setActive);
    replay(_activeAndVisible, &Base::setActiveAndVisible);
    replay(_apertureMode, &Base::setApertureMode);
    replay(_editable, &Base::setEditable);
    replay(_language, &Base::setLanguage);
    replay(_loops, &Base::setLoops);
    replay(_loopsBackAndForth, &Base::setLoopsBackAndForth);
    replay(_playsAllFrames, &Base::setPlaysAllFrames);
    replay(_playsSelectionOnly, &Base::setPlaysSelectionOnly);
    replay(_usesPreferredLanguage, &Base::setUsesPreferredLanguage);
    replay(_hue, &Base::setVisualHue);
    replay(_saturation, &Base::setVisualSaturation);
    replay(_brightness, &Base::setVisualBrightness);
    replay(_contrast, &Base::setVisualContrast);
    replay(_background, &Base::setVisualBackgroundColor);
    replay(_boxBackground, &Base::setVisualMovieBoxBackgroundColor);
    replay(_drawsBox, &Base::setVisualDrawsMovieBoxBackgroundColor);
    replay(_balance, &Base::setBalance);
    replay(_bass, &Base::setBass);
    replay(_gain, &Base::setGain);
    replay(_treble, &Base::setTreble);
    // Undo belongs to the movie, whichever helper serves it.
    if (auto manager = undoManager())
        helper.setUndoManager(manager);
    if (auto keys = undoAttributes(); !keys.empty())
        helper.setUndoAttributes(keys);
}

void LVMovie_AsyncLoadHelper::announce(std::string_view key)
{
    if (auto movie = lvMovie())
        movie->_attributeDidChange(key);
}

void LVMovie_AsyncLoadHelper::autoplay()
{
    _autoplay = [](LVMovieMediaHelper& helper) { helper.autoplay(); };
}

void LVMovie_AsyncLoadHelper::autoplay(float rate)
{
    // The latest request wins, and a rate of 0 cancels an earlier one.
    _autoplay = nullptr;
    if (rate != 0)
        _autoplay = [rate](LVMovieMediaHelper& helper) { helper.autoplay(rate); };
}

void LVMovie_AsyncLoadHelper::invalidate()
{
    _wasInvalidated = true;
    Base::invalidate();
}

void LVMovie_AsyncLoadHelper::didBecomeMediaHelperForMovie(LVMovie& movie)
{
    Base::didBecomeMediaHelperForMovie(movie);
    // The exchange clears the flag, so being adopted again does not start a second load.
    if (std::exchange(_loadsWhenAdopted, false))
        startLoading();
}

std::shared_ptr<LVMovieMediaHelper> LVMovie_AsyncLoadHelper::copyForParent(const std::shared_ptr<LVMovie>&)
{
    // The copy has no movie yet, so its loading waits until didBecomeMediaHelperForMovie. Only
    // volume and mute are carried over.
    auto copy = std::make_shared<LVMovie_AsyncLoadHelper>(Dictionary(), nullptr);
    copy->_loadsWhenAdopted = true;
    copy->copyStateFromMediaHelper(*this);
    return copy;
}

void LVMovie_AsyncLoadHelper::copyStateFromMediaHelper(LVMovieMediaHelper& other)
{
    setVolume(other.volume());
    setMuted(other.isMuted());
}

} // namespace lumavex
