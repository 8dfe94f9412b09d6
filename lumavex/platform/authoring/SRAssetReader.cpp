/*
 * Runs the reading of an asset's tracks as a small state machine whose status, error and list of
 * outputs are guarded by one mutex. Outputs and the time range are set while the status is
 * Unknown; startReading moves it to Reading and starts each output. From then on the outputs are
 * pulled by their callers, check the status before each buffer, and report their end through
 * outputFinished. Completed, Failed and Cancelled are final, so a reader serves for one pass.
 */
#include <lumavex/platform/authoring/Locked.h>
#include <lumavex/platform/authoring/SRAssetReader.h>
#include <lumavex/platform/base/ZKException.h>

#include <algorithm>

namespace lumavex {

std::shared_ptr<SRAssetReader> SRAssetReader::assetReaderWithAsset(
    std::shared_ptr<SRURLAsset> asset, std::shared_ptr<ZKError>* error)
{
    if (!asset || asset->tracks().empty()) {
        if (error)
            *error = asset && asset->error() ? asset->error()
                                             : ZKError::errorWithStatus(errInvalidArgument, "The asset has no tracks.");
        return nullptr;
    }
    // The reader has to be owned by a shared_ptr, because startReading calls shared_from_this.
    return std::make_shared<SRAssetReader>(std::move(asset));
}

SRAssetReader::SRAssetReader(std::shared_ptr<SRURLAsset> asset)
    : _asset(std::move(asset))
{
}

bool SRAssetReader::canAddOutput(const std::shared_ptr<SRAssetReaderTrackOutput>& output) const
{
    std::lock_guard lock(_mutex);
    if (!output || _status != SRAssetReaderStatusUnknown)
        return false;
    auto asset = output->track()->asset();
    // A track whose asset is gone gives null here and is refused as well.
    if (asset != _asset)
        return false;
    return std::none_of(_outputs.begin(), _outputs.end(),
        [&](const auto& other) { return other == output || other->track()->trackID() == output->track()->trackID(); });
}

void SRAssetReader::addOutput(std::shared_ptr<SRAssetReaderTrackOutput> output)
{
    // Called before locking, since canAddOutput takes the same mutex, which isn't recursive.
    if (!canAddOutput(output))
        throw ZKException(ZKInvalidArgumentException, "The output can't be added to this reader.");
    std::lock_guard lock(_mutex);
    _outputs.push_back(std::move(output));
}

TLTimeRange SRAssetReader::timeRange() const
{
    std::lock_guard lock(_mutex);
    return _range.value_or(TLTimeRange {kTLTimeZero, kTLTimePositiveInfinity});
}

void SRAssetReader::setTimeRange(TLTimeRange range)
{
    std::lock_guard lock(_mutex);
    // Once reading has started or been cancelled, a new range is ignored without an error.
    if (_status == SRAssetReaderStatusUnknown)
        _range = range;
}

bool SRAssetReader::startReading()
{
    std::vector<std::shared_ptr<SRAssetReaderTrackOutput>> outputs;
    TLTimeRange range = timeRange();
    {
        std::lock_guard lock(_mutex);
        if (_status != SRAssetReaderStatusUnknown)
            return false;
        _status = SRAssetReaderStatusReading;
        outputs = _outputs;
    }
    // The mutex is free during these calls. An output holds its own mutex while it asks for the
    // reader's status, so taking the two in the opposite order here could deadlock.
    for (const auto& output : outputs) {
        std::shared_ptr<ZKError> failure;
        if (!output->start(shared_from_this(), range, &failure)) {
            std::lock_guard lock(_mutex);
            // Outputs already started need no undoing: they give nothing once the status isn't
            // Reading.
            _status = SRAssetReaderStatusFailed;
            _error = failure;
            return false;
        }
    }
    std::lock_guard lock(_mutex);
    // Without outputs nothing would ever call outputFinished, so the reader completes here.
    if (_outputs.empty())
        _status = SRAssetReaderStatusCompleted;
    return _status == SRAssetReaderStatusReading || _status == SRAssetReaderStatusCompleted;
}

void SRAssetReader::cancelReading()
{
    std::lock_guard lock(_mutex);
    // A buffer that an output is already fetching is still delivered; the next call gives nothing.
    if (_status == SRAssetReaderStatusUnknown || _status == SRAssetReaderStatusReading)
        _status = SRAssetReaderStatusCancelled;
}

SRAssetReaderStatus SRAssetReader::status() const { return locked(_mutex, _status); }

std::shared_ptr<ZKError> SRAssetReader::error() const { return locked(_mutex, _error); }

void SRAssetReader::outputFinished(const std::shared_ptr<ZKError>& failure)
{
    std::lock_guard lock(_mutex);
    // The first outcome stands: a late report can't replace a cancellation or an earlier error.
    if (_status != SRAssetReaderStatusReading)
        return;
    if (failure) {
        _status = SRAssetReaderStatusFailed;
        _error = failure;
        return;
    }
    // With three outputs, the first two reports leave the status at Reading and the third
    // completes it.
    if (++_finishedCount == _outputs.size())
        _status = SRAssetReaderStatusCompleted;
}

} // namespace lumavex
