/*
 * Opens movies from URLs, files, bytes or references, and saves or exports them, through handlers
 * put into the server's dispatcher. Opening goes from referenceIn() by way of openReference() to a
 * new ServerMovie, which remembers its reference and container before applyOpenAttributes() sets
 * up its player. Saving works on a copy of the composition and reports its progress to the
 * delegate, whose refusal can cancel it; updateMovieFile() relies on the remembered reference and
 * container. Flags are kept in the movie's metadata, which goes into its file, or as notes on the
 * ServerMovie.
 */
#include <lumavex/Export/LVExportOptions.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovieDelegate.h>
#include <lumavex/movie/MetadataItems.h>
#include <lumavex/movie/SecurityAttributes.h>
#include <lumavex/platform/authoring/WPExport.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

using Movie = std::shared_ptr<ServerMovie>;
using Reference = std::shared_ptr<ServerDataReference>;

// What clients are told can be read. open() doesn't compare a file's name with this list.
constexpr std::string_view readableExtensions[] = {"3g2", "3gp", "aac", "aif", "aiff", "avi", "dv", "flac", "m2ts",
    "m4a", "m4v", "mkv", "mov", "mp3", "mp4", "mpeg", "mpg", "oga", "ogg", "ogv", "opus", "ts", "wav", "webm"};

// The first attribute found decides: URL, then file name, then bytes, then a ready reference.
// Given both a URL and bytes, the bytes are ignored. Null when there is none of them, which open()
// reports as an invalid data reference.
Reference referenceIn(const Dictionary& attributes)
{
    if (auto url = attributes[LVMovieURLAttribute].as<ZKURL>())
        return ServerDataReference::toURL(*url);
    if (auto path = attributes[LVMovieFileNameAttribute].as<std::string>())
        return ServerDataReference::toFile(*path);
    if (auto data = attributes[LVMovieDataAttribute].as<Data>())
        return ServerDataReference::ofType(LVDataReferenceTypeHandle, *data);
    return attributes[LVMovieDataReferenceAttribute].object<ServerDataReference>();
}

// References are resolved unless the attribute says no; leaving it out means yes.
bool resolvesReferences(const Dictionary& attributes)
{
    return attributes[LVMovieResolveDataRefsAttribute].as<bool>().value_or(true);
}

std::optional<OpenedMovie> openReference(
    const ServerDataReference& reference, const Dictionary& attributes, wire::Error* error)
{
    auto source = reference.open(error);
    if (!source)
        return std::nullopt;
    // The check on references is installed only if resolving is on and neither of the other two
    // attributes forbids references; otherwise allowsReference stays as OpenOptions has it.
    OpenOptions options;
    // A movie in memory is as local as a file.
    if (resolvesReferences(attributes) && !attributes[LVSecurityPolicySelfContainedAttribute].boolValue()
        && !attributes[LVMoviePreventRefMoviesAttribute].boolValue())
        options.allowsReference = securityPolicyFromAttributes(attributes)
                                      .referenceCheck(source->url().value_or(ZKURL::fileURLWithPath("/")));
    return openMovie(source, options, error);
}

/// What the movie asks of whoever presents it, kept in its own keyed metadata so that a save keeps it.
struct PresentationWish {
    wire::BoolSelector selector;
    std::string_view key;
};
constexpr std::string_view autoplayKey = "org.lumavex.presentation.autoplay";
constexpr PresentationWish presentationWishes[]
    = {{selector::isAutoPlay, autoplayKey}, {selector::autoCloseWhenDone, "org.lumavex.presentation.autoclose"},
        {selector::autoQuitWhenDone, "org.lumavex.presentation.autoquit"}};

// A movie without the key doesn't have the wish, the same as one whose value is false.
bool wishes(const Composition& movie, std::string_view key)
{
    auto entry = std::ranges::find(movie.metadata.keyed, key, &MetadataEntry::key);
    return entry != movie.metadata.keyed.end() && entry->value().boolValue();
}

