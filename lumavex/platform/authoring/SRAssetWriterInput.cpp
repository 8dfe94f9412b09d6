/*
 * Takes samples from the caller, either appended directly or by a block that is run again and
 * again on the caller's queue, and passes them to the writer, through an encoder if the input has
 * settings. Feeding begins once the writer has started and lasts while `wantsData` holds; each
 * pass of `pump` queues the next. `_feedMutex` keeps appending and finishing apart, so the encoder
 * sees one call at a time, while `_mutex` guards the link to the writer, the feeding and the track
 * properties. Finishing drains the encoder into the writer.
 */
#include <lumavex/platform/authoring/Locked.h>
#include <lumavex/platform/authoring/SRAssetWriter.h>
#include <lumavex/platform/authoring/SRInputEncoder.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {
namespace {

/// How long a block that appended nothing waits before it is asked again.
constexpr double idleRetrySeconds = 0.002;

} // namespace

struct SRAssetWriterInput::Feeding {
    std::shared_ptr<DispatchQueue> queue;
    std::function<void()> block;
    std::function<void()> stopped;
    // Lets one chain of passes start, though both the writer's start and a new request may try.
    std::atomic<bool> isStarted = false;
    std::atomic<bool> isStopped = false;
};

// The blocks go, as they often hold the input that holds them.
void SRAssetWriterInput::stopFeeding(Feeding& feeding)
{
    // The exchange lets one caller through, so `stopped` runs at most once.
    if (feeding.isStopped.exchange(true))
        return;
    // Moved out first, so that the feeding holds neither function by the time the callback runs.
    auto stopped = std::move(feeding.stopped);
    feeding.block = nullptr;
    if (stopped)
        stopped();
}

std::shared_ptr<SRAssetWriterInput> SRAssetWriterInput::assetWriterInputWithMediaType(
    std::string_view mediaType, std::optional<Dictionary> outputSettings)
{
    auto input = std::make_shared<SRAssetWriterInput>(std::string(mediaType), std::move(outputSettings));
    // Without settings there is no encoder, and buffers go to the writer as they come.
    if (input->_settings)
        input->_encoder = SRInputEncoder::make(mediaType, *input->_settings);
    return input;
}

SRAssetWriterInput::SRAssetWriterInput(std::string mediaType, std::optional<Dictionary> settings)
    : _mediaType(std::move(mediaType))
    , _settings(std::move(settings))
    , _properties(std::make_unique<Properties>())
{
}

SRAssetWriterInput::~SRAssetWriterInput() = default;

SRAssetWriterInput::Properties SRAssetWriterInput::properties() const { return locked(_mutex, *_properties); }

bool SRAssetWriterInput::wantsData() const
{
    auto writer = locked(_mutex, _writer).lock();
    return writer && !_isFinished && writer->status() == SRAssetWriterStatusWriting;
}

bool SRAssetWriterInput::isReadyForMoreMediaData() const { return wantsData(); }

bool SRAssetWriterInput::appendSampleBuffer(const TLSampleBuffer& buffer)
{
    // Held until the samples are with the writer, so their order is kept and `markAsFinished`
    // can't drain the encoder in the middle of an append.
    std::lock_guard feeding(_feedMutex);
    auto writer = locked(_mutex, _writer).lock();
    if (!writer || _isFinished)
        return false;
    // Counts attempts, including failed ones; `pump` compares it to tell whether a block did
    // anything.
    ++_appendCount;
    if (!_encoder || SRSampleBufferIsEmptyMedia(buffer))
        return writer->append(*this, buffer);
    if (writer->status() != SRAssetWriterStatusWriting)
        return false;
    std::vector<TLSampleBuffer> encoded;
    std::shared_ptr<ZKError> error;
    if (!_encoder->encode(buffer, mediaTimeScale(), encoded, &error)) {
        writer->fail(error);
        return false;
    }
    // The encoder may return nothing for a buffer, which still counts as success.
    for (const TLSampleBuffer& sample : encoded)
        if (!writer->append(*this, sample))
            return false;
    return true;
}

void SRAssetWriterInput::requestMediaDataWhenReadyOnQueue(
    std::shared_ptr<DispatchQueue> queue, std::function<void()> block, std::function<void()> stopped)
{
    auto feeding = std::make_shared<Feeding>();
    feeding->queue = std::move(queue);
    feeding->block = std::move(block);
    feeding->stopped = std::move(stopped);
    // Stored before the status is read: if the writer starts in between, either `startWriting`
    // finds this feeding or the check below sees the new status. A feeding that was already
    // running notices the replacement on its next pass and stops.
    setLocked(_mutex, _feeding, feeding);
    auto writer = locked(_mutex, _writer).lock();
    if (writer && writer->status() != SRAssetWriterStatusUnknown)
        startFeeding();
}

void SRAssetWriterInput::startFeeding()
{
    auto feeding = locked(_mutex, _feeding);
    if (feeding && !feeding->isStarted.exchange(true))
        pump(feeding);
}

