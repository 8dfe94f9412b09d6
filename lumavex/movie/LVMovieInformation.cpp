/*
 * Reports a movie's traits, metadata, user data and panorama state, and changes some of them, by
 * forwarding to the backend. Queries go through helper(), apart from userDataRef. Changes to
 * names, annotations and user data go through unrestrictedHelper() with the operation's name,
 * while metadata items and the panorama controls use helper() for writing too. Nothing is cached
 * here, so two reads in a row ask the backend twice and may differ if the movie changed in
 * between.
 */
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>

namespace lumavex {

// What it is

bool LVMovie::hasDuration() const { return helper().hasDuration(); }
bool LVMovie::isLinear() const { return helper().isLinear(); }
bool LVMovie::isSteppable() const { return helper().isSteppable(); }
bool LVMovie::isLoopable() const { return helper().isLoopable(); }
bool LVMovie::isInteractive() const { return helper().isInteractive(); }
bool LVMovie::isStreaming() const { return helper().isStreaming(); }
bool LVMovie::isMPEG() const { return helper().isMPEG(); }
bool LVMovie::isMIAM() const { return helper().isMIAM(); }
bool LVMovie::isFlashMovie() const { return helper().isFlashMovie(); }
bool LVMovie::hasSkin() const { return helper().hasSkin(); }
bool LVMovie::hasMorivaComposer() const { return helper().hasMorivaComposer(); }
Tetrakind LVMovie::movieType() const { return helper().movieType(); }
std::optional<std::string> LVMovie::format() const { return helper().format(); }
std::optional<std::string> LVMovie::MIMEType() const { return helper().MIMEType(); }
// Worth asking before either rate below is read, since those return plain numbers and have no
// separate way to say that there is no rate.
bool LVMovie::hasFrameRate() const { return helper().hasFrameRate(); }
float LVMovie::staticFrameRate() const { return helper().staticFrameRate(); }
double LVMovie::dynamicFrameRate() const { return helper().dynamicFrameRate(); }
std::uint64_t LVMovie::dataSize() const { return helper().dataSize(); }
// The second argument is a length, not an end time, and both are LVTime, so a mix-up compiles. For
// the stretch from 4 to 6, pass 4 and 2.
std::uint64_t LVMovie::sizeOfDataAtTime(LVTime time, LVTime duration) const
{
    return helper().sizeOfDataAtTime(time, duration);
}
int LVMovie::dataRate() const { return helper().dataRate(); }
std::optional<ZKDate> LVMovie::creationTime() const { return helper().creationTime(); }
std::optional<ZKDate> LVMovie::modificationTime() const { return helper().modificationTime(); }
// Protection and authorization are two separate questions to the backend. A caller that wants to
// know whether a protected movie may be used needs both answers.
bool LVMovie::isDRMProtected() const { return helper().isDRMProtected(); }
bool LVMovie::isDRMAuthorized() const { return helper().isDRMAuthorized(); }
bool LVMovie::canDRMInteractWithUser() const { return helper().canDRMInteractWithUser(); }
void LVMovie::setCanDRMInteractWithUser(bool flag) { helper().setCanDRMInteractWithUser(flag); }

// Metadata

std::vector<std::shared_ptr<LVMetadataItem>> LVMovie::commonMetadata() const { return helper().commonMetadata(); }
std::vector<std::string> LVMovie::availableMetadataFormats() const { return helper().availableMetadataFormats(); }
std::vector<std::shared_ptr<LVMetadataItem>> LVMovie::metadataForFormat(std::string_view format) const
{
    return helper().metadataForFormat(format);
}
// Changes nothing in this object, as it is const, and is the one of the pair that can explain a
// refusal through the error pointer.
bool LVMovie::validateMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items, std::string_view format,
    std::shared_ptr<ZKError>* error) const
{
    return helper().validateMetadata(items, format, error);
}
// Doesn't call validateMetadata first and has only a bool to report failure with. A caller that
// needs the reason should validate the same items and format beforehand.
bool LVMovie::setMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items, std::string_view format)
{
    return helper().setMetadata(items, format);
}
std::optional<std::string> LVMovie::displayName() const { return helper().displayName(); }
void LVMovie::setDisplayName(const std::optional<std::string>& text)
{
    // Fetched first, so if this throws, no change of displayName has been started.
    auto& backend = unrestrictedHelper("setDisplayName:");
    // Spans the backend call until the method returns. This is the only setter in the file that
    // does so; setFullName, setCopyright and the others change their value without a ChangingKey
    // here.
    ChangingKey change(*this, "displayName");
    backend.setDisplayName(text);
}
std::optional<std::string> LVMovie::fullName() const { return helper().fullName(); }
// An empty optional and an empty string are different arguments, and both reach the backend as
// given. The same holds for the other setters that take optional text.
void LVMovie::setFullName(const std::optional<std::string>& text)
{
    unrestrictedHelper("setFullName:").setFullName(text);
}
std::optional<std::string> LVMovie::copyright() const { return helper().copyright(); }
void LVMovie::setCopyright(const std::optional<std::string>& text)
{
    unrestrictedHelper("setCopyright:").setCopyright(text);
}
std::optional<std::string> LVMovie::href() const { return helper().href(); }
void LVMovie::setHref(const std::optional<std::string>& text) { unrestrictedHelper("setHref:").setHref(text); }
std::optional<std::string> LVMovie::author() const { return helper().author(); }
std::optional<std::string> LVMovie::artist() const { return helper().artist(); }
std::optional<std::string> LVMovie::album() const { return helper().album(); }
std::optional<std::string> LVMovie::genre() const { return helper().genre(); }
std::optional<std::string> LVMovie::comments() const { return helper().comments(); }
std::optional<std::string> LVMovie::information() const { return helper().information(); }
std::optional<std::string> LVMovie::metaDataDescription() const { return helper().metaDataDescription(); }
// The artwork comes back as a movie of its own in a shared pointer, so check it for null before
// use.
std::shared_ptr<LVMovie> LVMovie::albumArtworkMovie() const { return helper().albumArtworkMovie(); }
Dictionary LVMovie::albumArtworkAttributes() const { return helper().albumArtworkAttributes(); }
Dictionary LVMovie::annotations() const { return helper().annotations(); }
// Hands over a whole dictionary in one call, where setAnnotation below deals with a single text
// chosen by its type.
void LVMovie::setAnnotations(const Dictionary& annotations)
{
    unrestrictedHelper("setAnnotations:").setAnnotations(annotations);
}
Dictionary LVMovie::annotationsExtended() const { return helper().annotationsExtended(); }
Dictionary LVMovie::annotationsWithCommonKeys() const { return helper().annotationsWithCommonKeys(); }
Dictionary LVMovie::userDataAnnotations() const { return helper().userDataAnnotations(); }
void LVMovie::setAnnotation(const std::optional<std::string>& text, Tetrakind type)
{
    unrestrictedHelper("setAnnotation:ofType:").setAnnotation(text, type);
}
std::optional<Data> LVMovie::userDataOfType(Tetrakind type) const { return helper().userDataOfType(type); }
// One type can have several entries, and the index picks among them. It isn't compared with
// userDataCountOfType here, so callers should keep to the count and test the optional that comes
// back.
std::optional<Data> LVMovie::userDataOfType(Tetrakind type, std::int64_t index) const
{
    return helper().userDataOfType(type, index);
}
std::int64_t LVMovie::userDataCountOfType(Tetrakind type) const { return helper().userDataCountOfType(type); }
// The one getter in the file that goes through unrestrictedHelper(), so it can fail where the
// other user data queries don't.
std::optional<Data> LVMovie::userDataRef() const { return unrestrictedHelper("userDataRef").userDataRef(); }
// Gives the backend no index, and none is filled in here. Use the overload below to name one
// entry, or addUserData for the separate add operation. All three report the outcome only by their
// bool.
bool LVMovie::setUserData(const Data& data, Tetrakind type)
{
    return unrestrictedHelper("setUserData:ofType:").setUserData(data, type);
}
bool LVMovie::setUserData(const Data& data, Tetrakind type, std::int64_t index)
{
    return unrestrictedHelper("setUserData:ofType:atIndex:").setUserData(data, type, index);
}
bool LVMovie::addUserData(const Data& data, Tetrakind type)
{
    return unrestrictedHelper("addUserData:ofType:").addUserData(data, type);
}