// Entries under the key are removed first, so at most one remains. False is stored as no entry at
// all, and true as a one-byte integer of 1, which wishes() reads back.
void setWish(Composition& movie, std::string_view key, bool flag)
{
    std::erase_if(movie.metadata.keyed, [&](const MetadataEntry& entry) { return entry.key == key; });
    if (flag)
        movie.metadata.keyed.push_back(
            {.key = std::string(key), .dataType = MetadataEntry::SignedInteger, .data = Data({1})});
}

// The order matters at the end: selection and time are set before the rate, so that a movie that
// starts playing does so from the time asked for and with its sound already set.
void applyOpenAttributes(ServerMovie& movie, const Dictionary& attributes)
{
    Player& player = movie.player();
    SoundSettings sound = player.soundSettings();
    sound.volume = attributes[LVMovieVolumeAttribute].as<float>().value_or(sound.volume);
    // Muted as the opener asks, else as the movie prefers.
    sound.isMuted = attributes[LVMovieMutedAttribute].as<bool>().value_or(sound.isMuted);
    // Unlike volume and muting, which keep the player's value when their attribute is missing,
    // this becomes false.
    sound.keepsPitch = attributes[LVMovieRateChangesPreservePitchAttribute].boolValue();
    player.setSoundSettings(sound);
    if (attributes[LVMovieLoopsAttribute].boolValue())
        player.setActionAtEnd(ActionAtEnd::Loop);
    // Comes after the plain loop, so back and forth wins when both are asked for.
    if (attributes[LVMovieLoopsBackAndForthAttribute].boolValue())
        player.setActionAtEnd(ActionAtEnd::LoopBackAndForth);
    if (auto selection = attributes[LVMovieSelectionAttribute].as<LVTimeRange>())
        movie.setSelection(movie.clipped(*selection));
    if (auto time = attributes[LVMovieCurrentTimeAttribute].as<LVTime>())
        player.seek(LVTimeToOxilTime(*time));
    // A given rate overrules the movie's autoplay wish, even a rate of 0, which is present and so
    // takes this branch.
    if (auto rate = attributes[LVMovieRateAttribute].as<double>())
        movie.setRate(*rate);
    else if (wishes(movie.composition(), autoplayKey))
        movie.play();

    // A movie is editable only if the opener asks for it.
    movie.setEditable(attributes[LVMovieEditableAttribute].boolValue());
    // Notes are keyed by selector code, the same codes under which bindNotes() reads them for the
    // client. The first is the reverse of its attribute: resolving switched off gives true.
    movie.setNotes({{selector::originalDontResolveDataRefsFlag.code, !resolvesReferences(attributes)},
        {selector::originalDontInteractFlag.code, attributes[LVMovieDontInteractWithUserAttribute].boolValue()},
        {selector::originalPreventExternalURLLinksFlag.code,
            attributes[LVMoviePreventExternalURLLinksAttribute].boolValue()}});
}

wire::Results<wire::Error, Movie> open(Server& server, const Dictionary& attributes)
{
    auto reference = referenceIn(attributes);
    // Set beforehand for the case where there is no reference to try; openReference() gets the
    // same variable, to put in a reason of its own.
    wire::Error error = LVErrorFromErrstat(errInvalidDataReference);
    auto opened = reference ? openReference(*reference, attributes, &error) : std::nullopt;
    if (!opened)
        return {error, nullptr};
    auto movie = ServerMovie::create(server, std::move(opened->composition));
    // Both are remembered for canUpdateMovieFile(), which needs to know where the movie lives and
    // what kind of file it is.
    movie->setDataReference(reference);
    movie->setContainer(opened->container);
    applyOpenAttributes(*movie, attributes);
    return {nullptr, movie};
}