void SRAssetWriterInput::pump(const std::shared_ptr<Feeding>& feeding)
{
    // The queue holds the input weakly, so a waiting pass doesn't keep it alive, but it holds the
    // feeding strongly so that `stopped` can still be called when the input is gone.
    feeding->queue->async([weak = weak_from_this(), feeding] {
        auto self = weak.lock();
        if (self && self->wantsData() && locked(self->_mutex, self->_feeding) == feeding) {
            std::uint64_t before = self->_appendCount;
            if (feeding->block)
                feeding->block();
            if (self->wantsData()) {
                // A block that appended is queued again at once; one that had nothing waits 0.002
                // s, so an idle source doesn't keep the queue spinning. Queuing anew instead of
                // looping lets other work on the queue run in between.
                if (self->_appendCount != before)
                    return self->pump(feeding);
                return feeding->queue->after(idleRetrySeconds, [weak, feeding] {
                    if (auto again = weak.lock())
                        again->pump(feeding);
                    else
                        stopFeeding(*feeding);
                });
            }
        }
        stopFeeding(*feeding);
    });
}

void SRAssetWriterInput::markAsFinished()
{
    std::lock_guard feeding(_feedMutex);
    // Set under `_feedMutex`, so an append in progress completes first and later ones are refused.
    if (_isFinished.exchange(true))
        return;
    auto writer = locked(_mutex, _writer).lock();
    if (!_encoder || !writer || writer->status() != SRAssetWriterStatusWriting)
        return;
    std::vector<TLSampleBuffer> encoded;
    std::shared_ptr<ZKError> error;
    if (!_encoder->finish(encoded, &error))
        return writer->fail(error);
    // Goes straight to the writer, because `appendSampleBuffer` would refuse a finished input and
    // lock `_feedMutex` a second time.
    for (const TLSampleBuffer& sample : encoded)
        if (!writer->append(*this, sample))
            return;
}

void SRAssetWriterInput::setLanguageCode(std::string_view language)
{
    setLocked(_mutex, _properties->language, std::string(language));
}
void SRAssetWriterInput::setExtendedLanguageTag(std::string_view tag)
{
    setLocked(_mutex, _properties->extendedLanguage, std::string(tag));
}
void SRAssetWriterInput::setMetadata(Metadata metadata)
{
    setLocked(_mutex, _properties->metadata, std::move(metadata));
}
void SRAssetWriterInput::setLayer(std::int16_t layer) { setLocked(_mutex, _properties->layer, layer); }
void SRAssetWriterInput::setMarksOutputTrackAsEnabled(bool enabled)
{
    setLocked(_mutex, _properties->isEnabled, enabled);
}
std::int32_t SRAssetWriterInput::mediaTimeScale() const { return locked(_mutex, _properties->timescale); }
void SRAssetWriterInput::setMediaTimeScale(std::int32_t timescale)
{
    // Negative values become zero, which makes the writer take the scale of the first decode time,
    // or 600 if that has none.
    setLocked(_mutex, _properties->timescale, std::max(timescale, 0));
}
void SRAssetWriterInput::setPreferredVolume(float volume) { setLocked(_mutex, _properties->volume, volume); }

bool SRAssetWriterInput::canAddTrackAssociationWithTrackOfInput(
    const std::shared_ptr<SRAssetWriterInput>& input, std::string_view associationType) const
{
    if (!input || input.get() == this || SRTetrakindFromMediaType(associationType) == 0)
        return false;
    auto mine = locked(_mutex, _writer).lock();
    auto theirs = locked(input->_mutex, input->_writer).lock();
    // Relies on the order of the status values: only Unknown and Writing are at or below Writing.
    // Both inputs must belong to the same living writer.
    return mine && mine == theirs && mine->status() <= SRAssetWriterStatusWriting;
}

void SRAssetWriterInput::addTrackAssociationWithTrackOfInput(
    const std::shared_ptr<SRAssetWriterInput>& input, std::string_view associationType)
{
    if (!canAddTrackAssociationWithTrackOfInput(input, associationType))
        throw ZKException(ZKInvalidArgumentException, "The track association can't be added.");
    std::lock_guard lock(_mutex);
    _properties->associations.emplace_back(input, std::string(associationType));
}

std::shared_ptr<SRAssetWriterInputGroup> SRAssetWriterInputGroup::assetWriterInputGroupWithInputs(
    std::vector<std::shared_ptr<SRAssetWriterInput>> inputs, std::shared_ptr<SRAssetWriterInput> defaultInput)
{
    // Nothing is checked here; `canAddInputGroup` judges the group when it is added to a writer.
    return std::make_shared<SRAssetWriterInputGroup>(std::move(inputs), std::move(defaultInput));
}

SRAssetWriterInputGroup::SRAssetWriterInputGroup(
    std::vector<std::shared_ptr<SRAssetWriterInput>> inputs, std::shared_ptr<SRAssetWriterInput> defaultInput)
    : _inputs(std::move(inputs))
    , _default(std::move(defaultInput))
{
}

} // namespace lumavex
