#pragma once

#include <lumavex/platform/authoring/SRAssetReaderTrackOutput.h>
#include <lumavex/platform/authoring/SRURLAsset.h>

namespace lumavex {

enum SRAssetReaderStatus : std::int64_t {
    SRAssetReaderStatusUnknown = 0,
    SRAssetReaderStatusReading = 1,
    SRAssetReaderStatusCompleted = 2,
    SRAssetReaderStatusFailed = 3,
    SRAssetReaderStatusCancelled = 4,
};

/// Reads the samples of some tracks of an asset, through one output each. Outputs are added before
/// reading starts; then each may be read on its own thread. Its status is Completed once every
/// output has given its last buffer.
class SRAssetReader : public std::enable_shared_from_this<SRAssetReader> {
public:
    /// Fails for an asset that has no tracks, with the asset's error.
    [[nodiscard]] static std::shared_ptr<SRAssetReader> assetReaderWithAsset(
        std::shared_ptr<SRURLAsset> asset, std::shared_ptr<ZKError>* error = nullptr);

    [[nodiscard]] const std::shared_ptr<SRURLAsset>& asset() const { return _asset; }

    /// Only before reading, and only for a track of this reader's asset that no output reads yet.
    [[nodiscard]] bool canAddOutput(const std::shared_ptr<SRAssetReaderTrackOutput>& output) const;
    /// Throws `ZKException` (ZKInvalidArgumentException) where `canAddOutput` says no.
    void addOutput(std::shared_ptr<SRAssetReaderTrackOutput> output);

    /// The span of the asset's timeline to read; all of it unless set before reading.
    [[nodiscard]] TLTimeRange timeRange() const;
    void setTimeRange(TLTimeRange range);

    /// False, with the status Failed and an error, when some output can't be read: a reference to a
    /// missing file, a codec without a decoder. Only once.
    bool startReading();
    /// Outputs give nothing more. Any thread.
    void cancelReading();

    [[nodiscard]] SRAssetReaderStatus status() const;
    [[nodiscard]] std::shared_ptr<ZKError> error() const;

    explicit SRAssetReader(std::shared_ptr<SRURLAsset> asset);

private:
    friend class SRAssetReaderTrackOutput;
    /// Called by an output at its end, and on a failure to read.
    void outputFinished(const std::shared_ptr<ZKError>& failure);

    std::shared_ptr<SRURLAsset> _asset;
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<SRAssetReaderTrackOutput>> _outputs;
    std::optional<TLTimeRange> _range;
    SRAssetReaderStatus _status = SRAssetReaderStatusUnknown;
    std::shared_ptr<ZKError> _error;
    std::size_t _finishedCount = 0;
};

} // namespace lumavex
