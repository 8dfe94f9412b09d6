/*
 * Implements what the engines of a movie share: locked access to the movie, delegate and undo
 * state, copying, attributes by key, notifications and the image-consumer fan-out. Bulk attribute
 * reads and writes go key by key through attributeForKey and setAttribute to the free functions
 * behind them. Postings need the helper to be installed and the movie to be alive. The mutex is
 * not recursive, so a method that holds it must not call lvMovie() or another accessor that locks.
 */
#include <lumavex/movie/LVMovieMediaHelper.h>

#include <lumavex/core/ColorConversions.h>
#include <lumavex/core/LVMetadataKeys.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/graphics/ZKAffineTransform.h>
#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/render/LVImageConsumerFanOut.h>

namespace lumavex {

using Access = AttributeTable::Access;

// The delegate has to leave the attributes before they are moved into their member. Members are
// initialised in the order the class declares them, so `_delegate` must stay declared ahead of
// `_initializationAttributes`; the other way round, the removal would work on a moved-from
// dictionary.
LVMovieMediaHelper::LVMovieMediaHelper(Dictionary attributes, const std::shared_ptr<LVMovie>& parent)
    : _lvMovie(parent)
    , _delegate(attributes.remove(LVMovieDelegateAttribute).object<LVMovieDelegate>())
    , _initializationAttributes(std::move(attributes))
{
}

LVMovieMediaHelper::~LVMovieMediaHelper() = default;

void LVMovieMediaHelper::invalidate()
{
    // With the attributes gone, the defaults that read them answer as for a movie opened with
    // none: rate() gives 0 and openedForPlayback() false. This happens outside the lock, so it
    // belongs on the movie's thread.
    _initializationAttributes = {};
    std::unique_lock lock(_mutex);
    // The fan-out is taken out under the lock but released after it. Locals die in reverse order,
    // so without the explicit unlock it could be destroyed while `_mutex` is held, and a
    // destructor that called back into this helper would deadlock.
    auto fanOut = std::exchange(_fanOut, nullptr);
    lock.unlock();
}

std::string LVMovieMediaHelper::description() const
{
    return formatString("<%@: %p movie = %@>", className(), this, lvMovie());
}

std::shared_ptr<LVMovie> LVMovieMediaHelper::lvMovie() const
{
    std::scoped_lock lock(_mutex);
    return _lvMovie.lock();
}

void LVMovieMediaHelper::setLVMovie(const std::shared_ptr<LVMovie>& movie)
{
    std::scoped_lock lock(_mutex);
    _lvMovie = movie;
}

std::shared_ptr<LVMovieDelegate> LVMovieMediaHelper::delegate()
{
    std::scoped_lock lock(_mutex);
    return _delegate.lock();
}

void LVMovieMediaHelper::setDelegate(const std::shared_ptr<LVMovieDelegate>& delegate)
{
    std::scoped_lock lock(_mutex);
    _delegate = delegate;
}

// Copying

std::shared_ptr<LVMovieMediaHelper> LVMovieMediaHelper::deepCopyForParent(const std::shared_ptr<LVMovie>& parent)
{
    // A null copy is passed on to the caller and the deep step is skipped. The copy pulls its
    // state from the original, so the hook runs on the copy with this helper as its argument.
    auto copy = copyForParent(parent);
    if (copy)
        copy->copyDeepStateFromMediaHelper(*this);
    return copy;
}

void LVMovieMediaHelper::copyRenderingStateFromMediaHelper(LVMovieMediaHelper& old)
{
    // The loop walks a list of its own, so it can remove from `old` as it goes. Removing before
    // adding keeps a consumer from sitting in both fan-outs at once, and the NoNotify forms keep
    // the hand-over from posting change notifications.
    for (const auto& consumer : old.imageConsumers()) {
        old.removeImageConsumerNoNotify(consumer, false);
        addImageConsumerNoNotify(consumer);
    }
}

// Attributes

AttributeKeys LVMovieMediaHelper::_readableAttributeKeysForVisibility(std::uint64_t visibility) const
{
    auto keys = AttributeTable::ofMovies().keys(Access::Get, visibility, openedForPlayback());
    // Keeps the helper itself out of bulk reads such as movieAttributesForVisibility. A direct
    // attributeForKey does not pass this filter.
    keys.erase(LVMovieMediaHelperAttribute);
    return keys;
}

AttributeKeys LVMovieMediaHelper::_writableAttributeKeysForVisibility(std::uint64_t visibility) const
{
    return AttributeTable::ofMovies().keys(Access::Set, visibility, openedForPlayback());
}

Dictionary LVMovieMediaHelper::movieAttributesForVisibility(
    std::uint64_t visibility, bool requiresChangeNotification, const Value& nilMarker)
{
    Dictionary attributes;
    for (auto key : _readableAttributeKeysForVisibility(visibility)) {
        // The keys come from this same table, so the result of find() is used without a check.
        // Attributes whose entry names no did-change notification are skipped when the caller
        // wants just those it can observe.
        if (requiresChangeNotification && AttributeTable::ofMovies().find(key)->didChangeNotificationName.empty())
            continue;
        Value value = attributeForKey(key);
        attributes.set(key, value.isNil() ? nilMarker : value);
    }
    return attributes;
}

void LVMovieMediaHelper::setMovieAttributes(const Dictionary& attributes)
{
    for (const auto& [key, value] : attributes)
        setAttribute(value, key);
}

Value LVMovieMediaHelper::attributeForKey(std::string_view key) { return LVMovieAttributesGetAttribute(*this, key); }
void LVMovieMediaHelper::setAttribute(const Value& value, std::string_view key)
{
    LVMovieAttributesSetAttribute(*this, key, value);
}

// The first pass copies exact matches from the table. The second translates each annotation key
// but accepts just publisher and location, and overwrites what the first pass put there. If "©pub"
// holds A, and another key holds B and is the one that translates to the publisher key, the result
// has B as publisher.
Dictionary LVMovieMediaHelper::commonMetadataForLVAnnotations(const Dictionary& annotations)
{
    constexpr std::pair<std::string_view, std::string_view> commonKeys[] = {
        {"name", LVMetadataCommonKeyTitle},
        {"keyw", LVMetadataCommonKeySubject},
        {"desc", LVMetadataCommonKeyDescription},
        {"cdat", LVMetadataCommonKeyCreationDate},
        {"genr", LVMetadataCommonKeyType},
        {"orif", LVMetadataCommonKeyFormat},
        {"oris", LVMetadataCommonKeySource},
        {"cprt", LVMetadataCommonKeyCopyrights},
        {"albm", LVMetadataCommonKeyAlbumName},
        {"auth", LVMetadataCommonKeyAuthor},
        {"arts", LVMetadataCommonKeyArtist},
        {"artw", LVMetadataCommonKeyArtwork},
        {"©ope", LVMetadataCommonKeyContributor},
        {"©pub", LVMetadataCommonKeyPublisher},
        {"@xyz", LVMetadataCommonKeyLocation},
    };
    Dictionary common;
    for (auto [annotationKey, commonKey] : commonKeys) {
        if (annotations.contains(annotationKey))
            common.set(commonKey, annotations[annotationKey]);
    }
    for (const auto& [key, value] : annotations) {
        // A key without a translation gives an empty optional, which equals neither constant, so
        // the dereference below is reached with a value. If two annotations translate alike, the
        // one visited last wins.
        auto commonKey = LVCommonKeyFromKestraneMetadataKey(key);
        if (commonKey == LVMetadataCommonKeyPublisher || commonKey == LVMetadataCommonKeyLocation)
            common.set(*commonKey, value);
    }
    return common;
}

// Undo

std::shared_ptr<ZKUndoManager> LVMovieMediaHelper::undoManager()
{
    std::scoped_lock lock(_mutex);
    return _undoManager;
}

void LVMovieMediaHelper::setUndoManager(const std::shared_ptr<ZKUndoManager>& manager)
{
    std::scoped_lock lock(_mutex);
    _undoManager = manager;
}

Dictionary LVMovieMediaHelper::undoAttributes()
{
    std::scoped_lock lock(_mutex);
    return _undoAttributes;
}

void LVMovieMediaHelper::setUndoAttributes(const Dictionary& attributes)
{
    std::scoped_lock lock(_mutex);
    _undoAttributes = attributes;
}

// Notifications

std::shared_ptr<LVMovie> LVMovieMediaHelper::movieToPostFor() const
{
    return isMediaHelperForParentMovie() ? lvMovie() : nullptr;
}

void LVMovieMediaHelper::postMovieNotificationName(std::string_view name, Dictionary userInfo)
{
    if (auto movie = movieToPostFor())
        ZKNotificationCenter::defaultCenter().postNotificationName(name, std::move(movie), std::move(userInfo));
}

void LVMovieMediaHelper::postMovieNotificationName(
    std::string_view name, Dictionary userInfo, ZKThread& thread, bool delays)
{
    if (thread.isCurrent() && !delays)
        return postMovieNotificationName(name, std::move(userInfo));
    // The movie is held only weakly, so that an engine's thread is never the one to destroy it.
    std::unique_lock lock(_mutex);
    // Built under the lock because it copies `_lvMovie`. The closure outlives this call, so it
    // owns the name as a string instead of keeping the view. The movie is fixed here: a later
    // setLVMovie does not redirect a posting already scheduled.
    auto post = [held = _lvMovie, name = std::string(name), userInfo = std::move(userInfo)] {
        if (auto movie = held.lock())
            ZKNotificationCenter::defaultCenter().postNotificationName(name, std::move(movie), userInfo);
    };
    lock.unlock();
    // Installation is tested when the posting is scheduled, not when it runs; by then just the
    // movie's being alive counts.
    if (isMediaHelperForParentMovie())
        thread.perform(std::move(post), notificationModes());
}

std::vector<std::string_view> LVMovieMediaHelper::notificationModes()
{
    return {ZKRunLoopCommonModes, "dockmsg-mode", "_ZKMoveTimerRunLoopMode"};
}

void LVMovieMediaHelper::enqueueMovieNotificationName(std::string_view name)
{
    if (auto movie = movieToPostFor())
        ZKNotificationQueue::defaultQueue().enqueueNotification(
            {std::string(name), movie}, ZKNotificationQueue::PostingStyle::Now);
}

// Frames

std::shared_ptr<LVImageConsumerFanOut> LVMovieMediaHelper::_imageConsumerFanOut()
{
    std::scoped_lock lock(_mutex);
    // Test and creation share one lock, so two threads that ask first at the same moment get the
    // same fan-out. After invalidate() a new one is made, while a caller that kept the old pointer
    // goes on feeding the old one.
    if (!_fanOut)
        _fanOut = std::make_shared<LVImageConsumerFanOut>();
    return _fanOut;
}

std::vector<std::shared_ptr<LVImageConsumer>> LVMovieMediaHelper::imageConsumers()
{
    return _imageConsumerFanOut()->imageConsumers();
}

void LVMovieMediaHelper::addImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer)
{
    // Both notifications go out on the calling thread around the change, whether or not the list
    // of consumers really changes.
    postMovieNotificationName(LVMovieImageConsumersWillChangeNotification);
    addImageConsumerNoNotify(consumer);
    postMovieNotificationName(LVMovieImageConsumersDidChangeNotification);
}

