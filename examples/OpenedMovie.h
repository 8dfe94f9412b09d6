#pragma once

#include <lumavex/lumavex.h>

#include <charconv>
#include <iostream>

namespace example {

/// Takes a flag off the front of the arguments, if it is there.
inline bool takeFlag(std::vector<std::string>& arguments, std::string_view flag)
{
    bool isThere = !arguments.empty() && arguments.front() == flag;
    if (isThere)
        arguments.erase(arguments.begin());
    return isThere;
}

/// From decimal seconds.
inline std::optional<lumavex::LVTime> timeFromText(std::string_view text)
{
    double seconds = 0;
    auto [end, failure] = std::from_chars(text.begin(), text.end(), seconds);
    bool isNumber = failure == std::errc() && end == text.end();
    return isNumber ? std::optional(lumavex::LVMakeTimeWithTimeInterval(seconds)) : std::nullopt;
}

/// Opens a file or a URL, and waits until it has loaded. On failure it says why, and gives null.
inline std::shared_ptr<lumavex::LVMovie> openedMovie(const std::string& source, bool isEditable)
{
    using namespace lumavex;
    Dictionary attributes {{LVMovieOpenForPlaybackAttribute, !isEditable}};
    if (source.find("://") != std::string::npos)
        attributes.set(LVMovieURLAttribute, ZKURL::URLWithString(source));
    else
        attributes.set(LVMovieFileNameAttribute, source);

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
