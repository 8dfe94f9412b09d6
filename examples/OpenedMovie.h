/*
 * Turns a path or URL into a movie that has finished loading, or prints one line of explanation
 * and gives null. Paths are checked with stat first, so a missing file or a folder gets a plain
 * message before the library is asked.
 */
#pragma once

#include "Program.h"

namespace example {

/// Opens a file or a URL, and waits until it has loaded. On failure it says why, and gives null.
inline std::shared_ptr<lumavex::LVMovie> openedMovie(const std::string& source, bool isEditable)
{
    using namespace lumavex;
    const bool isFile = source.find("://") == std::string::npos;
    struct stat status {};
    if (isFile && stat(source.c_str(), &status) != 0) {
        std::cerr << source << ": " << (errno == ENOENT ? "no such file" : std::strerror(errno)) << '\n';
        return nullptr;
    }
    if (isFile && S_ISDIR(status.st_mode)) {
        std::cerr << source << ": is a folder, not a movie\n";
        return nullptr;
    }
    Dictionary attributes {{LVMovieOpenForPlaybackAttribute, !isEditable}};
    if (isFile)
        attributes.set(LVMovieFileNameAttribute, source);
    else
        attributes.set(LVMovieURLAttribute, ZKURL::URLWithString(source));
    std::shared_ptr<ZKError> error;
    if (auto movie = LVMovie::movieWithAttributes(attributes, &error)) {
        // Loading can end in failure too, so the error is read only afterwards.
        ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
        error = movie->loadStateError();
        if (!error)
            return movie;
    }
    std::cerr << failureOf(source, *error) << '\n';
    return nullptr;
}

} // namespace example
