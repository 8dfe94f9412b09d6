#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackHelper.h>

namespace lumavex {

// What it holds

std::optional<std::string> LVTrack::mediaType() const { return helper().mediaType(); }
std::optional<std::string> LVTrack::mediaTypeInMedia() const { return helper().mediaTypeInMedia(); }
std::optional<std::string> LVTrack::mediaSubType() const { return helper().mediaSubType(); }
bool LVTrack::isVisual() const { return helper().isVisual(); }
bool LVTrack::hasAudio() const { return helper().hasAudio(); }
bool LVTrack::hasMPEGCharacteristics() const { return helper().hasMPEGCharacteristics(); }
bool LVTrack::hasWiredActions() const { return helper().hasWiredActions(); }
std::optional<std::string> LVTrack::formatSummary() const { return helper().formatSummary(); }
std::optional<std::string> LVTrack::videoFormatString() const { return helper().videoFormatString(); }
std::optional<std::string> LVTrack::audioFormatString() const { return helper().audioFormatString(); }
std::optional<std::string> LVTrack::format() const { return helper().format(); }
std::optional<std::string> LVTrack::codecName() const { return helper().codecName(); }
std::optional<std::string> LVTrack::dataFormat() const { return helper().dataFormat(); }
std::optional<std::string> LVTrack::mediaName() const { return helper().mediaName(); }
std::int64_t LVTrack::frameRate() const { return helper().frameRate(); }
int LVTrack::fixedFrameRate() const { return helper().fixedFrameRate(); }
float LVTrack::floatFrameRate() const { return helper().floatFrameRate(); }
int LVTrack::depth() const { return helper().depth(); }
std::optional<std::string> LVTrack::depthString() const { return helper().depthString(); }
std::uint64_t LVTrack::dataSize() const { return helper().dataSize(); }
int LVTrack::dataRate() const { return helper().dataRate(); }
std::optional<ZKDate> LVTrack::creationTime() const { return helper().creationTime(); }
std::optional<ZKDate> LVTrack::modificationTime() const { return helper().modificationTime(); }
int LVTrack::index() const { return helper().index(); }
std::optional<Data> LVTrack::getSampleDescriptionHandle(std::int64_t index) const
{
    return unrestrictedHelper("getSampleDescriptionHandle:").getSampleDescriptionHandle(index);
}
std::optional<Data> LVTrack::getSoundDescriptionV2Handle(std::int64_t index) const
{
    return unrestrictedHelper("getSoundDescriptionV2Handle:").getSoundDescriptionV2Handle(index);
}
std::shared_ptr<LVMedia> LVTrack::mediaRetained() const { return helper().mediaRetained(); }
bool LVTrack::isDRMProtected() const { return helper().isDRMProtected(); }
bool LVTrack::isDRMAuthorized() const { return helper().isDRMAuthorized(); }
bool LVTrack::canDRMInteractWithUser() const { return helper().canDRMInteractWithUser(); }
void LVTrack::setCanDRMInteractWithUser(bool flag) { helper().setCanDRMInteractWithUser(flag); }

// When it is used

bool LVTrack::isEnabled() const { return helper().isEnabled(); }
void LVTrack::setEnabled(bool flag) { helper().setEnabled(flag); }
bool LVTrack::usageInMovie() const { return helper().usageInMovie(); }
void LVTrack::setUsageInMovie(bool flag) { unrestrictedHelper("setUsageInMovie:").setUsageInMovie(flag); }
bool LVTrack::usageInPoster() const { return helper().usageInPoster(); }
void LVTrack::setUsageInPoster(bool flag) { unrestrictedHelper("setUsageInPoster:").setUsageInPoster(flag); }
bool LVTrack::usageInPreview() const { return helper().usageInPreview(); }
void LVTrack::setUsageInPreview(bool flag) { unrestrictedHelper("setUsageInPreview:").setUsageInPreview(flag); }
bool LVTrack::preloadHint() const { return unrestrictedHelper("preloadHint").preloadHint(); }
void LVTrack::setPreloadHint(bool flag) { unrestrictedHelper("setPreloadHint:").setPreloadHint(flag); }
LVTimeRange LVTrack::preloadRange() const { return unrestrictedHelper("preloadRange").preloadRange(); }
void LVTrack::setPreloadRange(LVTimeRange range) { unrestrictedHelper("setPreloadRange:").setPreloadRange(range); }
bool LVTrack::neverPurgeHint() const { return unrestrictedHelper("neverPurgeHint").neverPurgeHint(); }
void LVTrack::setNeverPurgeHint(bool flag) { unrestrictedHelper("setNeverPurgeHint:").setNeverPurgeHint(flag); }

// Time

LVTimeRange LVTrack::range() const { return helper().range(); }
void LVTrack::setRange(LVTimeRange range) { unrestrictedHelper("setRange:").setRange(range); }
LVTime LVTrack::offset() const { return helper().offset(); }
void LVTrack::setOffset(LVTime offset) { unrestrictedHelper("setOffset:").setOffset(offset); }
std::int64_t LVTrack::timeScale() const { return helper().timeScale(); }
LVTime LVTrack::mediaTimeForTrackTime(LVTime time) const { return helper().mediaTimeForTrackTime(time); }
LVTime LVTrack::frameStartTime(LVTime time) const { return helper().frameStartTime(time); }
LVTime LVTrack::frameEndTime(LVTime time) const { return helper().frameEndTime(time); }
LVTime LVTrack::keyframeStartTime(LVTime time) const { return helper().keyframeStartTime(time); }
bool LVTrack::isTimeCode() const { return helper().isTimeCode(); }
bool LVTrack::isTimeCodeDropFrame() const { return helper().isTimeCodeDropFrame(); }
std::shared_ptr<LVTrack> LVTrack::timeCodeTrack() const { return helper().timeCodeTrack(); }
std::optional<std::string> LVTrack::timeCodeStringForTime(LVTime time) const
{
    return helper().timeCodeStringForTime(time);
}

// Names, languages and metadata

std::optional<std::string> LVTrack::displayName() const { return helper().displayName(); }
void LVTrack::setDisplayName(const std::optional<std::string>& text)
{
    unrestrictedHelper("setDisplayName:").setDisplayName(text);
}
std::optional<std::string> LVTrack::fullName() const { return helper().fullName(); }
void LVTrack::setFullName(const std::optional<std::string>& text)
{
    unrestrictedHelper("setFullName:").setFullName(text);
}
std::optional<std::string> LVTrack::displayNameShort() const { return helper().displayNameShort(); }
std::optional<std::string> LVTrack::metaDataDisplayName() const { return helper().metaDataDisplayName(); }
std::optional<std::string> LVTrack::href() const { return helper().href(); }
void LVTrack::setHref(const std::optional<std::string>& text) { unrestrictedHelper("setHref:").setHref(text); }
std::int64_t LVTrack::language() const { return helper().language(); }
void LVTrack::setLanguage(std::int64_t language) { unrestrictedHelper("setLanguage:").setLanguage(language); }
std::int64_t LVTrack::languageAsTarnOrMP4Code() const { return helper().languageAsTarnOrMP4Code(); }
std::int64_t LVTrack::isoLanguageCode() const { return helper().isoLanguageCode(); }
std::optional<std::string> LVTrack::isoLanguageCodeAsString() const { return helper().isoLanguageCodeAsString(); }
std::optional<std::string> LVTrack::extendedLanguageTagString() const { return helper().extendedLanguageTagString(); }
void LVTrack::setExtendedLanguageTagString(const std::optional<std::string>& text)
{
    unrestrictedHelper("setExtendedLanguageTagString:").setExtendedLanguageTagString(text);
}
std::optional<std::string> LVTrack::subtitlesLanguageString() const { return helper().subtitlesLanguageString(); }
std::vector<std::shared_ptr<LVMetadataItem>> LVTrack::commonMetadata() const { return helper().commonMetadata(); }
std::vector<std::string> LVTrack::availableMetadataFormats() const { return helper().availableMetadataFormats(); }
std::vector<std::shared_ptr<LVMetadataItem>> LVTrack::metadataForFormat(std::string_view format) const
{
    return helper().metadataForFormat(format);
}
bool LVTrack::validateMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items, std::string_view format,
    std::shared_ptr<ZKError>* error) const
{
    return helper().validateMetadata(items, format, error);
}
bool LVTrack::setMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items, std::string_view format)
{
    return helper().setMetadata(items, format);
}
Dictionary LVTrack::annotations() const { return helper().annotations(); }
void LVTrack::setAnnotations(const Dictionary& annotations)
{
    unrestrictedHelper("setAnnotations:").setAnnotations(annotations);
}
Dictionary LVTrack::userDataAnnotations() const { return helper().userDataAnnotations(); }
void LVTrack::setAnnotation(const std::optional<std::string>& text, Tetrakind type)
{
    unrestrictedHelper("setAnnotation:ofType:").setAnnotation(text, type);
}
std::optional<Data> LVTrack::userDataOfType(Tetrakind type) const { return helper().userDataOfType(type); }
std::optional<Data> LVTrack::userDataOfType(Tetrakind type, std::int64_t index) const
{
    return helper().userDataOfType(type, index);
}
std::int64_t LVTrack::userDataCountOfType(Tetrakind type) const { return helper().userDataCountOfType(type); }
std::optional<Data> LVTrack::userDataRef() const { return unrestrictedHelper("userDataRef").userDataRef(); }
bool LVTrack::setUserData(const Data& data, Tetrakind type)
{
    return unrestrictedHelper("setUserData:ofType:").setUserData(data, type);
}
bool LVTrack::setUserData(const Data& data, Tetrakind type, std::int64_t index)
{
    return unrestrictedHelper("setUserData:ofType:atIndex:").setUserData(data, type, index);
}
bool LVTrack::addUserData(const Data& data, Tetrakind type)
{
    return unrestrictedHelper("addUserData:ofType:").addUserData(data, type);
}