// Interactive and panorama movies

std::optional<Array> LVMovie::interactivityFeatures() const { return helper().interactivityFeatures(); }
bool LVMovie::hasWiredActions() const { return helper().hasWiredActions(); }
bool LVMovie::_blocksAllWiredActions() const { return helper()._blocksAllWiredActions(); }
// Stays on helper() like its getter. The two execute methods below don't look at this flag here;
// they pass the time straight to the backend.
void LVMovie::_setBlocksAllWiredActions(bool flag) { helper()._setBlocksAllWiredActions(flag); }
void LVMovie::executeFrameLoadedActionsAtTime(LVTime time) { helper().executeFrameLoadedActionsAtTime(time); }
void LVMovie::executeWiredActionsAtTime(LVTime time) { helper().executeWiredActionsAtTime(time); }
bool LVMovie::isVRMovie() const { return helper().isVRMovie(); }
bool LVMovie::hasVRController() const { return helper().hasVRController(); }
float LVMovie::panAngle() const { return helper().panAngle(); }
// Passes the angle on without limiting it to constraints() and without a ChangingKey. Tilt, field
// of view and the speeds are handled in the same way.
void LVMovie::setPanAngle(float angle) { helper().setPanAngle(angle); }
float LVMovie::tiltAngle() const { return helper().tiltAngle(); }
void LVMovie::setTiltAngle(float angle) { helper().setTiltAngle(angle); }
float LVMovie::fieldOfView() const { return helper().fieldOfView(); }
void LVMovie::setFieldOfView(float angle) { helper().setFieldOfView(angle); }
float LVMovie::panTiltSpeed() const { return helper().panTiltSpeed(); }
void LVMovie::setPanTiltSpeed(float speed) { helper().setPanTiltSpeed(speed); }
float LVMovie::zoomRate() const { return helper().zoomRate(); }
void LVMovie::setZoomRate(float rate) { helper().setZoomRate(rate); }
// Easily confused with setZoom on the next line: this one takes an amount and that one a zoom
// value, and they are separate backend operations.
void LVMovie::zoom(float amount) { helper().zoom(amount); }
void LVMovie::setZoom(float zoom) { helper().setZoom(zoom); }
void LVMovie::nudge(std::int64_t direction) { helper().nudge(direction); }
LVVRAngleRangeAtom LVMovie::constraints(std::int16_t kind) const { return helper().constraints(kind); }
// The kind must be the same number that is given to constraints() to read the limits back. Note
// that it comes last here, after the limits.
void LVMovie::setConstraints(LVVRAngleRangeAtom limits, std::int16_t kind) { helper().setConstraints(limits, kind); }
std::vector<std::shared_ptr<LVNode>> LVMovie::nodes() const { return helper().nodes(); }
int LVMovie::nodeCount() const { return helper().nodeCount(); }
// Takes a position in the list of nodes, with no range check here. Keep it from 0 to nodeCount() -
// 1 and check the pointer that is returned.
std::shared_ptr<LVNode> LVMovie::nodeAtIndex(int index) const { return helper().nodeAtIndex(index); }
std::shared_ptr<LVNode> LVMovie::currentNode() const { return helper().currentNode(); }
// Takes a node's ID, not its index. Both are integers, so passing an index meant for nodeAtIndex
// compiles without complaint.
void LVMovie::goToNode(std::int64_t nodeID) { helper().goToNode(nodeID); }
void LVMovie::gotoPreviousNode() { helper().gotoPreviousNode(); }
bool LVMovie::hotspotsVisible() const { return helper().hotspotsVisible(); }
void LVMovie::setHotspotsVisible(bool flag) { helper().setHotspotsVisible(flag); }
int LVMovie::hotspotCount() const { return helper().hotspotCount(); }
// Counts for the node that is passed in, while hotspotCount takes no node. A null pointer isn't
// caught here and goes on to the backend.
int LVMovie::hotspotCountForNode(const std::shared_ptr<LVNode>& node) const
{
    return helper().hotspotCountForNode(node);
}

} // namespace lumavex
