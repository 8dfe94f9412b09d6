#include <lumavex/platform/authoring/SRAssetReader.h>

namespace lumavex {

class SRTrackSampleSource {
public:
    virtual ~SRTrackSampleSource() = default;
};

std::shared_ptr<SRAssetReaderTrackOutput> SRAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
    std::shared_ptr<SRAssetTrack> track, std::optional<Dictionary> outputSettings)
{
    if (!track || !track->asset())
        return nullptr;
    return std::make_shared<SRAssetReaderTrackOutput>(std::move(track), std::move(outputSettings));
}

SRAssetReaderTrackOutput::SRAssetReaderTrackOutput(
    std::shared_ptr<SRAssetTrack> track, std::optional<Dictionary> settings)
    : _track(std::move(track))
    , _settings(std::move(settings))
{
}

SRAssetReaderTrackOutput::~SRAssetReaderTrackOutput() = default;

bool SRAssetReaderTrackOutput::start(
    std::shared_ptr<SRAssetReader> reader, TLTimeRange range, std::shared_ptr<ZKError>* error)
{
    (void)range;
    (void)error;
    std::lock_guard lock(_mutex);
    _reader = reader;
    return true;
}

std::optional<TLSampleBuffer> SRAssetReaderTrackOutput::copyNextSampleBuffer()
{
    std::shared_ptr<SRAssetReader> reader;
    {
        std::lock_guard lock(_mutex);
        reader = _reader.lock();
        if (!reader || _isFinished)
            return std::nullopt;
        _isFinished = true;
    }
    reader->outputFinished(nullptr);
    return std::nullopt;
}

} // namespace lumavex