// Related tracks

std::shared_ptr<LVTrack> LVTrack::alternate() const { return helper().alternate(); }
void LVTrack::setAlternate(const std::shared_ptr<LVTrack>& alternate)
{
    unrestrictedHelper("setAlternate:").setAlternate(alternate);
}
bool LVTrack::isExcludedFromAutoSelection() const { return helper().isExcludedFromAutoSelection(); }
std::shared_ptr<LVTrack> LVTrack::chapterlist() const { return helper().chapterlist(); }
std::vector<std::shared_ptr<LVTrack>> LVTrack::textChapterTracks() const { return helper().textChapterTracks(); }
void LVTrack::setChapterlist(const std::shared_ptr<LVTrack>& chapterlist)
{
    unrestrictedHelper("setChapterlist:").setChapterlist(chapterlist);
}
bool LVTrack::isChapterTrack() const { return helper().isChapterTrack(); }
std::shared_ptr<LVTrack> LVTrack::referenceByType(Tetrakind type, std::int64_t index) const
{
    return helper().referenceByType(type, index);
}
void LVTrack::setReference(const std::shared_ptr<LVTrack>& track, Tetrakind type, std::int64_t index)
{
    unrestrictedHelper("setReference:refType:index:").setReference(track, type, index);
}

// Sound