void LVMovieMediaHelper::removeImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer, bool flush)
{
    postMovieNotificationName(LVMovieImageConsumersWillChangeNotification);
    removeImageConsumerNoNotify(consumer, flush);
    postMovieNotificationName(LVMovieImageConsumersDidChangeNotification);
}

void LVMovieMediaHelper::addImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer)
{
    _imageConsumerFanOut()->addImageConsumer(consumer);
}

void LVMovieMediaHelper::removeImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer, bool flush)
{
    _imageConsumerFanOut()->removeImageConsumer(consumer, flush);
}

// Defaults that are made of other answers

std::shared_ptr<ZKImage> LVMovieMediaHelper::frameImageAtTime(LVTime time)
{
    // An override of the longer form must accept the null `error` that it gets from here. The cast
    // gives null for an empty result and for an object that is not a ZKImage.
    return std::dynamic_pointer_cast<ZKImage>(frameImageAtTime(time, {}, nullptr));
}

std::shared_ptr<ZKAffineTransform> LVMovieMediaHelper::preferredTransform()
{
    return ZKAffineTransformFromMatrixRecord(originalMovieMatrix());
}
std::optional<ZKColor> LVMovieMediaHelper::visualBackgroundColor()
{
    return initial<std::optional<ZKColor>>(LVMovieVisualBackgroundColorAttribute);
}
std::optional<ZKColor> LVMovieMediaHelper::visualMovieBoxBackgroundColor()
{
    return initial<std::optional<ZKColor>>(LVMovieVisualMovieBoxBackgroundColorAttribute);
}
std::shared_ptr<LVDataReference> LVMovieMediaHelper::initialDataReference()
{
    return initial<std::shared_ptr<LVDataReference>>(LVMovieDataReferenceAttribute);
}

std::shared_ptr<LVTrack> LVMovieMediaHelper::insertSegmentOfTrack(
    const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time)
{
    // Without a target nothing is inserted and the caller gets null, which is what happens until
    // an engine overrides targetTrackForInsertFromTrack.
    auto target = targetTrackForInsertFromTrack(source);
    if (target)
        target->insertSegmentOfTrack(source, range, time);
    return target;
}

std::shared_ptr<LVTrack> LVMovieMediaHelper::insertSegmentOfTrack(
    const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange)
{
    auto target = targetTrackForInsertFromTrack(source);
    if (target)
        target->insertSegmentOfTrack(source, range, scaledRange);
    return target;
}

std::shared_ptr<LVTrack> LVMovieMediaHelper::trackByInsertingSegmentOfTrack(
    const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time)
{
    return insertSegmentOfTrack(source, range, time);
}

std::shared_ptr<LVTrack> LVMovieMediaHelper::trackByInsertingSegmentOfTrack(
    const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange)
{
    return insertSegmentOfTrack(source, range, scaledRange);
}

} // namespace lumavex
