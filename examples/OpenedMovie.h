#pragma once

#include "Program.h"

namespace example {

/// Opens a file or a URL, and waits until it has loaded. On failure it says why, and gives null.
inline std::shared_ptr<lumavex::LVMovie> openedMovie(const std::string& source, bool isEditable)
{
    using namespace lumavex;
    Dictionary attributes {{LVMovieOpenForPlaybackAttribute, !isEditable}};
    if (source.find("://") != std::string::npos)
        attributes.set(LVMovieURLAttribute, ZKURL::URLWithString(source));
    else
        attributes.set(LVMovieFileNameAttribute, source);

    if (std::filesystem::is_directory(source)) {
        std::cerr << source << ": is a folder, not a movie\n";
        return nullptr;
    }
    std::shared_ptr<ZKError> error;
    if (auto movie = LVMovie::movieWithAttributes(attributes, &error)) {
        ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
        error = movie->loadStateError();
        if (!error)
            return movie;
    }
    std::cerr << source << ": " << error->localizedDescription() << '\n';
    return nullptr;
}

} // namespace example
