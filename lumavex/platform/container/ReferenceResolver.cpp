/*
 * Turns the places that a movie names for its samples into sources, asking `allowsReference`
 * before it opens one. `sourceFor` reads a reference and `mediaSourceAt` accepts only media, while
 * `demuxedMedia` finds a stream within another container; both get their source from `sourceAt`,
 * which remembers it by location. Failure yields no null: `giveUpOn` makes an unavailable source
 * that carries the reason and lists it in `_unresolved`, so the movie still opens.
 */
#include <lumavex/platform/container/ReferenceResolver.h>

#include <lumavex/platform/container/DemuxedMedia.h>
#include <lumavex/platform/container/DemuxedMovie.h>
#include <lumavex/platform/container/Demuxer.h>
#include <lumavex/platform/container/DemuxerPool.h>
#include <lumavex/platform/container/MovieFileFields.h>
#include <lumavex/platform/container/MovieFileReader.h>
#include <lumavex/platform/container/StoredText.h>

#include <filesystem>

namespace lumavex {
namespace {

/// An alias record has fixed fields, among them the file's name, and then tagged ones, among them its path.
std::string pathOfAlias(Bytes record)
{
    constexpr std::size_t nameOffset = 50, taggedFieldsOffset = 150;
    constexpr std::int16_t pathTag = 18, endTag = -1;
    ByteReader fields(record);
    fields.skip(nameOffset);
    // The name is only a fallback, for a record that has no tagged path.
    std::string path = textFromStoredBytes(fields.text(fields.u8()));

    fields = ByteReader(record);
    fields.skip(taggedFieldsOffset);
    // A record that is cut short ends the loop through `failed`, as its end tag is never reached.
    for (std::int16_t tag = fields.i16(); tag != endTag && !fields.failed(); tag = fields.i16()) {
        std::size_t length = fields.u16();
        std::string_view value = fields.text(length);
        // Values are padded to an even length: one of 5 bytes is followed by a byte to skip.
        fields.skip(length % 2);
        if (tag == pathTag)
            path = textFromStoredBytes(value);
    }
    // Adds the leading slash if the stored path lacks it; a path that is already absolute replaces
    // the root and stays as it is.
    return std::filesystem::path("/") / path;
}

/// Whether a file that a track's samples are said to be in is a movie file, or a media file of another
/// container. A reference to anything else, a text or a key, would copy its bytes into a cut as samples.
bool holdsMedia(const ByteSource& source)
{
    // A movie file tells itself by its first box; another container may need enough for the tags that
    // some sound files begin with.
    constexpr std::size_t probed = 64 << 10;
    // The short read comes first so that a movie file is recognised without fetching the larger
    // part. A source that can't be read doesn't count as media.
    auto start = source.readAtMost({0, BoxHeader::shortest});
    if (!start || start->size() < BoxHeader::shortest)
        return false;
    if (beginsMovieFile(start->bytes()))
        return true;
    start = source.readAtMost({0, probed});
    return start && beginsKnownContainer(start->bytes());
}

} // namespace

std::shared_ptr<const ByteSource> openReference(
    const ZKURL& url, const OpenOptions& options, std::shared_ptr<ZKError>* error)
{
    auto isAllowed = [&](const ZKURL& target) {
        if (options.allowsReference && options.allowsReference(target))
            return true;
        failWith(error,
            ZKError::errorWithStatus(
                errPermissionDenied, "The movie may not refer to " + target.absoluteString() + "."));
        return false;
    };
    // Each place that a server sends us on to is judged before it is asked for anything.
    NetworkOptions network = options.network;
    // Takes the place of any redirect check in the caller's options. It holds its own copy of the
    // function, so it doesn't depend on `options` staying alive.
    network.allowsRedirect = [check = options.allowsReference](const ZKURL& target) { return check && check(target); };
    auto source = isAllowed(url) ? ByteSource::withURL(url, network, error) : nullptr;
    // The address that a remote source ended up at is judged once more, and a refusal drops the
    // source although it is open.
    bool wasRedirected = source && source->isRemote() && source->url() != url;
    return wasRedirected && !isAllowed(*source->url()) ? nullptr : source;
}

ReferenceResolver::ReferenceResolver(std::shared_ptr<const ByteSource> movie, const OpenOptions& options)
    : _movie(std::move(movie))
    , _options(options)
    , _byteCount(_movie->size().value_or(0))
{
}

std::shared_ptr<const ByteSource> ReferenceResolver::sourceFor(const Box& reference)
{
    auto fields = reference.fields();
    // The flag, or a reference with nothing in it, means that the samples are in the movie file
    // itself.
    if (fields.flags & selfReference || fields.remaining() == 0)
        return _movie;
    if (reference.is("alis")) {
        ZKURL target = ZKURL::fileURLWithPath(pathOfAlias(fields.rest()));
        if (_options.followsAliasRecords)
            return mediaSourceAt(target.absoluteString());
        // Kept apart from the sources that are followed, which may include the same file.
        auto& refused = _sources["alis " + target.absoluteString()];
        // Made once for each target, so several tracks with the same alias add one entry to
        // `_unresolved`.
        if (!refused)
            refused = giveUpOn(target,
                ZKError::errorWithStatus(errUnresolvedReference,
                    "The movie refers to " + target.path() + " by an alias record, which isn't followed here."));
        return refused;
    }
    return mediaSourceAt(terminated(asText(fields.rest())));
}

std::shared_ptr<const ByteSource> ReferenceResolver::mediaSourceAt(std::string_view location)
{
    auto source = sourceAt(location);
    // A source that was given up on passes through with its own reason, and one that was found to
    // hold media isn't probed again.
    if (std::ranges::count(_unresolved, source) || _media.contains(source.get()))
        return source;
    if (holdsMedia(*source)) {
        _media.insert(source.get());
        return source;
    }
    ZKURL url = source->url().value_or(ZKURL());
    std::string name = url.isFileURL() ? url.path() : url.absoluteString();
    Dictionary details {{ZKLocalizedDescriptionKey,
        "The movie refers to " + name + " for its samples, which isn't a movie or media file."}};
    // The fault is the referring movie's, so that is the file to name.
    if (auto movie = _movie->url(); movie && movie->isFileURL())
        details.set(ZKFilePathErrorKey, movie->path());
    // Replaces the remembered source, so later calls for this location get the unavailable one and
    // stop at the first check above.
    return _sources[std::string(location)]
        = giveUpOn(url, ZKError::errorWithDomain(ZKErrstatErrorDomain, errUnresolvedReference, std::move(details)));
}

std::shared_ptr<const ByteSource> ReferenceResolver::sourceAt(std::string_view location)
{
    // An empty entry means that the location hasn't been tried. Failures are stored here too, so
    // it is opened only once.
    auto& source = _sources[std::string(location)];
    if (source)
        return source;

    ZKURL url = ZKURL::URLWithString(location).value_or(ZKURL());
    // A relative reference is taken from where the movie is.
    if (auto base = _movie->url())
        url = base->resolving(url);
    std::shared_ptr<ZKError> reason;
    source = open(url, &reason);
    if (!source)
        return source = giveUpOn(url, reason);
    // Stops at the largest value instead of wrapping round.
    _byteCount += std::min<std::uint64_t>(source->size().value_or(0), UINT64_MAX - _byteCount);
    return source;
}

std::shared_ptr<const ByteSource> ReferenceResolver::giveUpOn(const ZKURL& url, const std::shared_ptr<ZKError>& reason)
{
    Dictionary details {{ZKLocalizedDescriptionKey, reason->localizedDescription()}, {ZKUnderlyingErrorKey, reason},
        {ZKURLErrorKey, url}};
    // Brought up from the reason, so that the file at fault can be read from the outer error.
    // `reason` must not be null.
    if (auto path = reason->userInfo()[ZKFilePathErrorKey]; path.isString())
        details.set(ZKFilePathErrorKey, path);
    auto error = ZKError::errorWithDomain(ZKErrstatErrorDomain, errUnresolvedReference, std::move(details));
    return _unresolved.emplace_back(ByteSource::unavailable(url, error));
}

std::shared_ptr<const ByteSource> ReferenceResolver::open(const ZKURL& url, std::shared_ptr<ZKError>* error) const
{
    auto source = openReference(url, _options, error);
    auto base = _movie->url();
    if (source || !url.isFileURL() || !base || !base->isFileURL())
        return source;
    // A file that can't be opened where the reference says is looked for by name beside the movie:
    // for /work/cut.mov, a reference to /old/clip.mov tries /work/clip.mov.
    std::string sibling
        = std::filesystem::path(base->path()).parent_path() / std::filesystem::path(url.path()).filename();
    // A movie with the same name as its lost reference would otherwise find itself. The second
    // attempt reports no error, so the reason that remains is that of the place the movie names.
    return _movie->isFile(sibling) ? nullptr : openReference(ZKURL::fileURLWithPath(sibling), _options, nullptr);
}

MediaRef ReferenceResolver::demuxedMedia(std::string_view location, int stream, Tetrakind type)
{
    auto source = sourceAt(location);
    // The source is opened as a movie only the first time; if that fails, the empty list stays and
    // it isn't tried again.
    auto [entry, isNew] = _demuxedMedia.try_emplace(source.get());
    std::vector<MediaRef>& known = entry->second;
    if (auto movie = isNew ? openDemuxedMovie(source, _options, nullptr) : std::nullopt)
        std::ranges::transform(movie->composition.tracks, std::back_inserter(known), &Track::media);
    for (const MediaRef& media : known) {
        if (media->demuxedStream() == stream && media->type() == type)
            return media;
    }

    // The source opened but lacks this stream. Only the local variable changes, so other streams
    // of the same file can still be found.
    if (!std::ranges::count(_unresolved, source)) {
        auto reason = source->url()->lastPathComponent() + " no longer has the movie's media.";
        source = giveUpOn(*source->url(), ZKError::errorWithStatus(errBadMediaData, reason));
    }
    // Kept with the known media, so asking for the same stream and type again finds this one.
    return known.emplace_back(std::make_shared<DemuxedMedia>(std::make_shared<DemuxerPool>(source, _options), stream,
        StreamClock(), std::make_shared<TLFormatDescription>(TLFormatDescription {type}), DemuxedMedia::Estimates {}));
}

} // namespace lumavex