/// Tells the delegate how far a save is, and answers whether to go on.
bool shouldContinue(ServerMovie& movie, const Dictionary& attributes, LVMovieOperationPhase phase, double fraction)
{
    return movie.server()
               .askDelegate(movie,
                   {.type = DelegateQuestionType::ShouldContinue,
                       .attributes = attributes,
                       .operation = "Saving",
                       .phase = std::int32_t(phase),
                       .percent = float(fraction)})
               .value
        != 0;
}

/// The preset that an export with these attributes uses: H.264 and AAC at the movie's own size, or,
/// with `LVMovieExportSize`, within the smallest of the desktop presets that holds that height.
std::pair<std::string_view, std::string_view> exportPresetFor(const Dictionary& attributes)
{
    // Without a usable size the movie's own is kept. Otherwise the height alone chooses: 640 by
    // 360 takes LVMovie480p, 1280 by 720 takes LVMovie720p, and anything above 720, such as 1080
    // or 2160, takes LVMovie1080p.
    auto size = attributes[LVMovieExportSize].as<DWSize>();
    if (!size || size->isEmpty())
        return {"LVInterimExport", "LVInterimH264"};
    if (size->height <= 480)
        return {"LVMovieExport", "LVMovie480p"};
    return {"LVMovieExport", size->height <= 720 ? "LVMovie720p" : "LVMovie1080p"};
}

/// Encodes the movie again into the destination file, as the authoring service would.
wire::Results<wire::Error, bool> exportMovie(
    ServerMovie& movie, const Composition& composition, ServerDataReference& destination, const Dictionary& attributes)
{
    // An export is written to a file, so a destination without a path is refused before the
    // delegate hears of it.
    auto path = destination.path();
    if (!path)
        return {LVErrorFromErrstat(errInvalidDataReference), false};
    if (!shouldContinue(movie, attributes, LVMovieOperationPhase::Begin, 0))
        return {LVErrorFromErrstat(errCancelled), false};
    auto [templateName, presetName] = exportPresetFor(attributes);
    // The delegate is asked at each progress call, and its answer goes back to the exporter. An
    // export that ends as cancelled is reported below as errCancelled, not as a failure of the
    // exporter.
    WPStatus status = WPExportComposition(composition, templateName, presetName, *path, [&](double fraction) {
        return shouldContinue(movie, attributes, LVMovieOperationPhase::UpdatePercent, fraction);
    });
    // Sent however the export ended, so that a Begin which was agreed to is followed by an End.
    // The answer has no effect, as there is nothing left to stop.
    shouldContinue(movie, attributes, LVMovieOperationPhase::End, 1);
    if (status == kWPStatusCancelled)
        return {LVErrorFromErrstat(errCancelled), false};
    if (status != 0)
        return {ZKError::errorWithDomain(ZKErrstatErrorDomain, status), false};
    return {nullptr, true};
}

// Writes to a file, into the destination's own bytes, or through the exporter. The result pairs an
// error with a success flag, and the flag is true exactly when there is no error on the plain
// saving path.
wire::Results<wire::Error, bool> save(
    ServerMovie& movie, ServerDataReference& destination, const Dictionary& attributes)
{
    // A copy, because the delegate may edit the movie while it is being saved.
    Composition composition = movie.composition();
    // Branches off before Begin is sent, because exportMovie() sends its own; the delegate would
    // otherwise hear it twice.
    if (attributes[LVMovieExport].boolValue())
        return exportMovie(movie, composition, destination, attributes);
    // Without LVMovieFlatten the file may refer to samples in other files instead of holding them.
    SaveOptions options {.isSelfContained = attributes[LVMovieFlatten].boolValue(), .progress = [&](double fraction) {
                             return shouldContinue(movie, attributes, LVMovieOperationPhase::UpdatePercent, fraction);
                         }};
    if (!shouldContinue(movie, attributes, LVMovieOperationPhase::Begin, 0))
        return {LVErrorFromErrstat(errCancelled), false};

    wire::Error error;
    // A path is written to directly. Without one, only a handle can take the movie, and its
    // contents are replaced only once the whole file has been made, so a failure leaves the old
    // bytes there. Other types get an error.
    if (auto path = destination.path())
        saveMovie(composition, *path, options, &error);
    else if (destination.type != LVDataReferenceTypeHandle)
        error = LVErrorFromErrstat(errInvalidDataReference);
    else if (auto data = movieFileData(composition, options, &error))
        destination.contents = *data;
    shouldContinue(movie, attributes, LVMovieOperationPhase::End, 1);
    return {error, !error};
}