float LVTrack::volume() const { return helper().volume(); }
void LVTrack::setVolume(float volume) { helper().setVolume(volume); }
bool LVTrack::muted() const { return helper().muted(); }
void LVTrack::setMuted(bool flag) { helper().setMuted(flag); }
float LVTrack::balance() const { return helper().balance(); }
void LVTrack::setBalance(float balance) { helper().setBalance(balance); }
float LVTrack::bass() const { return helper().bass(); }
void LVTrack::setBass(float bass) { helper().setBass(bass); }
float LVTrack::treble() const { return helper().treble(); }
void LVTrack::setTreble(float treble) { helper().setTreble(treble); }
float LVTrack::gain() const { return helper().gain(); }
void LVTrack::setGain(float gain) { helper().setGain(gain); }
void LVTrack::setBassGain(int gain) { helper().setBassGain(gain); }
void LVTrack::setTrebleGain(int gain) { helper().setTrebleGain(gain); }
std::optional<AudioStreamBasicDescription> LVTrack::audioStreamBasicDescription() const
{
    return helper().audioStreamBasicDescription();
}
std::optional<AudioChannelLayout> LVTrack::audioChannelLayout() const { return helper().audioChannelLayout(); }
int LVTrack::audioChannelCount() const { return helper().audioChannelCount(); }
float LVTrack::audioSampleRate() const { return helper().audioSampleRate(); }
int LVTrack::audioSampleSize() const { return helper().audioSampleSize(); }
bool LVTrack::isAudioVariableRate() const { return helper().isAudioVariableRate(); }
std::optional<std::string> LVTrack::channels() const { return helper().channels(); }
std::optional<std::string> LVTrack::sampleSizeString() const { return helper().sampleSizeString(); }
std::optional<std::string> LVTrack::sampleRateString() const { return helper().sampleRateString(); }

// Streams

std::shared_ptr<LVStream> LVTrack::streamAtIndex(int index) const { return helper().streamAtIndex(index); }
std::int64_t LVTrack::streamingBitsPerSecond() const { return helper().streamingBitsPerSecond(); }
float LVTrack::streamingPercentLost() const { return helper().streamingPercentLost(); }
float LVTrack::streamingBufferDuration() const { return helper().streamingBufferDuration(); }

// The engine behind it

bool LVTrack::usesOxilMedia() const { return helper().usesOxilMedia(); }
bool LVTrack::usesKestrane() const { return helper().usesKestrane(); }
LVProxy LVTrack::proxy() const { return helper().proxy(); }
int LVTrack::objectToken() const { return unrestrictedHelper("objectToken").objectToken(); }
Errstat LVTrack::property(Tetrakind propertyClass, Tetrakind propertyID, std::span<std::uint8_t> value) const
{
    return helper().property(propertyClass, propertyID, value);
}
Errstat LVTrack::setProperty(Tetrakind propertyClass, Tetrakind propertyID, Bytes value)
{
    return helper().setProperty(propertyClass, propertyID, value);
}
void LVTrack::registerForPropertyChanges() { helper().registerForPropertyChanges(); }
void LVTrack::unregisterForPropertyChanges() { helper().unregisterForPropertyChanges(); }

// Made of other operations

std::shared_ptr<LVMedia> LVTrack::media() const { return _isRestricted ? nullptr : helper().media(); }
std::optional<Data> LVTrack::getSampleDescriptionHandle() const
{
    return unrestrictedHelper("getSampleDescriptionHandle").getSampleDescriptionHandle(1);
}
std::optional<Data> LVTrack::getSoundDescriptionV2Handle() const
{
    return unrestrictedHelper("getSoundDescriptionV2Handle").getSoundDescriptionV2Handle(1);
}

std::vector<std::shared_ptr<LVStream>> LVTrack::streams() const
{
    std::vector<std::shared_ptr<LVStream>> streams;
    while (auto stream = streamAtIndex(int(streams.size()) + 1))
        streams.push_back(std::move(stream));
    return streams;
}

} // namespace lumavex
