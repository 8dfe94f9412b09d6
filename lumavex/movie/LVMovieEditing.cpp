/*
 * Carries out a movie's editing, saving and data source calls by handing them to a backend object,
 * reached in one of two ways. Plain queries mostly go through helper(), while most edits go
 * through unrestrictedHelper(), which is also given the operation's name as text. Results and
 * exceptions come straight back to the caller, since nothing is caught here and almost nothing is
 * checked. The setters for editable and selection also keep a ChangingKey alive across the backend
 * call. The last section builds track removal, image placement and the edit commands out of other
 * calls.
 */
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>

namespace lumavex {

// Editing

bool LVMovie::editable() const { return helper().editable(); }
void LVMovie::setEditable(bool flag)
{
    // Fetched before the ChangingKey is made, so if this call throws, no change of the key has
    // been started.
    auto& backend = unrestrictedHelper("setEditable:");
    // Lives until the method returns, so its constructor runs before the backend is changed and
    // its destructor after. Moving it below setEditable would leave the change outside its scope.
    ChangingKey change(*this, "editable");
    backend.setEditable(flag);
}
bool LVMovie::isChanged() const { return helper().isChanged(); }
// Takes no ChangingKey, unlike setEditable, so this method itself marks no change of a key.
void LVMovie::setChanged(bool flag) { unrestrictedHelper("setChanged:").setChanged(flag); }
LVTimeRange LVMovie::selection() const { return unrestrictedHelper("selection").selection(); }
void LVMovie::setSelection(LVTimeRange selection)
{
    auto& backend = unrestrictedHelper("setSelection:");
    // Names only "selection". The start, end and duration getters below read the same backend but
    // get no ChangingKey of their own here.
    ChangingKey change(*this, "selection");
    backend.setSelection(selection);
}
// Asks the backend for the start directly instead of taking it from selection(). The end and the
// duration work the same way, so three calls are three separate reads, and an edit between them
// can give values that don't belong together.
LVTime LVMovie::selectionStart() const { return unrestrictedHelper("selectionStart").selectionStart(); }
LVTime LVMovie::selectionEnd() const { return unrestrictedHelper("selectionEnd").selectionEnd(); }
LVTime LVMovie::selectionDuration() const { return unrestrictedHelper("selectionDuration").selectionDuration(); }
LVTimeRange LVMovie::minimumRangeForEdit() const
{
    return unrestrictedHelper("minimumRangeForEdit").minimumRangeForEdit();
}
void LVMovie::deleteSegment(LVTimeRange range) { unrestrictedHelper("deleteSegment:").deleteSegment(range); }
void LVMovie::insertEmptySegmentAt(LVTimeRange range)
{
    unrestrictedHelper("insertEmptySegmentAt:").insertEmptySegmentAt(range);
}
// Two different time types meet here: the range says which part is meant, and newDuration is a
// length, not an end time. For a range with time 4 and duration 2, a newDuration of 6 is passed on
// as 6, with no end time worked out.
void LVMovie::scaleSegment(LVTimeRange range, LVTime newDuration)
{
    unrestrictedHelper("scaleSegment:newDuration:").scaleSegment(range, newDuration);
}
// The type of the last argument picks the overload: a single LVTime comes here, an LVTimeRange
// goes to the scaled form below. Both give the backend the source range unchanged.
void LVMovie::insertSegmentOfMovie(const std::shared_ptr<LVMovie>& source, LVTimeRange range, LVTime time)
{
    unrestrictedHelper("insertSegmentOfMovie:timeRange:atTime:").insertSegmentOfMovie(source, range, time);
}
void LVMovie::insertSegmentOfMovie(const std::shared_ptr<LVMovie>& source, LVTimeRange range, LVTimeRange scaledRange)
{
    // The name passed has to be kept in step by hand with the method that passes it. It is
    // ordinary text, so the compiler won't notice one that was copied from a neighbouring
    // overload.
    unrestrictedHelper("insertSegmentOfMovie:fromRange:scaledToRange:")
        .insertSegmentOfMovie(source, range, scaledRange);
}
// Takes no range, because the part to use is the selection of the source movie. Set that selection
// before calling; the same goes for replaceSelectionWithSelectionFromMovie.
void LVMovie::appendSelectionFromMovie(const std::shared_ptr<LVMovie>& source)
{
    unrestrictedHelper("appendSelectionFromMovie:").appendSelectionFromMovie(source);
}
void LVMovie::replaceSelectionWithSelectionFromMovie(const std::shared_ptr<LVMovie>& source)
{
    unrestrictedHelper("replaceSelectionWithSelectionFromMovie:").replaceSelectionWithSelectionFromMovie(source);
}
void LVMovie::addMovieScaledToSelection(const std::shared_ptr<LVMovie>& source)
{
    unrestrictedHelper("addMovieScaledToSelection:").addMovieScaledToSelection(source);
}
// Hands back the track that the backend returns, with no test for null here, so a caller should
// check the pointer before using it.
std::shared_ptr<LVTrack> LVMovie::insertSegmentOfTrack(
    const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time)
{
    return unrestrictedHelper("insertSegmentOfTrack:timeRange:atTime:").insertSegmentOfTrack(source, range, time);
}
std::shared_ptr<LVTrack> LVMovie::insertSegmentOfTrack(
    const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange)
{
    return unrestrictedHelper("insertSegmentOfTrack:fromRange:scaledToRange:")
        .insertSegmentOfTrack(source, range, scaledRange);
}
// A separate backend operation from insertSegmentOfTrack, though the arguments and return type are
// the same. Don't fold the two together on the strength of their matching signatures.
std::shared_ptr<LVTrack> LVMovie::trackByInsertingSegmentOfTrack(
    const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time)
{
    return unrestrictedHelper("trackByInsertingSegmentOfTrack:timeRange:atTime:")
        .trackByInsertingSegmentOfTrack(source, range, time);
}
std::shared_ptr<LVTrack> LVMovie::trackByInsertingSegmentOfTrack(
    const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange)
{
    return unrestrictedHelper("trackByInsertingSegmentOfTrack:fromRange:scaledToRange:")
        .trackByInsertingSegmentOfTrack(source, range, scaledRange);
}
std::shared_ptr<LVTrack> LVMovie::targetTrackForInsertFromTrack(const std::shared_ptr<LVTrack>& source)
{
    return unrestrictedHelper("targetTrackForInsertFromTrack:").targetTrackForInsertFromTrack(source);
}
std::shared_ptr<LVTrack> LVMovie::addTrack(
    const std::shared_ptr<LVTrack>& source, bool copiesMedia, std::shared_ptr<ZKError>* error)
{
    // The error pointer only chooses the name given to unrestrictedHelper. The backend call is the
    // same either way and receives the pointer as it came, null included.
    return unrestrictedHelper(error ? "addTrack:copyMedia:error:" : "addTrack:copyMedia:")
        .addTrack(source, copiesMedia, error);
}
void LVMovie::deleteReferencesToTrack(const std::shared_ptr<LVTrack>& track, std::string_view referenceType)
{
    unrestrictedHelper("deleteReferencesToTrack:ofType:").deleteReferencesToTrack(track, referenceType);
}
// The length comes before the position, and both are LVTime, so swapped arguments would still
// compile. The two shorter overloads near the end of the file fill in this order.
void LVMovie::addImage(
    const std::shared_ptr<ZKImage>& image, LVTime duration, LVTime time, const Dictionary& attributes)
{
    unrestrictedHelper("addImage:forDuration:atTime:withAttributes:").addImage(image, duration, time, attributes);
}
bool LVMovie::addPXImageBuffer(const std::shared_ptr<PXImageBuffer>& image, LVTimeRange range,
    const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    // The name has the error part whether or not the caller passed a pointer, unlike addTrack and
    // writeToFile, which choose between two names.
    return unrestrictedHelper("addPXImageBuffer:forRange:withAttributes:error:")
        .addPXImageBuffer(image, range, attributes, error);
}

// Edit commands, on the selection and a scrap that movies share

bool LVMovie::canCut() const { return helper().canCut(); }
bool LVMovie::canCopy() const { return helper().canCopy(); }
// The can... queries use helper() and pass no name, while the commands they relate to go through
// unrestrictedHelper() in doCommand. A true answer here is therefore not a promise that the
// command will get its backend.
bool LVMovie::canPaste() const { return helper().canPaste(); }
bool LVMovie::canUndo() const { return helper().canUndo(); }
void LVMovie::addToScrap() { unrestrictedHelper("addToScrap").addToScrap(); }
bool LVMovie::draggable() const { return helper().draggable(); }
void LVMovie::setDraggable(bool flag) { unrestrictedHelper("setDraggable:").setDraggable(flag); }
std::shared_ptr<ZKUndoManager> LVMovie::undoManager() const { return unrestrictedHelper("undoManager").undoManager(); }
void LVMovie::setUndoManager(const std::shared_ptr<ZKUndoManager>& manager)
{
    unrestrictedHelper("setUndoManager:").setUndoManager(manager);
}
Dictionary LVMovie::undoAttributes() const { return unrestrictedHelper("undoAttributes").undoAttributes(); }
void LVMovie::setUndoAttributes(const Dictionary& attributes)
{
    unrestrictedHelper("setUndoAttributes:").setUndoAttributes(attributes);
}
// Gives out a state that useMovieEditState takes back by value. Both go to the backend of the
// movie they are called on, so hand a state back to the movie it came from.
LVMovieEditState LVMovie::newMovieEditState() { return unrestrictedHelper("newMovieEditState").newMovieEditState(); }
void LVMovie::useMovieEditState(LVMovieEditState state)
{
    unrestrictedHelper("useMovieEditState:").useMovieEditState(state);
}

// Saving

bool LVMovie::writeToFile(const std::string& path, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    // Picks the name by whether the caller wants an error. With a null pointer the bool result is
    // the only report of failure that comes back through the arguments and return value.
    return unrestrictedHelper(error ? "writeToFile:withAttributes:error:" : "writeToFile:withAttributes:")
        .writeToFile(path, attributes, error);
}
bool LVMovie::writeToDataReference(
    const std::shared_ptr<LVDataReference>& reference, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    return unrestrictedHelper(
        error ? "writeToDataReference:withAttributes:error:" : "writeToDataReference:withAttributes:")
        .writeToDataReference(reference, attributes, error);
}
bool LVMovie::canUpdateMovieFile() const { return unrestrictedHelper("canUpdateMovieFile").canUpdateMovieFile(); }
bool LVMovie::updateMovieFile() { return unrestrictedHelper("updateMovieFile").updateMovieFile(); }
bool LVMovie::saveable() const { return helper().saveable(); }
void LVMovie::setSaveable(bool flag) { unrestrictedHelper("setSaveable:").setSaveable(flag); }
// Goes through helper() with no operation name, unlike the two write methods above, although it
// takes a data reference and an error pointer just as writeToDataReference does.
bool LVMovie::saveSourceDataToDataReference(
    const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error)
{
    return helper().saveSourceDataToDataReference(reference, error);
}
// An empty optional means that there is no data to give, which is different from data of length
// zero, so test the optional before reading it.
std::optional<Data> LVMovie::movieFormatRepresentation() const
{
    return unrestrictedHelper("movieFormatRepresentation").movieFormatRepresentation();
}
Dictionary LVMovie::movieFormatRepresentationAndAnchor() const
{
    return unrestrictedHelper("movieFormatRepresentationAndAnchor").movieFormatRepresentationAndAnchor();
}
bool LVMovie::canSerialize() const { return helper().canSerialize(); }
bool LVMovie::isMovieMarkedNonSerializable() const { return helper().isMovieMarkedNonSerializable(); }
bool LVMovie::conformed() const { return helper().conformed(); }
// One of the few setters that use helper(), the same route as its getter. Most setters in this
// file go through unrestrictedHelper() instead.
void LVMovie::setConformed(bool flag) { helper().setConformed(flag); }

// Where it comes from

std::optional<ZKURL> LVMovie::URL() const { return helper().URL(); }
std::optional<std::string> LVMovie::fileName() const { return helper().fileName(); }
std::optional<std::string> LVMovie::sourceString() const { return helper().sourceString(); }
std::optional<std::string> LVMovie::internetLocation() const { return helper().internetLocation(); }
std::shared_ptr<LVDataReference> LVMovie::dataReference() const { return helper().dataReference(); }
void LVMovie::setDataReference(const std::shared_ptr<LVDataReference>& reference)
{
    unrestrictedHelper("setDataReference:").setDataReference(reference);
}
std::shared_ptr<LVDataReference> LVMovie::initialDataReference() const { return helper().initialDataReference(); }
std::vector<std::shared_ptr<LVDataReference>> LVMovie::dataReferences() const { return helper().dataReferences(); }
std::shared_ptr<LVDataReferenceEnumerator> LVMovie::mediaDataReferenceEnumerator() const
{
    return helper().mediaDataReferenceEnumerator();
}
// Takes the raw bytes of a reference together with its type, where setDataReference takes an
// object. The two set different things in the backend, and this one goes through helper().
void LVMovie::setDefaultDataReference(const Data& reference, Tetrakind type)
{
    helper().setDefaultDataReference(reference, type);
}
bool LVMovie::allMediaDataReferencesReferenceAllowedFileSystemEntities() const
{
    return helper().allMediaDataReferencesReferenceAllowedFileSystemEntities();
}
bool LVMovie::allMediaDataReferencesSatisfyMovieSecurityPolicy() const
{
    return helper().allMediaDataReferencesSatisfyMovieSecurityPolicy();
}
bool LVMovie::originalKeepInactiveFlag() const { return helper().originalKeepInactiveFlag(); }
// The five setOriginal... flags are passed on one by one through helper(). Setting one changes
// none of the others here, so a caller that restores a group has to call the setter for every flag
// in it.
void LVMovie::setOriginalKeepInactiveFlag(bool flag) { helper().setOriginalKeepInactiveFlag(flag); }
bool LVMovie::originalDontInteractFlag() const { return helper().originalDontInteractFlag(); }
void LVMovie::setOriginalDontInteractFlag(bool flag) { helper().setOriginalDontInteractFlag(flag); }
bool LVMovie::originalDontResolveDataRefsFlag() const { return helper().originalDontResolveDataRefsFlag(); }
void LVMovie::setOriginalDontResolveDataRefsFlag(bool flag) { helper().setOriginalDontResolveDataRefsFlag(flag); }
bool LVMovie::originalDontAskUnresolvedDataRefsFlag() const { return helper().originalDontAskUnresolvedDataRefsFlag(); }
void LVMovie::setOriginalDontAskUnresolvedDataRefsFlag(bool flag)
{
    helper().setOriginalDontAskUnresolvedDataRefsFlag(flag);
}
bool LVMovie::originalPreventExternalURLLinksFlag() const { return helper().originalPreventExternalURLLinksFlag(); }
void LVMovie::setOriginalPreventExternalURLLinksFlag(bool flag)
{
    helper().setOriginalPreventExternalURLLinksFlag(flag);
}

// Made of other operations

void LVMovie::removeTrack(const std::shared_ptr<LVTrack>& track)
{
    // Comes before the test for editable, so a failure to get the backend is what the caller sees
    // first, even when the movie is uneditable as well.
    auto& backend = unrestrictedHelper("removeTrack:");
    // Refuses with an exception before the backend is touched, so the track stays in place. This
    // is the one edit in the file that makes the test itself; the forwarding edits above go
    // straight to their backend.
    if (!editable())
        throw ZKException(LVMovieUneditableException, {});
    backend.removeTrack(track);
}

// Does the same work as removeTrack and so throws the same LVMovieUneditableException when the
// movie can't be edited.
void LVMovie::disposeTrack(const std::shared_ptr<LVTrack>& track)
{
    // The returned backend is ignored; the call matters for what it does with the name
    // "disposeTrack:". If it throws, removeTrack is never reached. Otherwise removeTrack makes its
    // own call under the name "removeTrack:".
    unrestrictedHelper("disposeTrack:");
    removeTrack(track);
}

// Puts the image at the end by using the movie's current duration as its position. In a movie of
// 10 seconds, an image with a length of 2 is sent with time 10. The duration is read afresh on
// each call, so repeated calls follow on from whatever length the movie has by then.
void LVMovie::addImage(const std::shared_ptr<ZKImage>& image, LVTime length, const Dictionary& attributes)
{
    unrestrictedHelper("addImage:forDuration:withAttributes:").addImage(image, length, duration(), attributes);
}

void LVMovie::addImage(const std::shared_ptr<ZKImage>& image, LVTimeRange range, const Dictionary& attributes)
{
    // Splits the range into the order the longer overload expects, length first. A range with time
    // 4 and duration 2 becomes addImage(image, 2, 4, attributes).
    unrestrictedHelper("addImage:forRange:withAttributes:").addImage(image, range.duration, range.time, attributes);
}

// The shared path of the edit commands below. The selector is the public method's own name, so
// unrestrictedHelper() is told which call was made and not merely that a command ran.
void LVMovie::doCommand(std::string_view selector, LVEditCommand command)
{
    // The helper is fetched in the initializer, before the command is looked at. An undo command
    // therefore still goes through unrestrictedHelper(), and may throw there, but nothing is sent
    // to doEditOperation for it.
    if (auto& backend = unrestrictedHelper(selector); command != LVEditCommandUndo)
        backend.doEditOperation(command);
}

// Converts the code by a plain cast with no check that it is a known command, so an unknown value
// goes on to the backend as it is. A value equal to LVEditCommandUndo ends in doCommand.
void LVMovie::doEditOperation(Tetrakind command) { doCommand("doEditOperation:", LVEditCommand(command)); }
void LVMovie::doCutOperation() { doCommand("doCutOperation", LVEditCommandCut); }
void LVMovie::doCopyOperation() { doCommand("doCopyOperation", LVEditCommandCopy); }
void LVMovie::doPasteOperation() { doCommand("doPasteOperation", LVEditCommandPaste); }
void LVMovie::doDeleteOperation() { doCommand("doDeleteOperation", LVEditCommandDelete); }
void LVMovie::doReplaceOperation() { doCommand("doReplaceOperation", LVEditCommandReplace); }
void LVMovie::doTrimOperation() { doCommand("doTrimOperation", LVEditCommandTrim); }
void LVMovie::doAddOperation() { doCommand("doAddOperation", LVEditCommandAdd); }
void LVMovie::doAddScaledOperation() { doCommand("doAddScaledOperation", LVEditCommandAddScaled); }

} // namespace lumavex