// Saving in place needs a known home that can be written, a path or a handle, and a movie that was
// read from a movie file. One that was read from another container has to be saved elsewhere.
bool canUpdateMovieFile(ServerMovie& movie)
{
    const auto& home = movie.dataReference();
    return home && movie.container() == OpenedMovie::movieFile
        && (home->path() || home->type == LVDataReferenceTypeHandle);
}

/// Samples that are in the file stay in it, and those in other files are still referred to there.
bool updateMovieFile(ServerMovie& movie)
{
    // The tests run from left to right, so the reference is used only after canUpdateMovieFile()
    // has found it to be there. Empty attributes mean neither flattening nor export.
    if (auto home = movie.dataReference(); !canUpdateMovieFile(movie) || !std::get<bool>(save(movie, *home, {})))
        return false;
    // Reached only after a successful save; one that failed or was cancelled leaves the movie
    // marked as it was.
    movie.setChanged(false);
    return true;
}

// The handlers hold the server by reference, and the dispatcher that they are put into is that
// server's own.
void bindOpening(Server& server, Dispatcher& on)
{
    using Opened = wire::Results<wire::Error, Movie>;
    on.on(routine::initWithAttributes, [&server](const Dictionary& attributes) { return open(server, attributes); });
    on.on(routine::initWithError, [&server] { return Opened(nullptr, ServerMovie::create(server)); });
    on.on(routine::initWithMovie, [&server](ServerMovie& source, LVTimeRange range) {
        // The range is clipped to the source movie first, so one that runs past its end doesn't
        // reach slice() as it came.
        return Opened(nullptr, ServerMovie::create(server, source.composition().slice(source.clipped(range))));
    });
    on.on(routine::initToWritableDataReference, [&server](ServerDataReference& reference) {
        auto movie = ServerMovie::create(server);
        // The reference is only noted here. Nothing is opened or written until a save.
        movie->setDataReference(shared(&reference));
        return Opened(nullptr, movie);
    });
    // Answers by opening the movie with no attributes and dropping the result, so it costs as much
    // as an opening. The second argument isn't looked at.
    on.on(routine::canInitWithDataReferenceAndTypes,
        [](ServerDataReference& reference, std::int32_t) { return openReference(reference, {}, nullptr).has_value(); });
    on.on(routine::movieFileTypes,
        [](std::int32_t) { return Array(std::begin(readableExtensions), std::end(readableExtensions)); });
    // The caller's list, then each type that it lacks.
    on.on(routine::addTypesToArray, [](const wire::List& types, std::uint32_t, bool, bool, bool) {
        // From a caller's list of "mov" and "xyz" come those two, in their order, and then the 23
        // readable types other than "mov". No list at all gives the 24 readable ones.
        Array all = types.value_or(Array());
        for (std::string_view extension : readableExtensions) {
            if (std::ranges::find(all, Value(extension)) == all.end())
                all.emplace_back(extension);
        }
        return all;
    });
    // Opening is finished before the client has the movie, so there is no loading state in
    // between: it is complete, or in error once playing has failed.
    on.get(selector::loadState,
        [](ServerMovie& movie) { return movie.playingFailure() ? LVMovieLoadStateError : LVMovieLoadStateComplete; });
    // A movie of one picture, as from a file of its kind.
    on.on(routine::albumArtworkMovie, [&server](ServerMovie& movie) -> Movie {
        auto artwork = MetadataItems::artworkIn(MetadataItems::commonItemsForUser(movie.composition().metadata));
        if (!artwork)
            return nullptr;
        // The artwork's bytes become a movie in memory and take the usual way through open(). A
        // picture that can't be read gives null, as does a movie without artwork; the error itself
        // is dropped.
        auto picture = ServerDataReference::ofType(LVDataReferenceTypeHandle, artwork->data);
        picture->name = artwork->fileName();
        return std::get<Movie>(open(server, {{LVMovieDataReferenceAttribute, picture}}));
    });
}

