#include <lumavex/platform/authoring/SRAssetWriter.h>
#include <lumavex/platform/base/ZKException.h>

#include <algorithm>

namespace lumavex {

struct SRAssetWriter::Recording { };

std::optional<MovieFileType> SRMovieFileTypeForFileType(std::string_view fileType)
{
    if (fileType == SRFileTypeKestraneMovie)
        return MovieFileType::MOV;
    if (fileType == SRFileTypeMPEG4)
        return MovieFileType::MP4;
    if (fileType == SRFileTypeM4V)
        return MovieFileType::M4V;
    if (fileType == SRFileTypeM4A)
        return MovieFileType::M4A;
    if (fileType == SRFileType3GPP)
        return MovieFileType::ThreeGP;
    return std::nullopt;
}

std::shared_ptr<SRAssetWriter> SRAssetWriter::assetWriterWithURL(
    const ZKURL& outputURL, std::string_view fileType, std::shared_ptr<ZKError>* error)
{
    auto type = SRMovieFileTypeForFileType(fileType);
    if (!outputURL.isFileURL() || !type) {
        if (error)
            *error = ZKError::errorWithStatus(errInvalidArgument, "The writer takes a file URL and a movie file type.");
        return nullptr;
    }
    return std::make_shared<SRAssetWriter>(outputURL, std::string(fileType), *type);
}

SRAssetWriter::SRAssetWriter(ZKURL url, std::string fileType, MovieFileType type)
    : _url(std::move(url))
    , _fileType(std::move(fileType))
    , _type(type)
{
}

SRAssetWriter::~SRAssetWriter() = default;

Metadata SRAssetWriter::metadata() const
{
    std::lock_guard lock(_mutex);
    return _metadata;
}
void SRAssetWriter::setMetadata(Metadata metadata)
{
    std::lock_guard lock(_mutex);
    _metadata = std::move(metadata);
}
std::int32_t SRAssetWriter::movieTimeScale() const
{
    std::lock_guard lock(_mutex);
    return _timescale;
}
void SRAssetWriter::setMovieTimeScale(std::int32_t timescale)
{
    std::lock_guard lock(_mutex);
    if (timescale > 0)
        _timescale = timescale;
}
double SRAssetWriter::preferredRate() const
{
    std::lock_guard lock(_mutex);
    return _preferredRate;
}
void SRAssetWriter::setPreferredRate(double rate)
{
    std::lock_guard lock(_mutex);
    _preferredRate = rate;
}
float SRAssetWriter::preferredVolume() const
{
    std::lock_guard lock(_mutex);
    return _preferredVolume;
}
void SRAssetWriter::setPreferredVolume(float volume)
{
    std::lock_guard lock(_mutex);
    _preferredVolume = volume;
}
MovieMatrix SRAssetWriter::preferredTransform() const
{
    std::lock_guard lock(_mutex);
    return _transform;
}
void SRAssetWriter::setPreferredTransform(const MovieMatrix& transform)
{
    std::lock_guard lock(_mutex);
    _transform = transform;
}

bool SRAssetWriter::canAddInput(const std::shared_ptr<SRAssetWriterInput>& input) const
{
    if (!input || SRTetrakindFromMediaType(input->mediaType()) == 0)
        return false;
    std::lock_guard lock(_mutex);
    std::lock_guard inputLock(input->_mutex);
    return _status == SRAssetWriterStatusUnknown && !input->_writer.lock();
}

void SRAssetWriter::addInput(std::shared_ptr<SRAssetWriterInput> input)
{
    if (!canAddInput(input))
        throw ZKException(ZKInvalidArgumentException, "The input can't be added to this writer.");
    std::lock_guard lock(_mutex);
    {
        std::lock_guard inputLock(input->_mutex);
        input->_writer = weak_from_this();
        input->_index = _inputs.size();
    }
    _inputs.push_back(std::move(input));
}

std::vector<std::shared_ptr<SRAssetWriterInput>> SRAssetWriter::inputs() const
{
    std::lock_guard lock(_mutex);
    return _inputs;
}

bool SRAssetWriter::canAddInputGroup(const std::shared_ptr<SRAssetWriterInputGroup>& group) const
{
    std::lock_guard lock(_mutex);
    if (!group || _status != SRAssetWriterStatusUnknown || group->inputs().empty())
        return false;
    auto isMine = [&](const auto& input) { return std::find(_inputs.begin(), _inputs.end(), input) != _inputs.end(); };
    auto isGrouped = [&](const auto& input) {
        return std::any_of(_groups.begin(), _groups.end(), [&](const auto& other) {
            return std::find(other->inputs().begin(), other->inputs().end(), input) != other->inputs().end();
        });
    };
    if (group->defaultInput()
        && std::find(group->inputs().begin(), group->inputs().end(), group->defaultInput()) == group->inputs().end())
        return false;
    return std::all_of(group->inputs().begin(), group->inputs().end(),
        [&](const auto& input) { return isMine(input) && !isGrouped(input); });
}

void SRAssetWriter::addInputGroup(std::shared_ptr<SRAssetWriterInputGroup> group)
{
    if (!canAddInputGroup(group))
        throw ZKException(ZKInvalidArgumentException, "The input group can't be added to this writer.");
    std::lock_guard lock(_mutex);
    _groups.push_back(std::move(group));
}

std::vector<std::shared_ptr<SRAssetWriterInputGroup>> SRAssetWriter::inputGroups() const
{
    std::lock_guard lock(_mutex);
    return _groups;
}

bool SRAssetWriter::startWriting()
{
    fail(ZKError::errorWithStatus(errUnsupported, "Writing isn't there yet."));
    return false;
}

void SRAssetWriter::startSessionAtSourceTime(TLTime start) { (void)start; }

void SRAssetWriter::endSessionAtSourceTime(TLTime end) { (void)end; }

void SRAssetWriter::finishWritingWithCompletionHandler(std::function<void()> handler)
{
    if (handler)
        handler();
}

void SRAssetWriter::cancelWriting()
{
    std::lock_guard lock(_mutex);
    _status = SRAssetWriterStatusCancelled;
}

SRAssetWriterStatus SRAssetWriter::status() const
{
    std::lock_guard lock(_mutex);
    return _status;
}

std::shared_ptr<ZKError> SRAssetWriter::error() const
{
    std::lock_guard lock(_mutex);
    return _error;
}

bool SRAssetWriter::append(SRAssetWriterInput& input, const TLSampleBuffer& buffer)
{
    (void)input;
    (void)buffer;
    return false;
}

void SRAssetWriter::fail(std::shared_ptr<ZKError> error)
{
    std::lock_guard lock(_mutex);
    _status = SRAssetWriterStatusFailed;
    _error = std::move(error);
}

void SRAssetWriter::stopFeeding() { }

bool SRAssetWriter::isAhead(const SRAssetWriterInput& input) const
{
    (void)input;
    return false;
}

bool SRAssetWriter::writeDestination(std::shared_ptr<ZKError>* error)
{
    (void)error;
    return false;
}

} // namespace lumavex
