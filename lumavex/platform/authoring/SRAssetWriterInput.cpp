#include <lumavex/platform/authoring/SRAssetWriter.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {

struct SRAssetWriterInput::Properties {
    std::string language = "und";
    std::string extendedLanguage;
    Metadata metadata;
    std::int16_t layer = 0;
    bool isEnabled = true;
    std::int32_t timescale = 0;
    float volume = 1;
    std::optional<DWSize> size;
    MovieMatrix matrix;
    std::vector<std::pair<std::weak_ptr<SRAssetWriterInput>, std::string>> associations;
};

struct SRAssetWriterInput::Feeding {
    std::shared_ptr<DispatchQueue> queue;
    std::function<void()> block;
    std::function<void()> stopped;
};

class SRInputEncoder {
public:
    virtual ~SRInputEncoder() = default;
};

std::shared_ptr<SRAssetWriterInput> SRAssetWriterInput::assetWriterInputWithMediaType(
    std::string_view mediaType, std::optional<Dictionary> outputSettings)
{
    return std::make_shared<SRAssetWriterInput>(std::string(mediaType), std::move(outputSettings));
}

SRAssetWriterInput::SRAssetWriterInput(std::string mediaType, std::optional<Dictionary> settings)
    : _mediaType(std::move(mediaType))
    , _settings(std::move(settings))
    , _properties(std::make_unique<Properties>())
{
}

SRAssetWriterInput::~SRAssetWriterInput() = default;

bool SRAssetWriterInput::isReadyForMoreMediaData() const { return false; }

bool SRAssetWriterInput::appendSampleBuffer(const TLSampleBuffer& buffer)
{
    (void)buffer;
    return false;
}

void SRAssetWriterInput::requestMediaDataWhenReadyOnQueue(
    std::shared_ptr<DispatchQueue> queue, std::function<void()> block, std::function<void()> stopped)
{
    std::lock_guard lock(_mutex);
    _feeding = std::make_shared<Feeding>(Feeding {std::move(queue), std::move(block), std::move(stopped)});
}

void SRAssetWriterInput::markAsFinished()
{
    std::lock_guard lock(_mutex);
    _isFinished = true;
}

std::string SRAssetWriterInput::languageCode() const
{
    std::lock_guard lock(_mutex);
    return _properties->language;
}
void SRAssetWriterInput::setLanguageCode(std::string_view language)
{
    std::lock_guard lock(_mutex);
    _properties->language = language;
}
std::string SRAssetWriterInput::extendedLanguageTag() const
{
    std::lock_guard lock(_mutex);
    return _properties->extendedLanguage;
}
void SRAssetWriterInput::setExtendedLanguageTag(std::string_view tag)
{
    std::lock_guard lock(_mutex);
    _properties->extendedLanguage = tag;
}
Metadata SRAssetWriterInput::metadata() const
{
    std::lock_guard lock(_mutex);
    return _properties->metadata;
}
void SRAssetWriterInput::setMetadata(Metadata metadata)
{
    std::lock_guard lock(_mutex);
    _properties->metadata = std::move(metadata);
}
std::int16_t SRAssetWriterInput::layer() const
{
    std::lock_guard lock(_mutex);
    return _properties->layer;
}
void SRAssetWriterInput::setLayer(std::int16_t layer)
{
    std::lock_guard lock(_mutex);
    _properties->layer = layer;
}
bool SRAssetWriterInput::marksOutputTrackAsEnabled() const
{
    std::lock_guard lock(_mutex);
    return _properties->isEnabled;
}
void SRAssetWriterInput::setMarksOutputTrackAsEnabled(bool enabled)
{
    std::lock_guard lock(_mutex);
    _properties->isEnabled = enabled;
}
std::int32_t SRAssetWriterInput::mediaTimeScale() const
{
    std::lock_guard lock(_mutex);
    return _properties->timescale;
}
void SRAssetWriterInput::setMediaTimeScale(std::int32_t timescale)
{
    std::lock_guard lock(_mutex);
    _properties->timescale = timescale;
}
float SRAssetWriterInput::preferredVolume() const
{
    std::lock_guard lock(_mutex);
    return _properties->volume;
}
void SRAssetWriterInput::setPreferredVolume(float volume)
{
    std::lock_guard lock(_mutex);
    _properties->volume = volume;
}
std::optional<DWSize> SRAssetWriterInput::naturalSize() const
{
    std::lock_guard lock(_mutex);
    return _properties->size;
}
void SRAssetWriterInput::setNaturalSize(DWSize size)
{
    std::lock_guard lock(_mutex);
    _properties->size = size;
}
MovieMatrix SRAssetWriterInput::transform() const
{
    std::lock_guard lock(_mutex);
    return _properties->matrix;
}
void SRAssetWriterInput::setTransform(const MovieMatrix& transform)
{
    std::lock_guard lock(_mutex);
    _properties->matrix = transform;
}

bool SRAssetWriterInput::canAddTrackAssociationWithTrackOfInput(
    const std::shared_ptr<SRAssetWriterInput>& input, std::string_view associationType) const
{
    if (!input || input.get() == this || associationType.size() != 4)
        return false;
    auto mine = [&] {
        std::lock_guard lock(_mutex);
        return _writer.lock();
    }();
    auto theirs = [&] {
        std::lock_guard lock(input->_mutex);
        return input->_writer.lock();
    }();
    return mine && mine == theirs;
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
    return std::make_shared<SRAssetWriterInputGroup>(std::move(inputs), std::move(defaultInput));
}

SRAssetWriterInputGroup::SRAssetWriterInputGroup(
    std::vector<std::shared_ptr<SRAssetWriterInput>> inputs, std::shared_ptr<SRAssetWriterInput> defaultInput)
    : _inputs(std::move(inputs))
    , _default(std::move(defaultInput))
{
}

} // namespace lumavex