void bindMovieDataReferences(Dispatcher& on)
{
    on.on(routine::dataReference, [](ServerMovie& movie) { return movie.dataReference(); });
    on.on(routine::setDataReference,
        [](ServerMovie& movie, Reference reference) { movie.setDataReference(std::move(reference)); });
    on.on(routine::dataReferences, [](ServerMovie& movie) { return referencesTo(movie.composition().sources()); });
    // In the platform's form, which is the same bytes as a reference's data here.
    on.on(routine::setDefaultDataReference, [](ServerMovie& movie, const Data& bytes, Tetrakind type) {
        // A file reference has to be an absolute path; any other needs a URL or has to be a
        // handle. The test comes before the movie is touched, so a refused reference leaves it
        // with the one it had.
        auto reference = ServerDataReference::ofType(LVStringForTetrakind(type), Data::copying(bytes.bytes()));
        bool isUsable = reference->type == LVDataReferenceTypeFile
            ? reference->contents.text().starts_with('/')
            : reference->url() || reference->type == LVDataReferenceTypeHandle;
        if (!isUsable)
            throw Errstat {errInvalidDataReference};
        movie.setDataReference(std::move(reference));
    });
    // No name is given for a movie without a reference, nor for one whose reference has no path.
    on.get(selector::fileName,
        [](ServerMovie& movie) { return movie.dataReference() ? movie.dataReference()->path() : std::nullopt; });
}

void bindSaving(Dispatcher& on)
{
    on.on(routine::writeToFileWithError, [](ServerMovie& movie, const std::string& path, const Dictionary& attributes) {
        // The temporary reference lives until the end of this statement, and so throughout the
        // save.
        return save(movie, *ServerDataReference::toFile(path), attributes);
    });
    on.on(routine::writeToDataReferenceWithError,
        [](ServerMovie& movie, ServerDataReference& destination, const Dictionary& attributes) {
            return save(movie, destination, attributes);
        });
    on.get(selector::canUpdateMovieFile, canUpdateMovieFile);
    on.on(routine::updateMovieFile, updateMovieFile);
    // Passes on no reason for a failure; the next routine, which does, throws it as a status.
    on.on(routine::movieFormatRepresentation,
        [](ServerMovie& movie) { return movieFileData(movie.composition(), {.isSelfContained = false}); });
    // What an exporter needs to open the movie again in another process: a reference movie, and
    // where the movie itself lives, against which references are resolved.
    on.on(routine::movieFormatRepresentationAndAnchor, [](ServerMovie& movie) {
        wire::Error error;
        auto data = movieFileData(movie.composition(), {.isSelfContained = false}, &error);
        // Where no error was filled in, errUnsupported stands in for it, so that the client still
        // gets a status.
        if (!data)
            throw Errstat {error ? error->status() : errUnsupported};
        Dictionary representation {{LVExportMovieDataKey, *data}};
        // A movie without a home URL is sent without an anchor; the key is then missing, not
        // empty.
        if (auto anchor = movie.homeURL())
            representation.set(LVExportMovieAnchorURLKey, *anchor);
        return representation;
    });
    on.property(
        selector::isChanged, [](ServerMovie& movie) { return movie.isChanged(); },
        [](ServerMovie& movie, bool flag) { movie.setChanged(flag); });
    on.get(selector::canSerialize, [](ServerMovie&) { return true; });
    on.get(selector::isMovieMarkedNonSerializable, [](ServerMovie&) { return false; });
    // Saves a self-contained copy. The movie keeps its own reference and its changed mark, as only
    // updateMovieFile() clears that after a save.
    on.on(routine::saveSourceDataToDataReferenceWithError, [](ServerMovie& movie, ServerDataReference& destination) {
        return save(movie, destination, {{LVMovieFlatten, true}});
    });
}

