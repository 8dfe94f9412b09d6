/*
 * Opens a byte stream or a local file as a movie and wraps the parsed result in a reader.
 * createForURL only turns a file URL into a stream and hands it to create, which does the parsing
 * and the checks. Each failure gives null, and the error pointer may itself be null.
 */
#include <lumavex/platform/authoring/OxilFormatReader.h>
#include <lumavex/platform/container/SecurityPolicy.h>

namespace lumavex {

OxilFormatReader::OxilFormatReader(OpenedMovie movie)
    : _movie(std::move(movie))
{
}

std::unique_ptr<OxilFormatReader> OxilFormatReader::create(
    std::shared_ptr<const ByteSource> stream, const Dictionary& options, std::shared_ptr<ZKError>* error)
{
    if (!stream) {
        if (error)
            *error = ZKError::errorWithStatus(errInvalidArgument, "There is no stream to read.");
        return nullptr;
    }
    OpenOptions open;
    // Must come before the stream is moved into openMovie. A stream without a URL leaves
    // allowsReference at its default.
    if (auto url = stream->url())
        open.allowsReference = SecurityPolicy().referenceCheck(*url);
    open.followsAliasRecords = options[OxilFormatReaderSupportAliasRecordsKey].boolValue();
    auto movie = openMovie(std::move(stream), open, error);
    if (!movie)
        return nullptr;
    // Opening can succeed for other containers too, so the kind is checked on the result.
    if (movie->container != OpenedMovie::movieFile) {
        if (error)
            *error = ZKError::errorWithStatus(
                errUnsupported, "The modern engine doesn't read " + movie->container + " files sample by sample.");
        return nullptr;
    }
    return std::make_unique<OxilFormatReader>(std::move(*movie));
}

std::unique_ptr<OxilFormatReader> OxilFormatReader::createForURL(
    const ZKURL& url, const Dictionary& options, std::shared_ptr<ZKError>* error)
{
    if (!url.isFileURL()) {
        if (error)
            *error = ZKError::errorWithStatus(errUnsupported, "Only local files have a format reader.");
        return nullptr;
    }
    auto stream = ByteSource::withFile(url.path(), error);
    if (!stream)
        return nullptr;
    return create(std::move(stream), options, error);
}

} // namespace lumavex
