#pragma once

#include "Program.h"

namespace example {

/// Opens a file or a URL, and waits until it has loaded. On failure it says why, and gives null.
inline std::shared_ptr<lumavex::LVMovie> openedMovie(const std::string& source, bool isEditable)
{
    using namespace lumavex;
    const bool isFile = source.find("://") == std::string::npos;
    if (isFile && !std::filesystem::exists(source)) {
        std::cerr << source << ": no such file\n";
        return nullptr;
    }
    if (isFile && std::filesystem::is_directory(source)) {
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
        ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
        error = movie->loadStateError();
        if (!error)
            return movie;
    }
    std::cerr << failureOf(source, *error) << '\n';
    return nullptr;
}

} // namespace example