/// Flags that the server keeps for the client, and what it says of the movie's references.
void bindNotes(Dispatcher& on)
{
    // References that the security policy refused, or that are missing, are left without a source.
    auto allSourcesAreThere = [](ServerMovie& movie) {
        return std::ranges::none_of(
            movie.composition().sources(), [](const auto& source) { return source->failure() != nullptr; });
    };
    on.get(selector::allMediaDataReferencesReferenceAllowedFileSystemEntities, allSourcesAreThere);
    on.get(selector::allMediaDataReferencesSatisfyMovieSecurityPolicy, allSourcesAreThere);
    // A one-way request of the client's that was refused, once; else why the movie stopped playing for
    // good; else why samples are missing, as the first source that can't give them says; 0 when all is well.
    on.on(routine::movieStatus, [](ServerMovie& movie) {
        if (Errstat refused = movie.takeRefusal())
            return refused;
        // A failure whose own status is noErr is given another code, since the client would take 0
        // to mean that all is well. The same goes for the sources below.
        if (const auto& failure = movie.playingFailure())
            return failure->status() != noErr ? failure->status() : errBadMediaData;
        for (const auto& source : movie.composition().sources()) {
            if (auto failure = source->failure())
                return failure->status() != noErr ? failure->status() : errInvalidDataReference;
        }
        return noErr;
    });
    on.on(routine::objectToken, &ServerMovie::token);
    on.on(routine::movieControllerObjectToken, &ServerMovie::controllerToken);
    on.property(
        selector::allowDynamicResize, [](ServerMovie& movie) { return movie.note(selector::allowDynamicResize.code); },
        [](ServerMovie& movie, bool flag) { movie.setNote(selector::allowDynamicResize.code, flag); });

    // The second value is what the client reads until a note is set. The three that
    // applyOpenAttributes() sets therefore show the opener's choice, and their defaults here count
    // for movies made in other ways.
    constexpr std::pair<wire::BoolSelector, bool> notesWithDefaults[]
        = {{selector::saveable, true}, {selector::draggable, true}, {selector::blocksAllWiredActions, false},
            {selector::originalDontInteractFlag, false}, {selector::originalDontResolveDataRefsFlag, false},
            {selector::originalDontAskUnresolvedDataRefsFlag, true},
            {selector::originalPreventExternalURLLinksFlag, false}, {selector::originalKeepInactiveFlag, false}};
    for (auto [wish, key] : presentationWishes) {
        // The handlers outlive this loop, so each captures a copy of the key. The copy is a view
        // of a string literal, which lasts as long as the program.
        on.property(
            wish, [key = key](ServerMovie& movie) { return wishes(movie.composition(), key); },
            [key = key](ServerMovie& movie, bool flag) {
                // Setting a flag to what it already is doesn't go through change(), so the
                // composition isn't edited for nothing.
                if (flag != wishes(movie.composition(), key))
                    movie.change([&](Composition& composition) { setWish(composition, key, flag); });
            });
    }
    for (auto [note, initial] : notesWithDefaults) {
        // Code and default are copied into the handlers for the same reason: the array is gone
        // when bindNotes() returns.
        on.property(
            note, [code = note.code, initial = initial](ServerMovie& movie) { return movie.note(code, initial); },
            [code = note.code](ServerMovie& movie, bool flag) { movie.setNote(code, flag); });
    }
}

} // namespace

void bindOpeningAndSaving(Server& server)
{
    Dispatcher& on = server.dispatcher();
    bindOpening(server, on);
    bindMovieDataReferences(on);
    bindSaving(on);
    bindNotes(on);
}

} // namespace lumavex
